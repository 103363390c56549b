// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "gscfolder.h"

#include <QFileInfo>

namespace
{
// Judges by the end of a path whether it names GSC data and cuts that end off for the archive's
// folders; only isGSCDataFolder() asks the disk.
const QLatin1String lowerName("gsc");
const QLatin1String upperName("GSC");
}

bool gscPathHasDataName(const QString &path)
{
    return path.endsWith(lowerName) || path.endsWith(upperName);
}

bool isGSCDataFolder(const QString &path)
{
    return gscPathHasDataName(path) && QFileInfo(path).isDir();
}

QString gscExtractionFolder(const QString &path)
{
    // Both names have three letters, so one size serves both: "/a/GSC" gives "/a/".
    return gscPathHasDataName(path) ? path.chopped(lowerName.size()) : path;
}

QString gscArchiveFolder(const QString &path)
{
    return path.endsWith(lowerName) ? path.chopped(lowerName.size()) : path;
}
