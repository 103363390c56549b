// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "fakeindiserver.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTcpSocket>

namespace
{
// Accepts loopback clients, records what they send and writes INDI XML to them when a test asks.
// Incoming bytes go through readClient into one joined record and a buffer per client; the
// enableBLOB elements found there update the devices whose BLOBs that client refused. sendBlob
// consults that set, while the other commands go through send to all connected clients. A client's
// entries last until its disconnected signal, which dropClients also triggers.
QByteArray timestamp()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
}
}

FakeIndiServer::FakeIndiServer(QObject *parent, quint16 port)
    : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket *client = server.nextPendingConnection()) {
            clients.append(client);
            connect(client, &QTcpSocket::readyRead, this, [this, client]() {
                readClient(client);
            });
            // The containers are keyed by the socket pointer, so they must forget it before the
            // socket is deleted; a later socket at the same address would otherwise inherit its
            // state. deleteLater is needed because the socket is still emitting this signal.
            connect(client, &QTcpSocket::disconnected, this, [this, client]() {
                clients.removeAll(client);
                blobsNever.remove(client);
                pending.remove(client);
                client->deleteLater();
            });
        }
    });
    server.listen(QHostAddress::LocalHost, port);
    // With port 0 the system picks the number, known only after listen. It is stored because
    // serverPort() returns 0 once the server is closed, and listenAgain needs the same port.
    listeningPort = server.serverPort();
}

FakeIndiServer::~FakeIndiServer()
{
    // The sockets go with the server below, after the lists they would update.
    for (QTcpSocket *client : std::as_const(clients)) {
        client->disconnect(this);
    }
}

void FakeIndiServer::readClient(QTcpSocket *client)
{
    const QByteArray data = client->readAll();
    fromClients += data;
    QByteArray &buffer = pending[client];
    buffer += data;
    static const QRegularExpression enableBlob(QStringLiteral("<enableBLOB device=\"([^\"]*)\"[^>]*>\\s*(\\w+)\\s*</enableBLOB>"));
    const QString text = QString::fromUtf8(buffer);
    qsizetype consumed = 0;
    for (auto it = enableBlob.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QByteArray device = match.captured(1).toUtf8();
        // A word other than Never, such as Also, lifts the refusal. Matches are taken in the order
        // sent, so the last one for a device counts.
        if (match.captured(2) == QLatin1String("Never")) {
            blobsNever[client].insert(device);
        } else {
            blobsNever[client].remove(device);
        }
        consumed = match.capturedEnd();
    }
    // Text after the last match waits for the next read. If an element is cut after "Ne", nothing
    // matches, consumed stays 0 and the whole buffer is kept; when "ver" and the closing tag
    // arrive, it matches and the buffer becomes empty.
    buffer = text.mid(consumed).toUtf8();
    Q_EMIT clientSent();
}

void FakeIndiServer::send(const QByteArray &xml)
{
    for (QTcpSocket *client : std::as_const(clients)) {
        client->write(xml);
    }
}

void FakeIndiServer::sendRaw(const QByteArray &bytes)
{
    send(bytes);
}

void FakeIndiServer::defineDevice(const QByteArray &device, const QByteArray &executable, bool camera)
{
    const QByteArray at = timestamp();
    QByteArray xml = "<defTextVector device=\"" + device
        + "\" name=\"DRIVER_INFO\" label=\"Driver Info\" group=\"General Info\" state=\"Idle\" perm=\"ro\" timeout=\"60\" timestamp=\"" + at
        + "\">\n"
          "    <defText name=\"DRIVER_NAME\" label=\"Name\">\n"
        + device
        + "\n    </defText>\n"
          "    <defText name=\"DRIVER_EXEC\" label=\"Exec\">\n"
        + executable
        + "\n    </defText>\n"
          "    <defText name=\"DRIVER_VERSION\" label=\"Version\">\n1.0\n    </defText>\n"
          "    <defText name=\"DRIVER_INTERFACE\" label=\"Interface\">\n6\n    </defText>\n"
          "</defTextVector>\n";
    xml += "<defSwitchVector device=\"" + device
        + "\" name=\"CONNECTION\" label=\"Connection\" group=\"Main Control\" state=\"Idle\" perm=\"rw\" rule=\"OneOfMany\" timeout=\"60\" timestamp=\"" + at
        + "\">\n"
          "    <defSwitch name=\"CONNECT\" label=\"Connect\">\nOff\n    </defSwitch>\n"
          "    <defSwitch name=\"DISCONNECT\" label=\"Disconnect\">\nOn\n    </defSwitch>\n"
          "</defSwitchVector>\n";
    if (camera) {
        xml += "<defBLOBVector device=\"" + device
            + "\" name=\"CCD1\" label=\"Image Data\" group=\"Image Info\" state=\"Idle\" perm=\"ro\" timeout=\"60\" timestamp=\"" + at
            + "\">\n"
              "    <defBLOB name=\"CCD1\" label=\"Image\"/>\n"
              "</defBLOBVector>\n";
    }
    send(xml);
}

void FakeIndiServer::setConnected(const QByteArray &device, bool connected)
{
    // The rule of CONNECTION is OneOfMany, so both switches are sent with opposite values.
    const QByteArray on = connected ? "On" : "Off";
    const QByteArray off = connected ? "Off" : "On";
    send("<setSwitchVector device=\"" + device + "\" name=\"CONNECTION\" state=\"Ok\" timeout=\"60\" timestamp=\"" + timestamp()
         + "\">\n"
           "    <oneSwitch name=\"CONNECT\">\n"
         + on
         + "\n    </oneSwitch>\n"
           "    <oneSwitch name=\"DISCONNECT\">\n"
         + off + "\n    </oneSwitch>\n</setSwitchVector>\n");
}

void FakeIndiServer::deleteDevice(const QByteArray &device)
{
    // Without a name attribute, delProperty removes the whole device and not a single property.
    send("<delProperty device=\"" + device + "\"/>\n");
}

void FakeIndiServer::sendMessage(const QByteArray &device, const QByteArray &text)
{
    send("<message device=\"" + device + "\" timestamp=\"" + timestamp() + "\" message=\"" + text + "\"/>\n");
}

void FakeIndiServer::sendBlob(const QByteArray &device)
{
    const QByteArray xml = "<setBLOBVector device=\"" + device + "\" name=\"CCD1\" state=\"Ok\" timeout=\"60\" timestamp=\"" + timestamp()
        + "\">\n"
          "    <oneBLOB name=\"CCD1\" size=\"6\" enclen=\"8\" format=\".fits\">\nU0lNUExF\n    </oneBLOB>\n"
          "</setBLOBVector>\n";
    for (QTcpSocket *client : std::as_const(clients)) {
        // value() gives an empty set for a client that refused nothing, so it gets the image.
        if (!blobsNever.value(client).contains(device)) {
            client->write(xml);
            // Counts the whole XML vector once per receiving client, not the 6 image bytes: two
            // receivers add twice xml.size().
            blobBytes += xml.size();
        }
    }
}

void FakeIndiServer::dropClients(bool stopListening)
{
    if (stopListening) {
        // Closed before the clients are dropped, so that one reconnecting at once is refused.
        // Closing the server leaves accepted connections open, hence the aborts below.
        server.close();
    }
    // abort() emits disconnected at once and that handler removes the socket from clients, so the
    // loop must run over a copy.
    const QList<QTcpSocket *> all = clients;
    for (QTcpSocket *client : all) {
        client->abort();
    }
}

void FakeIndiServer::listenAgain()
{
    if (!server.isListening()) {
        server.listen(QHostAddress::LocalHost, listeningPort);
    }
}
