// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "serviceunit.h"

#include "askpass.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace
{
// Ends the here-document of the manual steps; no line of a unit file reads so.
const QString hereDocumentEnd = QStringLiteral("TELVANE_UNIT_END");

// Text made only of letters, digits and the characters in safe stays bare, so ordinary paths
// remain readable. One other character puts the whole text in single quotes, where the shell
// expands nothing. A single quote cannot stand inside them, so it closes them, adds an escaped
// quote and opens them again: it's becomes 'it'\''s'.
QString shellQuoted(const QString &text)
{
    static const QString safe = QStringLiteral("/._-:%+=@");
    for (const QChar c : text) {
        if (!c.isLetterOrNumber() && !safe.contains(c)) {
            QString quoted = text;
            quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
            return QLatin1Char('\'') + quoted + QLatin1Char('\'');
        }
    }
    return text;
}

// Whether only the owner can change what is at path (a folder or a file).
bool ownedAlone(const QString &path, bool folder)
{
    struct stat status;
    // stat follows links, so type, owner and mode are those of the target. A path that is empty or
    // cannot be looked up counts as not owned.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return false;
    }
    if (folder ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode)) {
        return false;
    }
    // Mode 755 passes and 775 fails, for its group may write. A file must also be executable by
    // its owner, which a folder is not asked for.
    return status.st_uid == PrivilegedCommands::owner && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (folder || (status.st_mode & S_IXUSR) != 0);
}
}

// Works character by character, so an escape it has added is never escaped again. On a command
// line, a"b$5% becomes "a\"b$$5%%"; elsewhere the dollar sign stays single, because systemd
// expands variables only in commands.
QString systemdQuoted(const QString &value, bool commandLine)
{
    QString quoted;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            quoted += QStringLiteral("\\\\");
            break;
        case '"':
            quoted += QStringLiteral("\\\"");
            break;
        case '\n':
            quoted += QStringLiteral("\\n");
            break;
        case '%':
            quoted += QStringLiteral("%%");
            break;
        case '$':
            quoted += commandLine ? QStringLiteral("$$") : QStringLiteral("$");
            break;
        default:
            quoted += c;
        }
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString serviceFileText(int delay, const QString &homePath, const QString &user, const QString &executablePath)
{
    const QLatin1Char lineFeed('\n');
    QString escapedUser = user;
    escapedUser.replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString text;
    text += QStringLiteral("[Unit]") + lineFeed;
    text += QStringLiteral("Description=Telvane") + lineFeed;
    text += QStringLiteral("After=multi-user.target") + lineFeed;
    text += lineFeed;
    text += QStringLiteral("[Service]") + lineFeed;
    // systemd runs this to its end before ExecStart, so the program starts delay seconds later.
    text += QStringLiteral("ExecStartPre=/bin/sleep ") + QString::number(delay) + lineFeed;
    text += QStringLiteral("Environment=\"DISPLAY=:0\"") + lineFeed;
    // The quotes enclose the whole assignment, name included, so a home path with a space stays
    // one variable.
    text += QStringLiteral("Environment=") + systemdQuoted(QStringLiteral("XAUTHORITY=") + homePath + QStringLiteral("/.Xauthority"), false) + lineFeed;
    text += QStringLiteral("Type=idle") + lineFeed;
    // Not quoted like the other values; only the percent sign is doubled, to keep it from being
    // read as a specifier.
    text += QStringLiteral("User=") + escapedUser + lineFeed;
    text += QStringLiteral("ExecStart=") + systemdQuoted(executablePath, true) + lineFeed;
    text += lineFeed;
    text += QStringLiteral("[Install]") + lineFeed;
    text += QStringLiteral("WantedBy=multi-user.target") + lineFeed;
    return text;
}

