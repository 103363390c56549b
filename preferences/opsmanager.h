// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "defaultboxes.h"

#include <QString>
#include <QWidget>

class MainWindow;

namespace Ui
{
class OpsManager;
}

// The "Web Manager Options" page: host, port, log file, start-up switches, and the
// registration as a systemd service that starts the program with the system.
class OpsManager : public QWidget
{
    Q_OBJECT

public:
    explicit OpsManager(MainWindow *parent);
    ~OpsManager() override;

    // Where the installed unit file lives; whether it exists is whether the program
    // starts with the system. Tests move it into a scratch folder.
    static const QString defaultServiceFilePath;
    void setServiceFilePath(const QString &path);

private Q_SLOTS:
    void updateFromCheckBoxes();
    void setLaunchAtStartup(bool launchAtStart);
    bool checkLaunchAtStartup();
    void toggleLaunchAtStartup();
    // The autostart entry that starts the program at login, with the window hidden.
    void setStartAtLogin(bool startAtLogin);

private:
    Ui::OpsManager *ui;
    QString serviceFilePath;
    DefaultBoxes defaultBoxes;
};
