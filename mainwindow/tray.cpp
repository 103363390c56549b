// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "tray.h"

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
#include <QPolygonF>
#include <QSystemTrayIcon>
#include <QTimer>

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

QColor lightColour(TrayLight light)
{
    switch (light) {
    case TrayLight::Green:
        return QColor(0x27, 0xae, 0x60);
    case TrayLight::Amber:
        return QColor(0xf6, 0x74, 0x00);
    case TrayLight::Red:
        break;
    }
    return QColor(0xda, 0x44, 0x53);
}

// A round light in the square; with its mark, a tick, a bar or a cross in white.
void drawLight(QPainter &painter, const QRectF &square, TrayLight light, bool marked)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal size = square.width();
    const qreal border = qMax(1.0, size / 12.0);
    painter.setPen(QPen(QColor(0x23, 0x26, 0x29), border));
    painter.setBrush(lightColour(light));
    painter.drawEllipse(square.adjusted(border / 2, border / 2, -border / 2, -border / 2));
    if (!marked) {
        return;
    }
    const auto at = [&square, size](qreal x, qreal y) {
        return QPointF(square.left() + x * size, square.top() + y * size);
    };
    QPen pen(Qt::white, qMax(1.5, size / 6.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (light) {
    case TrayLight::Green:
        painter.drawPolyline(QPolygonF({at(0.28, 0.52), at(0.44, 0.68), at(0.72, 0.34)}));
        break;
    case TrayLight::Amber:
        painter.drawLine(at(0.28, 0.5), at(0.72, 0.5));
        break;
    case TrayLight::Red:
        painter.drawLine(at(0.33, 0.33), at(0.67, 0.67));
        painter.drawLine(at(0.67, 0.33), at(0.33, 0.67));
        break;
    }
}
}

// KStatusNotifierItem gives the XEmbed icon it falls back to (its own child) the
// tooltip's title alone: when it makes it, and on every change of title or status.
// This writes the whole tooltip on it, also on one made later, when the tray host
// goes away.
class LegacyToolTip : public QObject
{
    Q_OBJECT

public:
    explicit LegacyToolTip(KStatusNotifierItem *item)
        : QObject(item)
        , item(item)
    {
        item->installEventFilter(this);
        // A click on an item that asks for attention makes it active, on the item's own.
        connect(item, &KStatusNotifierItem::activateRequested, this, &LegacyToolTip::applyLater);
        connect(item, &KStatusNotifierItem::secondaryActivateRequested, this, &LegacyToolTip::applyLater);
    }

    void applyLater()
    {
        if (!applyPending) {
            applyPending = true;
            QTimer::singleShot(0, this, &LegacyToolTip::apply);
        }
    }

    void apply()
    {
        applyPending = false;
        const auto icons = item->findChildren<QSystemTrayIcon *>(QString(), Qt::FindDirectChildrenOnly);
        for (QSystemTrayIcon *icon : icons) {
            if (icon->toolTip() != lines) {
                icon->setToolTip(lines);
            }
        }
    }

    QString lines;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new child is not yet what it will be; it is looked at once it is made.
        if (event->type() == QEvent::ChildAdded) {
            applyLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    KStatusNotifierItem *const item;
    bool applyPending = false;
};

KStatusNotifierItem::ItemStatus trayItemStatus(const TrayState &state)
{
    // Never Passive: hosts hide passive items, and a hidden window could then not be
    // brought back. The red light says the web manager is offline.
    return state.attention ? KStatusNotifierItem::NeedsAttention : KStatusNotifierItem::Active;
}

QIcon trayLightIcon(TrayLight light)
{
    QIcon icon;
    for (int size : {8, 16, 22, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawLight(painter, QRectF(0, 0, size, size), light, false);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon trayIcon(const QPixmap &logo, TrayLight light)
{
    QIcon icon;
    for (int size : {16, 22, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.drawPixmap(0, 0, logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Large enough for its mark at 16 pixels, and the logo still shows beside it.
        const qreal diameter = qRound(size * 5 / 8.0);
        drawLight(painter, QRectF(size - diameter, size - diameter, diameter, diameter), light, true);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void setTrayLight(KStatusNotifierItem *item, const QPixmap &logo, TrayLight light)
{
    const QIcon icon = trayIcon(logo, light);
    item->setIconByPixmap(icon);
    item->setAttentionIconByPixmap(icon);
}

void setTrayStatus(KStatusNotifierItem *item, KStatusNotifierItem::ItemStatus status)
{
    if (item->status() == status) {
        return;
    }
    item->setStatus(status);
    if (auto *legacy = item->findChild<LegacyToolTip *>(QString(), Qt::FindDirectChildrenOnly)) {
        legacy->apply();
    }
}

void setTrayToolTip(KStatusNotifierItem *item, const QString &title, const QString &subTitle)
{
    if (item->toolTipTitle() != title) {
        item->setToolTipTitle(title);
    }
    if (item->toolTipSubTitle() != subTitle) {
        item->setToolTipSubTitle(subTitle);
    }
    auto *legacy = item->findChild<LegacyToolTip *>(QString(), Qt::FindDirectChildrenOnly);
    if (!legacy) {
        legacy = new LegacyToolTip(item);
    }
    legacy->lines = subTitle.isEmpty() ? title : title + QLatin1Char('\n') + subTitle;
    legacy->apply();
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

#include "tray.moc"
