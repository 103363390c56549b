// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// What the tray item shows, decided from the indicators alone.
struct TrayState
{
    bool managerOnline = false;
    // Our own web manager runs but its status has not answered for a while.
    bool managerAnswering = true;
    bool serverOnline = false;
    // Where INDI clients reach the server; empty while it is offline.
    QString serverAddress;
    // Something stopped without being asked to, and the window has not been shown since.
    bool attention = false;
    // The labels of the running server's drivers that stopped.
    QStringList stoppedDrivers;

    bool operator==(const TrayState &other) const
    {
        return managerOnline == other.managerOnline && managerAnswering == other.managerAnswering && serverOnline == other.serverOnline
            && serverAddress == other.serverAddress && attention == other.attention && stoppedDrivers == other.stoppedDrivers;
    }
};

enum class TrayLight {
    Green, // web manager and INDI server online
    Amber, // only the web manager online, or it runs but does not answer, or a driver stopped
    Red, // web manager offline
};

TrayLight trayLight(const TrayState &state);
QString trayToolTipTitle();
// One line for the web manager, one for the INDI server, and one naming the drivers
// that stopped, if any did.
QString trayToolTipSubTitle(const TrayState &state);
