// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "secondstart.h"
#include "messagebox.h"

#include <KLocalizedString>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>

#include <algorithm>

namespace
{
// As KDBusService names it: the reversed organisation domain and the application name.
QString serviceName()
{
    QStringList parts = QCoreApplication::organizationDomain().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    std::reverse(parts.begin(), parts.end());
    parts.append(QCoreApplication::applicationName());
    return parts.join(QLatin1Char('.'));
}

QString objectPath(const QString &service)
{
    QString path = QLatin1Char('/') + service;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    path.replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

void fail(const QString &text)
{
    MessageBox::warning(QStringLiteral("message"), text);
    QCoreApplication::exit(1);
}
}

bool SecondStart::nameTaken()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // Answered by the bus itself, which does not wait for the holder.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(serviceName()).value();
}

namespace
{
QByteArray &startupId()
{
    static QByteArray id;
    return id;
}
}

void SecondStart::keepStartupId()
{
    startupId() = qgetenv("DESKTOP_STARTUP_ID");
}

void SecondStart::handOver(const QStringList &arguments)
{
    const QString service = serviceName();
    // What the first one needs to come to the front: Wayland's token, X11's start-up id.
    QVariantMap platformData;
    if (const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN"); !token.isEmpty()) {
        platformData.insert(QStringLiteral("activation-token"), QString::fromUtf8(token));
    }
    if (!startupId().isEmpty()) {
        platformData.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(startupId()));
    }
    // Only the program's own name: the running one comes to the front and the exit code
    // is 0, as KDBusService has it.
    const bool withArguments = arguments.size() > 1;
    QDBusMessage call;
    if (withArguments) {
        call = QDBusMessage::createMethodCall(service, objectPath(service), QStringLiteral("org.kde.KDBusService"), QStringLiteral("CommandLine"));
        call << arguments << QDir::currentPath() << platformData;
    } else {
        call = QDBusMessage::createMethodCall(service, objectPath(service), QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
        call << platformData;
    }

    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, answerTimeout), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [service, withArguments](QDBusPendingCallWatcher *watcher) {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ReplyMessage) {
            QCoreApplication::exit(withArguments ? reply.arguments().value(0).toInt() : 0);
            return;
        }
        switch (watcher->error().type()) {
        case QDBusError::NoReply:
        case QDBusError::Timeout:
        case QDBusError::TimedOut:
            fail(i18n("Telvane is already running but does not answer"));
            break;
        case QDBusError::ServiceUnknown:
            // The running one ended between the two calls.
            qWarning("Telvane ended while it was asked to come to the front; start it again.");
            QCoreApplication::exit(1);
            break;
        default:
            fail(i18n("Another program holds the name %1 on the session bus, so Telvane cannot start. Please end that program first.", service));
        }
    });
}