// The order matters: the file gets its content, mode and owner before systemd reads it, and
// daemon-reload makes the unit known before enable acts on it. Only tee has input; the other steps
// leave it empty, which manualSteps takes as a plain command.
QList<PrivilegedStep> registrationSteps(const QString &serviceFilePath, const QString &unitText)
{
    // tee creates the file as root; the mode is set all the same, whatever umask it met.
    return {
        {{QStringLiteral("tee"), serviceFilePath}, unitText.toUtf8()},
        {{QStringLiteral("chmod"), QStringLiteral("644"), serviceFilePath}, {}},
        {{QStringLiteral("chown"), QStringLiteral("root:root"), serviceFilePath}, {}},
        {{QStringLiteral("systemctl"), QStringLiteral("daemon-reload")}, {}},
        {{QStringLiteral("systemctl"), QStringLiteral("enable"), QStringLiteral("telvane.service")}, {}},
    };
}

// The reload comes after the removal because systemd goes by what it last read until told to read
// the unit files again.
QList<PrivilegedStep> removalSteps(const QString &serviceFilePath)
{
    return {
        {{QStringLiteral("rm"), serviceFilePath}, {}},
        {{QStringLiteral("systemctl"), QStringLiteral("daemon-reload")}, {}},
    };
}

QString manualSteps(const QList<PrivilegedStep> &steps)
{
    QString text;
    for (const PrivilegedStep &step : steps) {
        QStringList words{QStringLiteral("sudo")};
        for (const QString &word : step.command) {
            words << shellQuoted(word);
        }
        text += words.join(QLatin1Char(' '));
        if (step.input.isEmpty()) {
            text += QLatin1Char('\n');
            continue;
        }
        // Quoted, so that the shell changes nothing in what is pasted.
        QString input = QString::fromUtf8(step.input);
        // The end marker counts only on a line of its own, so input without a final line feed gets
        // one.
        if (!input.endsWith(QLatin1Char('\n'))) {
            input += QLatin1Char('\n');
        }
        // tee repeats its input on standard output, which would fill the terminal with the unit's
        // text; hence /dev/null.
        text += QStringLiteral(" > /dev/null << '") + hereDocumentEnd + QStringLiteral("'\n") + input + hereDocumentEnd + QLatin1Char('\n');
    }
    return text;
}

namespace PrivilegedCommands
{
QStringList searchFolders{QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
uid_t owner = 0;

QString find(const QString &name)
{
    // A slash would let the name lead out of the search folders.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return {};
    }
    for (const QString &folder : std::as_const(searchFolders)) {
        const QString path = folder + QLatin1Char('/') + name;
        // Every link on the way may lead elsewhere; what counts is where it ends.
        const QFileInfo target(QFileInfo(path).canonicalFilePath());
        // Three things must pass: the search folder, the file where the links end, and the folder
        // holding that file. A missing program has an empty canonical path, which ownedAlone
        // refuses, so the search moves on to the next folder.
        if (QDir::isAbsolutePath(folder) && ownedAlone(QFileInfo(folder).canonicalFilePath(), true) && ownedAlone(target.filePath(), false)
            && ownedAlone(target.path(), true)) {
            // The path inside the search folder is returned, not the target of its links.
            return path;
        }
    }
    return {};
}

QStringList sudoArguments(const QString &program, const QStringList &arguments)
{
    // The double dash ends sudo's own options, so nothing after it is taken for one.
    return QStringList{QStringLiteral("-k"), QStringLiteral("-A"), QStringLiteral("--"), program} + arguments;
}

QProcessEnvironment sudoEnvironment(const QString &askpassProgram, const QString &askpassSocket)
{
    // Starts empty instead of from the system environment, so sudo inherits no variable of this
    // program beyond the four set here.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), searchFolders.join(QLatin1Char(':')));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    environment.insert(QStringLiteral("SUDO_ASKPASS"), askpassProgram);
    environment.insert(QLatin1StringView(Askpass::socketVariable), askpassSocket);
    return environment;
}
}

bool passwordFitsSudo(QStringView password)
{
    // An empty password passes, as it holds none of the three characters.
    for (const QChar c : password) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0)) {
            return false;
        }
    }
    return true;
}
