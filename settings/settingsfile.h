// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// The settings file as the store finds it and leaves it. The store itself reads
// what it can and says nothing; these tell the user.

// The full path of the settings file.
QString settingsFilePath();

// Why the settings file at path cannot be read as it is: it cannot be opened, is
// not text, or holds a line that is no group, setting or comment. Empty when it
// can, or when there is no such file.
QString settingsFileProblem(const QString &path);

// The log's text about a settings file that exists but could not be read; empty
// when there is none.
QString unreadableSettingsMessage();

// Whether everything the store was given to save reached the file.
bool settingsSaved();

// The message for settings that could not be saved.
QString unsavedSettingsMessage();
