// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// Whether the USER name is the superuser's: exactly "root", nothing else.
bool isSuperuserName(const QString &user);
