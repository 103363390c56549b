// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The plugin that sends Telvane's notifications through KNotification.
#include "notificationbackend.h"

#include <KNotification>

#include <QHash>
#include <QObject>
#include <QPointer>

class KNotificationBackend : public QObject, public NotificationBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NotificationBackend_iid)
    Q_INTERFACES(NotificationBackend)

public:
    void send(const Notifications::Event &event) override
    {
        // Persistent ones stay until closed, so that repeated ones would pile up.
        QPointer<KNotification> &previous = shown[event.id];
        if (event.replacesPrevious && previous) {
            previous->close();
        }
        auto *notification = new KNotification(event.id, event.persistent ? KNotification::Persistent : KNotification::CloseOnTimeout);
        previous = notification;
        notification->setTitle(event.title);
        notification->setText(event.text);
        notification->setIconName(QStringLiteral("org.telvane.Telvane"));
        if (event.action) {
            KNotificationAction *action = notification->addAction(event.actionLabel);
            QObject::connect(action, &KNotificationAction::activated, notification, event.action);
        }
        if (event.defaultAction) {
            // A click on the popup itself; Plasma and GNOME show no label for it.
            KNotificationAction *click = notification->addDefaultAction(QString());
            QObject::connect(click, &KNotificationAction::activated, notification, event.defaultAction);
        }
        notification->sendEvent();
    }

private:
    QHash<QString, QPointer<KNotification>> shown;
};

#include "knotificationbackend.moc"
