// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// A stand-in for the desktop's tray host (org.kde.StatusNotifierWatcher on the
// session bus), so that Qt shows tray icons through D-Bus as on a desktop. It
// writes the bus name of every tray icon that registers, one a line, into the file
// given as its argument.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QStringList>

class Watcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    explicit Watcher(const QString &record)
        : file(record)
    {
        file.open(QIODevice::WriteOnly | QIODevice::Append);
    }

    bool hostRegistered() const
    {
        return true;
    }
    int protocolVersion() const
    {
        return 0;
    }
    QStringList items() const
    {
        return registered;
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service)
    {
        const QString sender = message().service();
        registered.append(service.startsWith(QLatin1Char('/')) ? sender + service : service);
        file.write(sender.toUtf8() + '\n');
        file.flush();
        Q_EMIT StatusNotifierItemRegistered(registered.last());
    }
    void RegisterStatusNotifierHost(const QString &)
    {
    }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QFile file;
    QStringList registered;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Watcher watcher(app.arguments().value(1, QStringLiteral("/dev/null")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher, QDBusConnection::ExportAllContents)
        || !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        qCritical("traywatcher: cannot take org.kde.StatusNotifierWatcher");
        return 1;
    }
    return app.exec();
}

#include "traywatcher.moc"
