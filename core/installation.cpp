// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "installation.h"

#include "externalprograms.h"
#include "options.h"

#include <QFileInfo>

namespace Installation
{
// Looks at the file system afresh on each call and runs nothing, so a file that exists but does
// not work still counts as installed; a symbolic link whose target is gone does not.
bool pythonInstalled()
{
    return QFileInfo::exists(Options::systemPython());
}

bool indiWebInstalled()
{
    return QFileInfo::exists(indiWebExecutable(Options::iNDIWebVENVPath()));
}

bool venvPythonInstalled()
{
    return QFileInfo::exists(Options::iNDIWebVENVPath() + QStringLiteral("/bin/python"));
}

bool pipInstalled()
{
    return QFileInfo::exists(Options::iNDIWebVENVPath() + QStringLiteral("/bin/pip"));
}
}
