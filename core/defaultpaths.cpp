// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "defaultpaths.h"

#include "settingdefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QHostInfo>

namespace DefaultPaths
{
// Only pathExists() reads this, so it changes which candidate a search picks and never the text of
// the path that is returned.
QString fileSystemRoot;
}

static bool pathExists(const QString &path)
{
    // The two parts are joined as plain text: with the root set to "/tmp/tree", "/usr/share/gsc"
    // is looked up as "/tmp/tree/usr/share/gsc". A symbolic link whose target is missing counts as
    // absent.
    return QFileInfo::exists(DefaultPaths::fileSystemRoot + path);
}

QStringList DefaultPaths::installationRoots()
{
    return {QStringLiteral("/usr/local"), QStringLiteral("/usr"), QStringLiteral("/opt/homebrew")};
}

// The first installation root that holds the file or folder at relative, else
// /usr/local (where FreeBSD's ports put everything, and today's default).
static QString installationRoot(const QString &relative)
{
    const QString freeBSDRoot = QStringLiteral("/usr/local");
#ifdef Q_OS_FREEBSD
    Q_UNUSED(relative);
    return freeBSDRoot;
#else
    const QStringList roots = DefaultPaths::installationRoots();
    // The order decides: when both /usr/local and /usr hold the file, /usr/local wins.
    for (const QString &root : roots) {
        if (pathExists(root + relative)) {
            return root;
        }
    }
    return freeBSDRoot;
#endif
}

QString probePythonPath(const QString &path)
{
    // The bare name goes first: where only python3 exists, "/usr/bin/python" fails and the second
    // pass returns "/usr/bin/python3".
    for (const char *suffix : {"", "3", "2", "1"}) {
        const QString variant = path + QLatin1String(suffix);
        if (pathExists(variant)) {
            return variant;
        }
    }
    return QString();
}

static QString searchPython(const QString &flatpakDest, const QString &snap)
{
    // Each candidate is tried with all its suffixes before the next one, so an existing
    // /opt/homebrew/bin/python2 is chosen over /usr/local/bin/python3.12.
    static const QLatin1String candidates[] = {
        QLatin1String("/opt/homebrew/bin/python"),
        QLatin1String("/usr/local/bin/python3.12"),
        QLatin1String("/Library/Frameworks/Python.framework/Versions/Current/bin/python"),
        QLatin1String("/usr/bin/python"),
    };
    for (const QLatin1String &candidate : candidates) {
        const QString found = probePythonPath(candidate);
        if (!found.isEmpty()) {
            return found;
        }
    }
    // Inside a sandbox the interpreter is where the sandbox puts it; nothing to probe.
    if (!flatpakDest.isEmpty()) {
        return flatpakDest + QStringLiteral("/bin/python3.12");
    }
    // Returned without a check that it exists, so the result is never empty. With SNAP unset the
    // prefix is empty and this becomes "/usr/bin/python3.12".
    return snap + QStringLiteral("/usr/bin/python3.12");
}

QString DefaultPaths::systemPython()
{
    return searchPython(qEnvironmentVariable("FLATPAK_DEST"), qEnvironmentVariable("SNAP"));
}

QString DefaultPaths::indiWebVenvPath()
{
    return QDir::homePath() + QStringLiteral("/.indiwebmanager");
}

QString DefaultPaths::gscPath()
{
    // The searched part has to be added again, as installationRoot() returns the root alone. With
    // no match the result is /usr/local/share/gsc, which may not exist.
    return installationRoot(QStringLiteral("/share/gsc")) + QStringLiteral("/share/gsc");
}

// Shared by the two functions below, so that both settle on the root that holds the server itself.
static const QString indiServer = QStringLiteral("/bin/indiserver");

QString DefaultPaths::indiPrefix()
{
    return installationRoot(indiServer) + QStringLiteral("/bin");
}

QString DefaultPaths::indiServerPath()
{
    return installationRoot(indiServer) + QStringLiteral("/bin/");
}

QString DefaultPaths::indiDriversPath()
{
    return installationRoot(QStringLiteral("/share/indi")) + QStringLiteral("/share/indi");
}

QString DefaultPaths::indiConfigPath()
{
    return QDir::homePath() + QStringLiteral("/.indi");
}

QString DefaultPaths::gPhotoIOLIBS()
{
    return QStringLiteral("");
}

QString DefaultPaths::gPhotoCAMLIBS()
{
    return QStringLiteral("");
}

QString DefaultPaths::managerHostNameOrIP()
{
    return QHostInfo::localHostName();
}

QString DefaultPaths::managerPortNumber()
{
    // The web manager's own default port.
    return QStringLiteral("8624");
}

QString DefaultPaths::logFilePath()
{
    return QDir::homePath() + QStringLiteral("/.indi/webmanagerlog.txt");
}

QString getDefaultPath(const QString &key)
{
    // The settings table is asked first; the host key below is compared only when the table has no
    // entry for it.
    if (const DefaultedSetting *setting = SettingDefaults::find(key)) {
        return setting->systemDefault();
    }
    // The host has no Default box: it is chosen from the host list.
    if (key == QLatin1String("ManagerHostNameOrIP")) {
        return DefaultPaths::managerHostNameOrIP();
    }
    return QString();
}
