// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "defaultpaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

// Points the home folder, the configuration folder and the search of the default paths
// into home: a machine without INDI, whatever this one has installed. Gives the path
// of the settings file there; empty when home cannot serve.
inline QString useScratchHome(const QTemporaryDir &home)
{
    if (!home.isValid()) {
        return {};
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    DefaultPaths::fileSystemRoot = home.filePath(QStringLiteral("no-installation"));
    QStandardPaths::setTestModeEnabled(true);
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!configDir.startsWith(home.path()) || !QDir().mkpath(configDir)) {
        return {};
    }
    return configDir + QStringLiteral("/Telvanerc");
}
