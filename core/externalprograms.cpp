// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "externalprograms.h"
#include "defaultpaths.h"
#include "webmanagerapi.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace
{
// A program of the system's own folders, found without PATH: the settings shape the
// program's PATH, and they must not decide who is handed the administrator password.
QString systemProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/usr/local/bin")});
    return found.isEmpty() ? QStringLiteral("/usr/bin/") + name : found;
}
}

namespace ExternalPrograms
{
QString systemIndiWeb = QStringLiteral("/usr/local/bin/indi-web");
QString killall = QStringLiteral("/usr/bin/killall");
QString sudo = systemProgram(QStringLiteral("sudo"));
QString unzip = QStringLiteral("unzip");
QString localWebManagerStatus = QStringLiteral("http://localhost:") + DefaultPaths::managerPortNumber() + QLatin1StringView(WebManagerClient::serverStatusPath);
}

QString indiWebExecutable(const QString &venvPath)
{
    if (QFileInfo::exists(ExternalPrograms::systemIndiWeb)) {
        return ExternalPrograms::systemIndiWeb;
    }
    return venvPath + QStringLiteral("/bin/indi-web");
}
