// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QString>

#include "traystate.h"

#include <KStatusNotifierItem>

#include <functional>
#include <optional>

class QIcon;
class QPixmap;

KStatusNotifierItem::ItemStatus trayItemStatus(const TrayState &state);
// A round light of the given colour, drawn for the item's overlay.
QIcon trayLightIcon(TrayLight light);
// The logo with the light drawn into it, at 16, 22, 32 and 48 pixels: Xfce's panel and
// waybar draw an item's icon but not its overlay. The light carries a mark of its own
// (a tick, a bar, a cross), so that it does not rest on the colour alone.
QIcon trayIcon(const QPixmap &logo, TrayLight light);
// The light on the item: drawn into its icon and into its attention icon, which
// hosts show instead while it asks for attention.
void setTrayLight(KStatusNotifierItem *item, const QPixmap &logo, TrayLight light);
// The tooltip's lines, also on the XEmbed tray that KStatusNotifierItem falls back to,
// which gets only the title from it. Writes only what differs.
void setTrayToolTip(KStatusNotifierItem *item, const QString &title, const QString &subTitle);
// The item's status; the XEmbed icon keeps the tooltip's lines, which
// KStatusNotifierItem puts back to the title on a change of status.
void setTrayStatus(KStatusNotifierItem *item, KStatusNotifierItem::ItemStatus status);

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
