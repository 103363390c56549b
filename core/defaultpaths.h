// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The per-system default of a path, host or port setting, by its key (matched exactly).
// Any other key gives a null string. Reads the environment, the file system and the host
// name on every call. The INDI and GSC paths are taken from the first installation root
// that holds them, /usr/local when none does (and always on FreeBSD).
QString getDefaultPath(const QString &key);

// The first of path, path + "3", path + "2", path + "1" that exists, or an empty string.
QString probePythonPath(const QString &path);

namespace DefaultPaths
{
// Folder that the searches look under when they test whether a candidate exists;
// empty means the real root. They still return the candidate's own path, so only
// tests set this, to run the searches against a prepared folder tree.
extern QString fileSystemRoot;

// Where INDI may be installed, in the order tried: /usr/local (FreeBSD, source
// builds), /usr (Linux distributions), /opt/homebrew (macOS with Homebrew).
QStringList installationRoots();
}
