// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The settings as the program may hand them on: as a path, in the web manager's
// address, its command line or its environment. The store reads whatever the file
// holds; these say what of it cannot be used.

// The port that text names, when it is one that the web manager and its address take:
// 1 to 65535 in decimal digits, without a sign, a blank or a leading zero.
std::optional<quint16> settingPortNumber(QStringView text);

// Why value cannot be used as the setting key; empty when it can.
QString settingValueProblem(QStringView key, QStringView value);

// Puts the default, in memory only, in place of every value of the store that cannot
// be used, and gives the log's text for each, naming the file and the key. The file
// keeps what it holds until the settings are next saved.
QStringList refuseUnusableSettings();
