// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "webmanagerlaunch.h"

#include "buildinfo.h"

#include <KLocalizedString>

#include <QDir>
#include <QSysInfo>

bool isSuperuserName(const QString &user)
{
    return user == QLatin1String("root");
}

QStringList webManagerArguments(const WebManagerSettings &settings)
{
    // Each option and its value are entries of their own, so a folder with a space in it stays one
    // argument.
    QStringList arguments;
    if (settings.verbose) {
        arguments << QStringLiteral("--verbose");
    }
    // A relative folder is resolved against this program's working directory, and an empty one
    // becomes that directory.
    arguments << QStringLiteral("--xmldir") << QDir(settings.driversPath).absolutePath();
    // Tests whether a port was given, not what it holds: an empty string that is set still adds
    // "--port" and an empty argument.
    if (settings.port) {
        arguments << QStringLiteral("--port") << *settings.port;
    }
    if (settings.configPath) {
        arguments << QStringLiteral("--conf") << *settings.configPath;
    }
    return arguments;
}

QString webManagerCommandLine(const QString &program, const QStringList &arguments)
{
    // For reading only: a folder "/my drivers" shows as two words, so the line cannot be split
    // back into the arguments.
    return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
}

QStringList welcomeBlock()
{
    return {
        i18n("Welcome to Telvane ") + QStringLiteral(TELVANE_VERSION_STRING),
        i18n("Build: ") + QStringLiteral(TELVANE_BUILD_STAMP),
        i18n("OS: ") + QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::productVersion(),
        i18n("API: ") + QSysInfo::buildAbi(),
        i18n("Arch: ") + QSysInfo::currentCpuArchitecture(),
        i18n("Kernel Type: ") + QSysInfo::kernelType(),
        i18n("Kernel Version: ") + QSysInfo::kernelVersion(),
        i18n("Qt Version: ") + QStringLiteral(QT_VERSION_STR),
    };
}

QString environmentPath(const QString &systemPython, const QString &serverPath, const QString &driversPath)
{
    // The order counts, as PATH is searched from the left: a program in the first three folders
    // wins over one of the same name in /usr/bin.
    return systemPython + QLatin1Char(':') + serverPath + QLatin1Char(':') + driversPath + QStringLiteral(":/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
}

QString exportLine(const QString &name, const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char(' '), QStringLiteral("\\ "));
    return QStringLiteral("export ") + name + QLatin1Char('=') + escaped;
}
