// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "defaultpaths.h"
#include "externalprograms.h"
#include "hostentries.h"
#include "messagebox.h"
#include "notifications.h"
#include "options.h"
#include "tray.h"
#include "webmanagerapi.h"

#include <QApplication>
#include <QDir>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

// Everything a test of the main window needs so that nothing outside the test is
// read, written, run or contacted: a scratch home and configuration, message boxes
// answered with their default, no web manager or killall of the system's, the
// web manager looked for on a loopback port where nothing listens, a tray that is
// there, and desktop notifications recorded instead of sent. Each seam it sets
// is put back when the environment ends: the network provider, the message box
// answerer, the tray and the notification sender, which cannot be read back, to
// the machine's and the real ones.
class TestEnvironment
{
public:
    TestEnvironment()
    {
        const bool testMode = QStandardPaths::isTestModeEnabled();
        restorers.prepend([testMode]() {
            QStandardPaths::setTestModeEnabled(testMode);
        });
        QStandardPaths::setTestModeEnabled(true);
        const bool hadHome = qEnvironmentVariableIsSet("HOME");
        const QByteArray oldHome = qgetenv("HOME");
        restorers.prepend([hadHome, oldHome]() {
            hadHome ? qputenv("HOME", oldHome) : qunsetenv("HOME");
        });
        qputenv("HOME", QFile::encodeName(home.path()));

        // The defaults of a machine without INDI, whatever this one has installed.
        replace(DefaultPaths::fileSystemRoot, home.filePath(QStringLiteral("no-installation")));
        replace(ExternalPrograms::systemIndiWeb, home.filePath(QStringLiteral("no-system-indi-web")));
        replace(ExternalPrograms::killall, home.filePath(QStringLiteral("no-killall")));
        replace(ExternalPrograms::sudo, home.filePath(QStringLiteral("no-sudo")));
        replace(ExternalPrograms::unzip, home.filePath(QStringLiteral("no-unzip")));
        const quint16 port = closedPort();
        replace(ExternalPrograms::localWebManagerStatus,
                QString(QStringLiteral("http://127.0.0.1:%1").arg(port) + QLatin1StringView(WebManagerClient::serverStatusPath)));

        const QString host = Options::managerHostNameOrIP();
        const QString managerPort = Options::managerPortNumber();
        restorers.prepend([host, managerPort]() {
            Options::setManagerHostNameOrIP(host);
            Options::setManagerPortNumber(managerPort);
        });
        Options::setManagerHostNameOrIP(QStringLiteral("127.0.0.1"));
        Options::setManagerPortNumber(QString::number(port));

        // No window of the test may see, list or choose the machine's real addresses.
        restorers.prepend([]() {
            HostNetwork::setProvider({});
        });
        HostNetwork::setProvider(&loopbackNetwork);
        restorers.prepend([]() {
            MessageBox::setAnswerer({});
        });
        recordMessages();
        restorers.prepend([]() {
            TrayPresence::setOverride({});
            Notifications::setSender({});
        });
        TrayPresence::setOverride(true);
        recordNotifications();
    }

    ~TestEnvironment()
    {
        // A window that outlived its environment would reach the real programs and
        // the machine's network once the seams are back.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            const auto windows = QApplication::topLevelWidgets();
            for (const QWidget *window : windows) {
                if (window->inherits("MainWindow")) {
                    qFatal("a main window outlives its test environment");
                }
            }
        }
        for (const auto &restore : std::as_const(restorers)) {
            restore();
        }
    }

    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    // Sets a seam that is a plain variable, to be restored at the end.
    template<typename T>
    void replace(T &seam, T value)
    {
        restorers.prepend([&seam, old = seam]() {
            seam = old;
        });
        seam = std::move(value);
    }

    // Notifications go into notifications instead of to the desktop; also what a
    // test that sent them to the desktop goes back to.
    void recordNotifications()
    {
        Notifications::setSender([this](const Notifications::Event &event) {
            notifications.append(event);
        });
    }

    // Every message box is recorded in messages and answered as by closing it; also
    // what a test that answered them itself goes back to.
    void recordMessages()
    {
        MessageBox::setAnswerer([this](const MessageRequest &request) {
            messages.append(request);
            return MessageAnswer{};
        });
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

private:
    // Run last-set first, so that a seam set twice ends as it was before both.
    QList<std::function<void()>> restorers;
};
