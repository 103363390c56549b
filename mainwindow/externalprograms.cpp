/*
 * Holds the commands and addresses of outside programs as changeable globals and picks the
 * indi-web to run.
 */
#include "externalprograms.h"

#include <QFileInfo>

namespace ExternalPrograms
{
QString systemIndiWeb = QStringLiteral("/usr/local/bin/indi-web");
QString killall = QStringLiteral("/usr/bin/killall");
QString sudo = QStringLiteral("sudo");
QString unzip = QStringLiteral("unzip");
QString localWebManagerStatus = QStringLiteral("http://localhost:8624/api/server/status");
}

QString indiWebExecutable(const QString &venvPath)
{
    // Looked up at each call; a system-wide indi-web wins over the one in venvPath.
    if (QFileInfo::exists(ExternalPrograms::systemIndiWeb)) {
        return ExternalPrograms::systemIndiWeb;
    }
    return venvPath + QStringLiteral("/bin/indi-web");
}
