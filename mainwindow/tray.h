// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QString>

#include <KStatusNotifierItem>

#include <functional>
#include <optional>

class QIcon;

// What the tray item shows, decided from the indicators alone.
struct TrayState
{
    bool managerOnline = false;
    bool serverOnline = false;
    // Where INDI clients reach the server; empty while it is offline.
    QString serverAddress;
    // Something stopped without being asked to, and the window has not been shown since.
    bool attention = false;

    bool operator==(const TrayState &other) const
    {
        return managerOnline == other.managerOnline && serverOnline == other.serverOnline && serverAddress == other.serverAddress
            && attention == other.attention;
    }
};

enum class TrayLight {
    Green, // web manager and INDI server online
    Amber, // only the web manager online
    Red, // web manager offline
};

TrayLight trayLight(const TrayState &state);
KStatusNotifierItem::ItemStatus trayItemStatus(const TrayState &state);
QString trayToolTipTitle();
QString trayToolTipSubTitle(const TrayState &state);
// A round light of the given colour, drawn for the item's overlay.
QIcon trayLightIcon(TrayLight light);

// Whether a tray is there to bring a hidden window back: a StatusNotifierItem host
// on the session bus, or an XEmbed tray. Followed while the program runs.
class TrayPresence : public QObject
{
    Q_OBJECT

public:
    explicit TrayPresence(QObject *parent = nullptr);

    bool available();
    // The XEmbed tray, asked once the window shows, for a host that has not answered yet.
    void checkFallback();

    // Replaces the desktop for tests: a fixed answer, or none to ask the desktop again.
    static void setOverride(std::optional<bool> available);

Q_SIGNALS:
    void availabilityChanged(bool available);

private Q_SLOTS:
    void queryHost();

private:
    void setHostRegistered(bool registered);

    bool hostRegistered = false;
    // The host has been asked about at least once.
    bool answered = false;
    bool lastAvailable = false;
};
