// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "fakewebmanager.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace
{
const char *reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    default:
        return "Unknown";
    }
}
}

FakeWebManager::FakeWebManager(QObject *parent)
    : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                readRequest(socket);
            });
        }
    });
    server.listen(QHostAddress::LocalHost, 0);
}

bool FakeWebManager::isListening() const
{
    return server.isListening();
}

quint16 FakeWebManager::port() const
{
    return server.serverPort();
}

QString FakeWebManager::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeWebManager::setAnswer(const QByteArray &method, const QByteArray &path, const Answer &answer)
{
    answers.insert({method, path}, answer);
}

void FakeWebManager::setAnswer(const QByteArray &method, const QByteArray &path, int status, const QByteArray &body)
{
    Answer answer;
    answer.status = status;
    answer.body = body;
    setAnswer(method, path, answer);
}

void FakeWebManager::removeAnswer(const QByteArray &method, const QByteArray &path)
{
    answers.remove({method, path});
}

void FakeWebManager::serveStopped()
{
    setAnswer("GET", "/api/server/status", 200, R"([{"status":"False","active_profile":""}])");
    setAnswer("GET", "/api/profiles", 200, R"([{"id":1,"name":"Simulators","port":7624,"autostart":0,"autoconnect":0,"scripts":null}])");
    setAnswer("GET", "/api/server/drivers", 200, "[]");
    setAnswer("POST", "/api/server/start/Simulators", 200, R"({"message":"INDI server started for profile Simulators"})");
    setAnswer("POST", "/api/server/stop", 200, R"({"message":"INDI server stopped"})");
}

void FakeWebManager::serveRunning(const QByteArray &profile, const QList<QByteArray> &drivers)
{
    serveStopped();
    setAnswer("GET", "/api/server/status", 200, R"([{"status":"True","active_profile":")" + profile + R"("}])");
    setAnswer("GET", "/api/server/drivers", 200, '[' + drivers.join(',') + ']');
}

QByteArray FakeWebManager::driver(const QByteArray &label, const QByteArray &name)
{
    return R"({"name":")" + name + R"(","label":")" + label
        + R"(","skeleton":null,"version":"1.0","binary":"indi_simulator","family":"Telescopes","mdpd":false,"custom":false,"rule":null,"role":""})";
}

QList<FakeWebManager::Request> FakeWebManager::requests() const
{
    return received;
}

QList<QByteArray> FakeWebManager::paths(const QByteArray &method) const
{
    QList<QByteArray> result;
    for (const Request &request : received) {
        if (request.method == method) {
            result.append(request.path);
        }
    }
    return result;
}

void FakeWebManager::clearRequests()
{
    received.clear();
}

bool FakeWebManager::waitForRequests(int count, int timeout)
{
    return QTest::qWaitFor(
        [&] {
            return received.size() >= count;
        },
        timeout);
}

void FakeWebManager::readRequest(QTcpSocket *socket)
{
    // One request per connection: the answer closes it.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0 && lines[i].left(colon).trimmed().toLower() == "content-length") {
            contentLength = lines[i].mid(colon + 1).trimmed().toLongLong();
        }
    }
    const QByteArray body = buffer.mid(headerEnd + 4);
    if (body.size() < contentLength) {
        return;
    }
    socket->setProperty("answered", true);
    Request request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    request.body = body.left(contentLength);
    received.append(request);
    answer(socket, request);
}

void FakeWebManager::answer(QTcpSocket *socket, const Request &request)
{
    Answer answer;
    if (answers.contains({request.method, request.path})) {
        answer = answers.value({request.method, request.path});
    } else {
        bool pathKnown = false;
        for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
            pathKnown = pathKnown || it.key().second == request.path;
        }
        answer.status = pathKnown ? 405 : 404;
        answer.body = pathKnown ? R"({"detail":"Method Not Allowed"})" : R"({"detail":"Not Found"})";
    }

    QPointer<QTcpSocket> target(socket);
    auto send = [target, answer] {
        if (!target) {
            return;
        }
        if (!answer.closeWithoutAnswer) {
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
            reply += "Content-Type: application/json\r\n";
            reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            reply += "Connection: close\r\n\r\n";
            reply += answer.body;
            target->write(reply);
        }
        target->disconnectFromHost();
    };
    if (answer.delay > 0) {
        QTimer::singleShot(answer.delay, socket, send);
    } else {
        send();
    }
}
