// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// Outside programs and fixed places that the program relies on. They are variables
// so that the tests can point them at fakes.
namespace ExternalPrograms
{
// The web manager as installed by the system's packages.
extern QString systemIndiWeb;
// Ends stray web managers and INDI servers.
extern QString killall;
// Runs the service registration commands with administrator rights.
extern QString sudo;
// Extracts the GSC archive.
extern QString unzip;
// Where a web manager started by hand answers, whatever the settings say.
extern QString localWebManagerStatus;
}

// The web manager executable to run: the system's when it is installed, otherwise
// the one that the Python environment installer puts into the environment folder.
QString indiWebExecutable(const QString &venvPath);
