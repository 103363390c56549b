// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QTcpServer>

#include <algorithm>

// A proxy set for the whole program, as the system's settings may give one, at a
// loopback port where nothing answers; put back when it ends.
class ProgramProxy
{
public:
    explicit ProgramProxy(QNetworkProxy::ProxyType type)
        : before(QNetworkProxy::applicationProxy())
    {
        server.listen(QHostAddress::LocalHost);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(type, QStringLiteral("127.0.0.1"), server.serverPort()));
    }
    ~ProgramProxy()
    {
        QNetworkProxy::setApplicationProxy(before);
    }
    Q_DISABLE_COPY_MOVE(ProgramProxy)

    bool listening() const
    {
        return server.isListening();
    }
    bool asked() const
    {
        return server.hasPendingConnections();
    }

    // This computer's name, the program's default host, when it leads to 127.0.0.1
    // alone (tests reach nothing else); otherwise empty. Qt passes a proxy by only for
    // loopback addresses and "localhost".
    static QString loopbackHostName()
    {
        const QString name = QHostInfo::localHostName();
        const QList<QHostAddress> addresses = QHostInfo::fromName(name).addresses();
        const bool loopbackOnly = std::all_of(addresses.cbegin(), addresses.cend(), [](const QHostAddress &address) {
            return address.isLoopback();
        });
        return loopbackOnly && addresses.contains(QHostAddress(QHostAddress::LocalHost)) ? name : QString();
    }

private:
    QTcpServer server;
    QNetworkProxy before;
};
