// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "settingdefaults.h"

#include "defaultpaths.h"
#include "options.h"

using namespace Qt::StringLiterals;

// Ties each setting that has a Default box to the functions that read, store and default it, so
// that the code below can treat them alike. The table is built once, at the first call, and holds
// function pointers, not values: defaults, stored texts and boxes are asked for anew at each use.
// followDefaultPaths() writes into the store and storedWebManagerSettings() reads from it, so the
// first has to run before the second where a changed system default is to reach the command line.
const QList<DefaultedSetting> &SettingDefaults::all()
{
    // The Python, the virtual environment, the GSC data, the INDI configuration, the port
    // and the log are the user's choice: only the pages put their defaults in.
    static const QList<DefaultedSetting> settings = {
        {"SystemPython"_L1,
         "SystemPythonDefault"_L1,
         &DefaultPaths::systemPython,
         &Options::systemPython,
         &Options::setSystemPython,
         &Options::systemPythonDefault,
         false,
         nullptr},
        {"INDIWebVENVPath"_L1,
         "INDIWebVENVPathDefault"_L1,
         &DefaultPaths::indiWebVenvPath,
         &Options::iNDIWebVENVPath,
         &Options::setINDIWebVENVPath,
         &Options::iNDIWebVENVPathDefault,
         false,
         nullptr},
        {"GSCPath"_L1, "GSCPathDefault"_L1, &DefaultPaths::gscPath, &Options::gSCPath, &Options::setGSCPath, &Options::gSCPathDefault, false, nullptr},
        {"INDIPrefix"_L1,
         "INDIPrefixDefault"_L1,
         &DefaultPaths::indiPrefix,
         &Options::iNDIPrefix,
         &Options::setINDIPrefix,
         &Options::iNDIPrefixDefault,
         true,
         nullptr},
        {"INDIServerPath"_L1,
         "INDIServerDefault"_L1,
         &DefaultPaths::indiServerPath,
         &Options::iNDIServerPath,
         &Options::setINDIServerPath,
         &Options::iNDIServerDefault,
         true,
         nullptr},
        {"INDIDriversPath"_L1,
         "INDIDriversDefault"_L1,
         &DefaultPaths::indiDriversPath,
         &Options::iNDIDriversPath,
         &Options::setINDIDriversPath,
         &Options::iNDIDriversDefault,
         true,
         nullptr},
        {"INDIConfigPath"_L1,
         "INDIConfigPathDefault"_L1,
         &DefaultPaths::indiConfigPath,
         &Options::iNDIConfigPath,
         &Options::setINDIConfigPath,
         &Options::iNDIConfigPathDefault,
         false,
         &WebManagerSettings::configPath},
        {"GPhotoIOLIBS"_L1,
         "GPhotoIOLIBSDefault"_L1,
         &DefaultPaths::gPhotoIOLIBS,
         &Options::gPhotoIOLIBS,
         &Options::setGPhotoIOLIBS,
         &Options::gPhotoIOLIBSDefault,
         true,
         nullptr},
        {"GPhotoCAMLIBS"_L1,
         "GPhotoCAMLIBSDefault"_L1,
         &DefaultPaths::gPhotoCAMLIBS,
         &Options::gPhotoCAMLIBS,
         &Options::setGPhotoCAMLIBS,
         &Options::gPhotoCAMLIBSDefault,
         true,
         nullptr},
        {"ManagerPortNumber"_L1,
         "ManagerPortNumberDefault"_L1,
         &DefaultPaths::managerPortNumber,
         &Options::managerPortNumber,
         &Options::setManagerPortNumber,
         &Options::managerPortNumberDefault,
         false,
         &WebManagerSettings::port},
        {"LogFilePath"_L1,
         "LogFilePathDefault"_L1,
         &DefaultPaths::logFilePath,
         &Options::logFilePath,
         &Options::setLogFilePath,
         &Options::logFilePathDefault,
         false,
         nullptr},
    };
    return settings;
}

// Compares with key, not with boxKey: "INDIServerPath" finds its entry, "INDIServerDefault" gives
// nullptr. The pointer leads into the static table, so it stays valid and is not the caller's to
// delete.
const DefaultedSetting *SettingDefaults::find(QStringView key)
{
    for (const DefaultedSetting &setting : all()) {
        if (setting.key == key) {
            return &setting;
        }
    }
    return nullptr;
}

void followDefaultPaths()
{
    for (const DefaultedSetting &setting : SettingDefaults::all()) {
        // With the box unticked the stored path is the user's own and must not be overwritten.
        // LogFilePath keeps its stored value even with the box ticked, as its followsSystem is
        // false.
        if (setting.followsSystem && setting.useDefault()) {
            setting.store(setting.systemDefault());
        }
    }
}

WebManagerSettings storedWebManagerSettings()
{
    WebManagerSettings settings;
    settings.verbose = Options::enableVerboseMode();
    settings.driversPath = Options::iNDIDriversPath();
    // Without them, the web manager's own defaults.
    for (const DefaultedSetting &setting : SettingDefaults::all()) {
        // A null argument marks a setting that has no member to fill here, and it must not be
        // dereferenced. With "8625" stored and the port's box unticked, port becomes "8625"; with
        // the box ticked, port is not assigned.
        if (setting.argument && !setting.useDefault()) {
            // An empty stored text still fills the optional, which then differs from one left
            // unset.
            settings.*setting.argument = setting.stored();
        }
    }
    return settings;
}
