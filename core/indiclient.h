// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QXmlStreamReader>

#include <chrono>

class QTcpSocket;

// A small INDI client that follows what an INDI server runs: the devices it defines
// and deletes, each device's CONNECTION switch, the driver that defines a device
// (DRIVER_INFO's DRIVER_EXEC) and the drivers' messages. It never asks for BLOBs.
// Once started it keeps one connection, and connects again with a growing pause
// whenever the server goes away, until it is stopped.
class IndiClient : public QObject
{
    Q_OBJECT

public:
    explicit IndiClient(QObject *parent = nullptr);
    ~IndiClient() override;

    // Connects to host:port, ending a connection to another server first.
    void start(const QString &host, quint16 port);
    void stop();
    bool started() const
    {
        return !host.isEmpty();
    }
    bool connected() const
    {
        return isConnected;
    }
    QString serverHost() const
    {
        return host;
    }
    quint16 serverPort() const
    {
        return port;
    }
    // Everything read from the server, in bytes, since the client was made.
    qint64 bytesReceived() const
    {
        return received;
    }

    // The pause before the first new attempt after a lost connection; it doubles up to
    // the longest. Variables, so that the tests can wait less.
    static std::chrono::milliseconds firstRetryDelay;
    static std::chrono::milliseconds longestRetryDelay;

Q_SIGNALS:
    // The connection was made, or was lost; after a loss nothing is known of the devices.
    void connectedChanged(bool connected);
    void deviceDefined(const QString &device);
    // The device is gone from the server: its driver ended, or was stopped.
    void deviceDeleted(const QString &device);
    void deviceConnectionChanged(const QString &device, bool connected);
    void deviceDriver(const QString &device, const QString &executable);
    void message(const QString &device, const QString &text);
    // A try to connect failed; another follows after the back-off.
    void unreachable();

private:
    void connectNow();
    void lost();
    void read();
    void startElement();
    void endElement();
    void resetStream();

    QTcpSocket *socket = nullptr;
    QTimer retryTimer;
    std::chrono::milliseconds retryDelay;
    QString host;
    quint16 port = 0;
    bool isConnected = false;
    // What came since the last whole element, and the limits of what is kept.
    qint64 bytesInElement = 0;
    static constexpr qint64 maximumElementSize = 16 * 1024 * 1024;
    static constexpr qsizetype maximumTextSize = 4096;
    qint64 received = 0;

    // The stream has no single root: each connection's stream is read as the content
    // of a root element of our own.
    QXmlStreamReader xml;
    int depth = 0;
    // The element being read at the top level and the child being read within it.
    QString element;
    QString elementDevice;
    QString elementName;
    QString childName;
    QString childText;
    // Devices seen on this connection, and those already told to send no BLOBs.
    QSet<QString> blobsOff;
};
