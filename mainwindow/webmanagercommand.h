// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The web manager's command line and the texts of applying the settings. None of
// these touches a widget, the environment or a process.

// The web manager's arguments from the stored settings: "--verbose" when verbose,
// "--xmldir" with the absolute drivers folder, "--port" and "--conf" when their
// default switches are off.
QStringList webManagerArguments();

// The command line as the log shows it: the program and the arguments joined by
// single spaces, nothing quoted.
QString webManagerCommandLine(const QString &program, const QStringList &arguments);

// The log file actually written: a final ".txt" of the file name is dropped, then
// "_", the time to the minute and ".txt" are added. Folders keep their names.
QString datedLogFileName(const QString &logFilePath, const QDateTime &time);

// Whether the folder of the log file exists and can be written to.
bool logFolderUsable(const QString &logFilePath);

// The eight lines that open the log after the settings were applied.
QStringList welcomeBlock();

// The PATH that the web manager gets: the Python, the INDI server and the drivers
// folder, then the system's fixed folders. The inherited PATH plays no part.
QString environmentPath(const QString &systemPython, const QString &serverPath, const QString &driversPath);

// "export NAME=value" with every space of the value escaped by a backslash.
QString exportLine(const QString &name, const QString &value);
