// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "autostartentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace AutostartEntry
{
QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/") + fileName;
}

QString installedDesktopFileText()
{
    const QString installed = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, fileName);
    QFile file(installed);
    // An empty result from locate() is caught before open() is tried; a file that was found but
    // can't be read takes the same fallback.
    if (installed.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        // For a program run from its build folder: the packaged file, compiled in.
        file.setFileName(QStringLiteral(":/") + fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
    }
    return QString::fromUtf8(file.readAll());
}

// Goes line by line, copying only while inside the main group. "[Desktop Entry]", "Name=A",
// "Exec=a %U", "[Desktop Action b]", "Exec=b" becomes "[Desktop Entry]", "Name=A", "Exec=telvane
// --hidden".
QString text(const QString &desktopFileText)
{
    QString result;
    bool inMainGroup = false;
    bool execWritten = false;
    const QStringList lines = desktopFileText.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            inMainGroup = trimmed == QLatin1StringView("[Desktop Entry]");
            if (inMainGroup) {
                result += trimmed + QLatin1Char('\n');
            }
            continue;
        }
        if (!inMainGroup || trimmed.isEmpty()) {
            continue;
        }
        // Cut at the first "=" and trimmed, so "Exec = a" matches too, while "TryExec" stays a
        // different key and is copied.
        const QString key = trimmed.section(QLatin1Char('='), 0, 0).trimmed();
        // Started by the session, not by a user who wants to see the window, and from
        // this entry alone: the file manager's D-Bus activation plays no part.
        if (key == QLatin1StringView("Exec")) {
            result += QStringLiteral("Exec=telvane --hidden\n");
            execWritten = true;
        } else if (key != QLatin1StringView("DBusActivatable") && key != QLatin1StringView("Actions")) {
            result += trimmed + QLatin1Char('\n');
        }
    }
    // No main group was found, or the text was empty: the header must come first, as a key belongs
    // to the group above it.
    if (result.isEmpty()) {
        result = QStringLiteral("[Desktop Entry]\n");
    }
    if (!execWritten) {
        result += QStringLiteral("Exec=telvane --hidden\n");
    }
    return result;
}

bool exists()
{
    return QFileInfo::exists(path());
}

bool write()
{
    const QString entry = path();
    // QSaveFile does not create missing folders; mkpath() also succeeds when the folder is already
    // there.
    if (!QDir().mkpath(QFileInfo(entry).absolutePath())) {
        return false;
    }
    QSaveFile file(entry);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(text(installedDesktopFileText()).toUtf8());
    // Replaces the entry only now, and fails if the write above did, leaving an earlier entry
    // untouched.
    return file.commit();
}

bool remove()
{
    // QFile::remove() fails on a missing file, so absence is tested first and counts as success.
    return !exists() || QFile::remove(path());
}
}
