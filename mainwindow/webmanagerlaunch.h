// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// How the web manager is launched: its command line, its environment and the texts
// of applying the settings. None of these touches a widget, the environment or a
// process.

// Whether the USER name is the superuser's: exactly "root", nothing else.
bool isSuperuserName(const QString &user);

// The web manager's arguments from the stored settings: "--verbose" when verbose,
// "--xmldir" with the absolute drivers folder, "--port" and "--conf" when their
// default switches are off.
QStringList webManagerArguments();

// The command line as the log shows it: the program and the arguments joined by
// single spaces, nothing quoted.
QString webManagerCommandLine(const QString &program, const QStringList &arguments);

// The eight lines that open the log after the settings were applied.
QStringList welcomeBlock();

// The PATH that the web manager gets: the Python, the INDI server and the drivers
// folder, then the system's fixed folders. The inherited PATH plays no part.
QString environmentPath(const QString &systemPython, const QString &serverPath, const QString &driversPath);

// "export NAME=value" with every space of the value escaped by a backslash.
QString exportLine(const QString &name, const QString &value);
