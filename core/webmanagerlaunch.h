// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How the web manager is launched: its command line, its environment and the texts
// of applying the settings. None of these touches a widget, the environment or a
// process.

// Whether the USER name is the superuser's: exactly "root", nothing else.
bool isSuperuserName(const QString &user);

// What of the settings goes into the web manager's command line. No port or
// configuration folder: the web manager's own defaults.
struct WebManagerSettings
{
    bool verbose = false;
    QString driversPath;
    std::optional<QString> port;
    std::optional<QString> configPath;
};

// The web manager's arguments: "--verbose" when verbose, "--xmldir" with the
// absolute drivers folder, "--port" and "--conf" when they are given.
QStringList webManagerArguments(const WebManagerSettings &settings);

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
