// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTcpServer>

class QTcpSocket;

// A scripted INDI server on 127.0.0.1: it sends its clients what the test says, in
// the XML that indiserver 1.9 writes (defTextVector, defSwitchVector, defBLOBVector,
// setSwitchVector, delProperty, message), and records what they send. It keeps each
// client's enableBLOB per device and withholds BLOBs from one that said Never; unlike
// indiserver, whose clients get no BLOBs until they ask, it sends them by default, so
// that a client that forgets to turn them off is seen receiving them.
class FakeIndiServer : public QObject
{
    Q_OBJECT

public:
    // Starts listening on port, or on a free one of 127.0.0.1.
    explicit FakeIndiServer(QObject *parent = nullptr, quint16 port = 0);
    ~FakeIndiServer() override;

    quint16 port() const
    {
        return listeningPort;
    }
    int clientCount() const
    {
        return clients.size();
    }
    // Everything the clients sent, joined.
    QByteArray received() const
    {
        return fromClients;
    }
    // Bytes of BLOB vectors sent to clients.
    qint64 blobBytesSent() const
    {
        return blobBytes;
    }

    // What a device of a driver defines when it starts, as the simulators do: its
    // driver info, its CONNECTION switch (off), and for a camera its image vector.
    void defineDevice(const QByteArray &device, const QByteArray &executable, bool camera = false);
    void setConnected(const QByteArray &device, bool connected);
    // The server's word that a device is gone, as when its driver ends.
    void deleteDevice(const QByteArray &device);
    void sendMessage(const QByteArray &device, const QByteArray &text);
    // A camera's image, to every client that has not turned BLOBs off for the device.
    void sendBlob(const QByteArray &device);
    // Raw bytes to every client, e.g. half an element.
    void sendRaw(const QByteArray &bytes);
    // Closes every connection, as a server that ends does; keeps listening unless told.
    void dropClients(bool stopListening = false);
    void listenAgain();

Q_SIGNALS:
    void clientSent();

private:
    void send(const QByteArray &xml);
    void readClient(QTcpSocket *client);

    QTcpServer server;
    quint16 listeningPort = 0;
    QList<QTcpSocket *> clients;
    // Per client, the devices it asked no BLOBs of.
    QHash<QTcpSocket *, QSet<QByteArray>> blobsNever;
    QHash<QTcpSocket *, QByteArray> pending;
    QByteArray fromClients;
    qint64 blobBytes = 0;
};
