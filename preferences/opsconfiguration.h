// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "defaultboxes.h"

#include <KSharedConfig>

#include <QWidget>

class QLineEdit;

// The style sheet of a path field: the colour scheme's positive or negative text colour,
// readable on the field's background. Without a colour scheme the desktop's is used.
QString pathStateStyle(bool exists, const QColor &background, const KSharedConfigPtr &colourScheme = {});

// Colours a path field by whether its path exists; a missing one also gets a warning
// icon with the tooltip "not found".
void showPathState(QLineEdit *field, bool exists);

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
    // The page starts without a parent: the dialog adopts it.
    OpsConfiguration();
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
    Ui::OpsConfiguration *ui;
    DefaultBoxes defaultBoxes;
};
