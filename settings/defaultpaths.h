// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// The per-system default of a path, host or port setting, by its key (matched exactly).
// Any other key gives a null string. Reads the environment, the file system and the host
// name on every call.
QString getDefaultPath(const QString &key);

// The first of path, path + "3", path + "2", path + "1" that exists, or an empty string.
QString probePythonPath(const QString &path);

namespace DefaultPaths
{
// Folder that the Python search looks under when it tests whether a candidate exists;
// empty means the real root. The search still returns the candidate's own path, so
// only tests set this, to run the search against a prepared folder tree.
extern QString fileSystemRoot;
}
