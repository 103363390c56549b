// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

class QComboBox;

// The profile box's tooltip: the whole name of the profile it shows, above what the box
// is for (description, rich text). Without a profile just the description.
QString profileBoxToolTip(const QString &profile, const QString &description);

// Keeps the box's tooltip naming its current profile, which a narrow box may cut short.
void showProfileNameInToolTip(QComboBox *box);
