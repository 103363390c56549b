// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "tray.h"

#include <KLocalizedString>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace
{
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

QDBusMessage hostQuery()
{
    QDBusMessage message
        = QDBusMessage::createMethodCall(watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    return message;
}

std::optional<bool> &presenceOverride()
{
    static std::optional<bool> value;
    return value;
}
}

TrayLight trayLight(const TrayState &state)
{
    if (!state.managerOnline) {
        return TrayLight::Red;
    }
    return state.serverOnline ? TrayLight::Green : TrayLight::Amber;
}

KStatusNotifierItem::ItemStatus trayItemStatus(const TrayState &state)
{
    // Never Passive: hosts hide passive items, and a hidden window could then not be
    // brought back. The red light says the web manager is offline.
    return state.attention ? KStatusNotifierItem::NeedsAttention : KStatusNotifierItem::Active;
}

QString trayToolTipTitle()
{
    return QStringLiteral("Telvane");
}

QString trayToolTipSubTitle(const TrayState &state)
{
    const QString manager = state.managerOnline ? i18n("INDI Web Manager: Online") : i18n("INDI Web Manager: Offline");
    QString server;
    if (!state.serverOnline) {
        server = i18n("INDI Server: Offline");
    } else if (state.serverAddress.isEmpty()) {
        server = i18n("INDI Server: Online");
    } else {
        server = i18n("INDI Server: Online at %1", state.serverAddress);
    }
    return manager + QLatin1Char('\n') + server;
}

QIcon trayLightIcon(TrayLight light)
{
    QColor colour;
    switch (light) {
    case TrayLight::Green:
        colour = QColor(0x27, 0xae, 0x60);
        break;
    case TrayLight::Amber:
        colour = QColor(0xf6, 0x74, 0x00);
        break;
    case TrayLight::Red:
        colour = QColor(0xda, 0x44, 0x53);
        break;
    }
    QIcon icon;
    for (int size : {8, 16, 22, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal border = qMax(1.0, size / 12.0);
        painter.setPen(QPen(QColor(0x23, 0x26, 0x29), border));
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(border / 2, border / 2, size - border, size - border));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

TrayPresence::TrayPresence(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto *serviceWatcher = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayPresence::queryHost);
        const QString interface = watcherService;
        bus.connect(watcherService, watcherPath, interface, QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(queryHost()));
        bus.connect(watcherService, watcherPath, interface, QStringLiteral("StatusNotifierHostUnregistered"), this, SLOT(queryHost()));
        queryHost();
    }
    // No XEmbed check here: it waits on the display and the bus before the window
    // shows. checkFallback() makes it once the window is up.
}

void TrayPresence::checkFallback()
{
    // Once the host has answered, the answer already took the XEmbed tray in.
    if (!answered) {
        lastAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    }
}

bool TrayPresence::available()
{
    if (presenceOverride()) {
        return *presenceOverride();
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!answered && bus.isConnected()) {
        // Needed before the first answer came: asked once and waited for, briefly.
        const QDBusMessage reply = bus.call(hostQuery(), QDBus::Block, 500);
        answered = true;
        hostRegistered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
        lastAvailable = hostRegistered || QSystemTrayIcon::isSystemTrayAvailable();
    }
    return hostRegistered || QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayPresence::setOverride(std::optional<bool> available)
{
    presenceOverride() = available;
}

void TrayPresence::queryHost()
{
    // Asked without waiting: the answer usually comes long before anyone hides the window.
    auto *call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(hostQuery(), 2000), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        answered = true;
        setHostRegistered(!reply.isError() && reply.value().variant().toBool());
        call->deleteLater();
    });
}

void TrayPresence::setHostRegistered(bool registered)
{
    hostRegistered = registered;
    const bool now = available();
    if (now != lastAvailable) {
        lastAvailable = now;
        Q_EMIT availabilityChanged(now);
    }
}
