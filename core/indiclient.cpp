// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "indiclient.h"

#include <QNetworkProxy>
#include <QTcpSocket>

using namespace Qt::Literals::StringLiterals;

std::chrono::milliseconds IndiClient::firstRetryDelay{1000};
std::chrono::milliseconds IndiClient::longestRetryDelay{16000};

namespace
{
// The INDI protocol's own names.
constexpr auto connectionProperty = "CONNECTION"_L1;
constexpr auto connectSwitch = "CONNECT"_L1;
constexpr auto driverInfoProperty = "DRIVER_INFO"_L1;
constexpr auto driverExecText = "DRIVER_EXEC"_L1;

bool definesProperty(QStringView element)
{
    return element.startsWith(u"def") && element.endsWith(u"Vector");
}
}

IndiClient::IndiClient(QObject *parent)
    : QObject(parent)
    , retryDelay(firstRetryDelay)
{
    retryTimer.setSingleShot(true);
    connect(&retryTimer, &QTimer::timeout, this, &IndiClient::connectNow);
}

IndiClient::~IndiClient()
{
    if (socket) {
        socket->disconnect(this);
    }
}

void IndiClient::start(const QString &serverHost, quint16 serverPort)
{
    if (started() && host == serverHost && port == serverPort) {
        return;
    }
    stop();
    host = serverHost;
    port = serverPort;
    retryDelay = firstRetryDelay;
    connectNow();
}

void IndiClient::stop()
{
    retryTimer.stop();
    host.clear();
    port = 0;
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }
    resetStream();
    if (std::exchange(isConnected, false)) {
        Q_EMIT connectedChanged(false);
    }
}

void IndiClient::connectNow()
{
    if (!started()) {
        return;
    }
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    socket = new QTcpSocket(this);
    // The INDI server is on this computer too.
    socket->setProxy(QNetworkProxy::NoProxy);
    connect(socket, &QTcpSocket::connected, this, [this]() {
        resetStream();
        isConnected = true;
        // Version 1.7, as every client of today's servers says.
        socket->write("<getProperties version=\"1.7\"/>\n");
        Q_EMIT connectedChanged(true);
    });
    connect(socket, &QTcpSocket::readyRead, this, &IndiClient::read);
    connect(socket, &QTcpSocket::disconnected, this, &IndiClient::lost);
    connect(socket, &QTcpSocket::errorOccurred, this, &IndiClient::lost);
    socket->connectToHost(host, port);
}

void IndiClient::lost()
{
    // Both disconnected and errorOccurred may come for one loss.
    if (!socket || retryTimer.isActive()) {
        return;
    }
    resetStream();
    const bool wasConnected = std::exchange(isConnected, false);
    retryTimer.start(retryDelay);
    retryDelay = std::min(retryDelay * 2, longestRetryDelay);
    if (wasConnected) {
        Q_EMIT connectedChanged(false);
    } else {
        Q_EMIT unreachable();
    }
}

void IndiClient::resetStream()
{
    bytesInElement = 0;
    xml.clear();
    xml.addData("<indi>");
    depth = 0;
    element.clear();
    blobsOff.clear();
}

void IndiClient::read()
{
    const QByteArray data = socket->readAll();
    received += data.size();
    // Only a server that speaks is found again: one that takes connections and drops
    // them at once is asked ever less often.
    if (!data.isEmpty()) {
        retryDelay = firstRetryDelay;
    }
    // A server that never ends an element would have it all kept in memory: past the
    // limit, the connection is dropped and a new one starts afresh.
    bytesInElement += data.size();
    if (bytesInElement > maximumElementSize) {
        qWarning("INDI server %s:%u sent an element of more than %lld bytes", qPrintable(host), port, qlonglong(maximumElementSize));
        socket->abort();
        lost();
        return;
    }
    xml.addData(data);
    while (!xml.atEnd() && socket) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            --depth;
            if (depth <= 1) {
                bytesInElement = 0;
            }
            break;
        case QXmlStreamReader::Characters:
            // Only the short texts that are read are kept, never a BLOB's.
            if (depth == 3 && childText.size() < maximumTextSize) {
                childText += xml.text().left(maximumTextSize - childText.size());
            }
            break;
        default:
            break;
        }
    }
    // The rest of an element comes with the next read.
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        return;
    }
    if (xml.hasError() && socket) {
        // Nothing after broken XML can be trusted: a new connection starts afresh.
        qWarning("INDI server %s:%u sent broken XML: %s", qPrintable(host), port, qPrintable(xml.errorString()));
        socket->abort();
        lost();
    }
}

void IndiClient::startElement()
{
    if (depth == 2) {
        element = xml.name().toString();
        elementDevice = xml.attributes().value("device"_L1).toString();
        elementName = xml.attributes().value("name"_L1).toString();
        childName.clear();
        if (element == "message"_L1) {
            Q_EMIT message(elementDevice, xml.attributes().value("message"_L1).toString());
        } else if (element == "delProperty"_L1 && elementName.isEmpty() && !elementDevice.isEmpty()) {
            blobsOff.remove(elementDevice);
            Q_EMIT deviceDeleted(elementDevice);
        } else if (definesProperty(element) && !elementDevice.isEmpty() && !blobsOff.contains(elementDevice)) {
            blobsOff.insert(elementDevice);
            // Per device, once the server knows it: a camera's image vector must not
            // send a frame across this connection.
            if (socket) {
                socket->write("<enableBLOB device=\"" + elementDevice.toHtmlEscaped().toUtf8() + "\">Never</enableBLOB>\n");
            }
            Q_EMIT deviceDefined(elementDevice);
        }
    } else if (depth == 3) {
        childName = xml.attributes().value("name"_L1).toString();
        childText.clear();
    }
}

void IndiClient::endElement()
{
    if (depth == 3) {
        const QString value = childText.trimmed();
        if (elementName == connectionProperty && childName == connectSwitch && (element.endsWith("SwitchVector"_L1))) {
            Q_EMIT deviceConnectionChanged(elementDevice, value == "On"_L1);
        } else if (elementName == driverInfoProperty && childName == driverExecText && element == "defTextVector"_L1) {
            Q_EMIT deviceDriver(elementDevice, value);
        }
    } else if (depth == 2) {
        element.clear();
    }
}
