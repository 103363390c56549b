// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <KCoreConfigSkeleton>

#include <QString>

// The settings file as the store finds it and leaves it. The store itself reads
// what it can and says nothing; these tell the user.

// The base of the settings store. It opens its file only when nothing speaks against
// reading it (settingsFileRefusal()); otherwise it starts on the defaults, in memory,
// and leaves the file alone.
class SettingsFileSkeleton : public KCoreConfigSkeleton
{
public:
    // fileName as KConfig takes it: in the user's configuration folder.
    explicit SettingsFileSkeleton(const QString &fileName);

    // The file's name, whether the store reads it or not.
    QString fileName() const;
    // Whether the store reads and writes its file.
    bool onItsFile() const;

private:
    QString name;
};

// The full path of the settings file.
QString settingsFilePath();

// Why the settings file at path is not opened at all: it is not a regular file (opening
// a FIFO would wait for a writer) or is larger than 1 MiB. Empty when it may be, or when
// there is no such file. Looks only at the file's type and size.
QString settingsFileRefusal(const QString &path);

// Why the settings file at path cannot be read as it is: it cannot be opened, is
// not text, or holds a line that is no group, setting or comment. Empty when it
// can, or when there is no such file.
QString settingsFileProblem(const QString &path);

// The log's text about a settings file that exists but was not read, or not all of it;
// empty when there is none.
QString unreadableSettingsMessage();

// Whether everything the store was given to save reached the file.
bool settingsSaved();

// The message for settings that could not be saved.
QString unsavedSettingsMessage();
