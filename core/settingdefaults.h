// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "webmanagerlaunch.h"

#include <QList>
#include <QString>

// A setting with a Default box. While the box is ticked, the setting holds the
// system's default: the preference pages put it in, and so does applying the settings
// for those that follow the system.
struct DefaultedSetting
{
    // The setting's key. On a preference page its field is "kcfg_" followed by it.
    QLatin1StringView key;
    // The key of its Default box, whose box on a page is "kcfg_" followed by it.
    QLatin1StringView boxKey;
    QString (*systemDefault)();
    QString (*stored)();
    void (*store)(const QString &);
    bool (*useDefault)();
    // Whether applying the settings puts the system default in while the box is ticked.
    bool followsSystem;
    // Where the web manager's command line takes the setting while its box is not ticked.
    std::optional<QString> WebManagerSettings::*argument;
};

namespace SettingDefaults
{
// Every setting with a Default box, in the order of the settings store.
const QList<DefaultedSetting> &all();

// The one with this key, or nullptr.
const DefaultedSetting *find(QStringView key);
}

// Stores the system default, in memory, into every setting that follows the system
// while its Default box is ticked.
void followDefaultPaths();

// What of the stored settings goes into the web manager's command line.
WebManagerSettings storedWebManagerSettings();
