// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// Where GSC data lives and where its archive is unpacked. The folder is named by the
// GSCPath setting and counts only when its name ends in "gsc" or "GSC".

// Whether path ends in "gsc" or "GSC" (letter case as written, no mixed forms).
bool gscPathHasDataName(const QString &path);

// Whether GSC data is present: path has the data name and is a folder.
bool isGSCDataFolder(const QString &path);

// The folder that "gsc.zip" is unpacked in: the parent of a folder with the data name
// (keeping its trailing separator), otherwise path itself.
QString gscExtractionFolder(const QString &path);

// The folder that holds "gsc.zip" once unpacking has finished: path without a trailing
// lower-case "gsc", otherwise path itself.
QString gscArchiveFolder(const QString &path);
