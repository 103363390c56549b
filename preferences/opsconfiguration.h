// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QWidget>

class MainWindow;

namespace Ui
{
class OpsConfiguration;
}

// The "Configuration Options" page of the preferences dialog: the Python, GSC, INDI and
// GPhoto paths, each with a Default box, and the installation status of indi-web and of
// the GSC data with their Install buttons.
class OpsConfiguration : public QWidget
{
    Q_OBJECT

public:
    // The page asks mainWindow whether things are installed; it does not own it. The page
    // itself starts without a parent: the dialog adopts it.
    explicit OpsConfiguration(MainWindow *mainWindow);
    ~OpsConfiguration() override;

    // "Installed" on green or "Incomplete" on red.
    void setIndiwebStatusDisplay(bool installed);
    void setGSCStatusDisplay(bool installed);

private Q_SLOTS:
    void slotPathExists();
    void slotSetupINDIWeb();
    bool gscInstalled();
    void updateIndiwebInstallationStatus();
    void updateGSCInstallationStatus();
    void slotGSCInstallerFinished();
    void slotInstallGSC();
    void slotExtractGSC();
    void updateFromCheckBoxes();

private:
    MainWindow *mainWindow;
    Ui::OpsConfiguration *ui;
};
