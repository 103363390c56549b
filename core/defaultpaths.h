// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// The per-system default of a path, host or port setting, by its key (matched exactly):
// the function of that setting below. Any other key gives a null string.
QString getDefaultPath(const QString &key);

// The first of path, path + "3", path + "2", path + "1" that exists, or an empty string.
QString probePythonPath(const QString &path);

// The defaults of the settings, one function each. They read the environment, the file
// system and the host name on every call. The INDI and GSC paths are taken from the first
// installation root that holds them, /usr/local when none does (and always on FreeBSD).
namespace DefaultPaths
{
QString systemPython();
QString indiWebVenvPath();
QString gscPath();
// Where indiserver is; the drivers may come from another root.
QString indiPrefix();
// The same folder with a trailing slash.
QString indiServerPath();
QString indiDriversPath();
QString indiConfigPath();
QString gPhotoIOLIBS();
QString gPhotoCAMLIBS();
QString managerHostNameOrIP();
QString managerPortNumber();
QString logFilePath();

// Folder that the searches look under when they test whether a candidate exists;
// empty means the real root. They still return the candidate's own path, so only
// tests set this, to run the searches against a prepared folder tree.
extern QString fileSystemRoot;

// Where INDI may be installed, in the order tried: /usr/local (FreeBSD, source
// builds), /usr (Linux distributions), /opt/homebrew (macOS with Homebrew).
QStringList installationRoots();
}
