#pragma once

#include "externalprograms.h"
#include "hostentries.h"
#include "messagebox.h"
#include "notifications.h"
#include "options.h"
#include "tray.h"

#include <QDir>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

// Everything a test of the main window needs so that nothing outside the test is
// read, written, run or contacted: a scratch home and configuration, message boxes
// answered with their default, no web manager or killall of the system's, the
// web manager looked for on a loopback port where nothing listens, a tray that is
// there, and desktop notifications recorded instead of sent.
class TestEnvironment
{
public:
    TestEnvironment()
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", QFile::encodeName(home.path()));
        ExternalPrograms::systemIndiWeb = home.filePath(QStringLiteral("no-system-indi-web"));
        ExternalPrograms::killall = home.filePath(QStringLiteral("no-killall"));
        ExternalPrograms::sudo = home.filePath(QStringLiteral("no-sudo"));
        ExternalPrograms::unzip = home.filePath(QStringLiteral("no-unzip"));
        const quint16 port = closedPort();
        ExternalPrograms::localWebManagerStatus = QStringLiteral("http://127.0.0.1:%1/api/server/status").arg(port);
        Options::setManagerHostNameOrIP(QStringLiteral("127.0.0.1"));
        Options::setManagerPortNumber(QString::number(port));
        // Kept after the environment ends, so that no window of the test program
        // ever sees, lists or chooses the machine's real addresses.
        HostNetwork::setProvider(&loopbackNetwork);
        MessageBox::setAnswerer([this](const MessageRequest &request) {
            messages.append(request);
            return MessageAnswer{};
        });
        TrayPresence::setOverride(true);
        Notifications::setSender([this](const Notifications::Event &event) {
            notifications.append(event);
        });
    }

    ~TestEnvironment()
    {
        MessageBox::setAnswerer({});
        TrayPresence::setOverride({});
        Notifications::setSender({});
    }

    // Host "localhost" with one loopback interface "lo": 127.0.0.1 and ::1.
    static HostNetworkState loopbackNetwork()
    {
        HostInterface loopback;
        loopback.name = QStringLiteral("lo");
        loopback.type = QNetworkInterface::Loopback;
        loopback.addresses = {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
        return {QStringLiteral("localhost"), {loopback}};
    }

    // A loopback port that was free a moment ago and that nobody listens on.
    static quint16 closedPort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort();
    }

    QTemporaryDir home;
    QList<MessageRequest> messages;
    QList<Notifications::Event> notifications;
};
