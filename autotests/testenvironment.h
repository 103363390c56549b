// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "core/coretestenvironment.h"
#include "hostentries.h"
#include "messagebox.h"
#include "notifications.h"
#include "tray.h"

#include <QApplication>
#include <QWidget>

// Everything a test of the main window needs besides the core's: message boxes
// answered with their default, a tray that is there, desktop notifications recorded
// instead of sent, and only loopback addresses to list. The network provider, the
// message box answerer, the tray and the notification sender, which cannot be read
// back, go back to the machine's and the real ones.
class TestEnvironment : public CoreTestEnvironment
{
public:
    TestEnvironment()
    {
        // No window of the test may see, list or choose the machine's real addresses.
        onEnd([]() {
            HostNetwork::setProvider({});
        });
        HostNetwork::setProvider(&loopbackNetwork);
        onEnd([]() {
            MessageBox::setAnswerer({});
        });
        recordMessages();
        onEnd([]() {
            TrayPresence::setOverride({});
            Notifications::setSender({});
        });
        TrayPresence::setOverride(true);
        recordNotifications();
    }

    ~TestEnvironment() override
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

    QList<MessageRequest> messages;
    QList<Notifications::Event> notifications;
};
