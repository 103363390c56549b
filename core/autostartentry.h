// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// Starting the program at login through an XDG autostart entry in the user's own
// configuration folder: no administrator rights, and it works on any desktop that
// follows the autostart standard, Wayland and VNC sessions included.
namespace AutostartEntry
{
// The entry's file name, also the desktop file's.
inline constexpr QLatin1StringView fileName{"org.telvane.Telvane.desktop"};

// The configuration folder's autostart/ followed by the file name.
QString path();
// The installed desktop file's text, or the packaged one compiled into the program
// when none is found.
QString installedDesktopFileText();
// The desktop file's [Desktop Entry] group with Exec=telvane --hidden; other groups
// (actions) are dropped, since a started-at-login program needs none of them.
QString text(const QString &desktopFileText);

bool exists();
// Writes the entry (and its folder); false when it could not be written.
bool write();
// Removes the entry; true when none is left.
bool remove();
}
