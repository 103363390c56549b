// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "fakewebmanager.h"
#include "webmanagerapi.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

#include <sys/socket.h>

namespace
{
// Parses HTTP requests from loopback connections, records them and answers from a table keyed by
// method and path. readRequest collects bytes until a request is complete, then answer looks it up
// and builds the reply, sent at once or after a delay, possibly broken on purpose. Parsing state
// is kept in properties of the socket, so it disappears with the connection. The answer and the
// keep-alive mode are fixed when a request is handled; tests therefore set both before the client
// asks.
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
            ++connections;
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                readRequest(socket);
            });
        }
    });
    // Port 0 lets the system choose a free port, so port() and baseUrl() are meaningful only after
    // this call succeeds; isListening() tells whether it did.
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
    // An existing entry for the same method and path is replaced as a whole, including its delay
    // and misbehaviour.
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

void FakeWebManager::misbehave(Misbehaviour misbehaviour)
{
    // Changes only the entries present now and keeps their status, body and delay. An answer set
    // later brings its own misbehaviour, and the 404 and 405 replies built in answer() are
    // unaffected.
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        it->misbehaviour = misbehaviour;
    }
}

void FakeWebManager::setKeepAlive(bool keep)
{
    keepAlive = keep;
}

int FakeWebManager::connectionCount() const
{
    return connections;
}

void FakeWebManager::serveStopped()
{
    setAnswer("GET", WebManagerClient::serverStatusPath, 200, R"([{"status":"False","active_profile":""}])");
    setAnswer("GET", WebManagerClient::profilesPath, 200, R"([{"id":1,"name":"Simulators","port":7624,"autostart":0,"autoconnect":0,"scripts":null}])");
    setAnswer("GET", WebManagerClient::runningDriversPath, 200, "[]");
    setAnswer("POST", "/api/server/start/Simulators", 200, R"({"message":"INDI server started for profile Simulators"})");
    setAnswer("POST", WebManagerClient::stopPath, 200, R"({"message":"INDI server stopped"})");
}

void FakeWebManager::serveRunning(const QByteArray &profile, const QList<QByteArray> &drivers)
{
    // Must come first: it fills the whole table, and the two calls below then replace the status
    // and the driver list. In the other order the server would be reported as stopped.
    serveStopped();
    setAnswer("GET", WebManagerClient::serverStatusPath, 200, R"([{"status":"True","active_profile":")" + profile + R"("}])");
    // The drivers must already be JSON objects, as driver() makes them. An empty list gives "[]".
    setAnswer("GET", WebManagerClient::runningDriversPath, 200, '[' + drivers.join(',') + ']');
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
    // Requests recorded before the call count too, so the wait can end at once; call
    // clearRequests() first to wait for new ones. Returns false when the timeout passes.
    return QTest::qWaitFor(
        [&] {
            return received.size() >= count;
        },
        timeout);
}

void FakeWebManager::readRequest(QTcpSocket *socket)
{
    // Without keep-alive, one request per connection: the answer closes it.
    if (socket->property("answered").toBool()) {
        // Late bytes are read and thrown away, so they are neither recorded nor answered.
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // One read may hold part of a request or, with keep-alive, several. Each pass takes one
    // complete request off the front, and the rest stays in the buffer.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            break;
        }
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        qsizetype contentLength = 0;
        // Starts at 1 to skip the request line. Header names are compared in lower case, as HTTP
        // ignores their case, and trimming removes the carriage return left by the split. Without
        // this header the length stays 0 and the request has no body.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0 && lines[i].left(colon).trimmed().toLower() == "content-length") {
                contentLength = lines[i].mid(colon + 1).trimmed().toLongLong();
            }
        }
        // The 4 is the blank line's "\r\n\r\n". With headerEnd 35 and a Content-Length of 2, the
        // request is 41 bytes long; at 40 the loop stops and waits for the next read.
        if (buffer.size() < headerEnd + 4 + contentLength) {
            break;
        }
        Request request;
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        request.body = buffer.mid(headerEnd + 4, contentLength);
        buffer.remove(0, headerEnd + 4 + contentLength);
        received.append(request);
        if (!keepAlive) {
            // Set before answering, because a delayed answer leaves the socket open and more bytes
            // may arrive meanwhile.
            socket->setProperty("answered", true);
            buffer.clear();
        }
        answer(socket, request);
        if (!keepAlive) {
            break;
        }
    }
    socket->setProperty("buffer", buffer);
}

void FakeWebManager::answer(QTcpSocket *socket, const Request &request)
{
    Answer answer;
    if (answers.contains({request.method, request.path})) {
        answer = answers.value({request.method, request.path});
    } else {
        bool pathKnown = false;
        // A path known under another method gives 405, otherwise 404. If only GET is set for a
        // path, a POST to it gets 405; once that GET is removed, both get 404.
        for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
            pathKnown = pathKnown || it.key().second == request.path;
        }
        answer.status = pathKnown ? 405 : 404;
        answer.body = pathKnown ? R"({"detail":"Method Not Allowed"})" : R"({"detail":"Not Found"})";
    }

    // The reply may run after a delay, and the flood continues over many events, so the socket can
    // be deleted in between; the QPointer then turns null.
    QPointer<QTcpSocket> target(socket);
    const bool close = !keepAlive;
    auto send = [target, answer, close] {
        if (!target) {
            return;
        }
        if (answer.closeWithoutAnswer) {
            target->disconnectFromHost();
            return;
        }
        const QByteArray statusLine = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
        QByteArray reply = statusLine + "Content-Type: application/json\r\n";
        switch (answer.misbehaviour) {
        case Misbehaviour::HalfHeader:
            target->write(statusLine + "Content-Ty");
            return;
        case Misbehaviour::Reset: {
            // With a zero linger time, closing sends a reset instead of a goodbye.
            const linger now{1, 0};
            // Must precede abort(), which closes the descriptor that this option is set on.
            setsockopt(int(target->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
            target->abort();
            return;
        }
        // A body of 2 bytes is announced as 1002, so the client keeps waiting for the missing
        // 1000.
        case Misbehaviour::NeverFinish:
            target->write(reply + "Content-Length: " + QByteArray::number(answer.body.size() + 1000) + "\r\n\r\n" + answer.body);
            return;
        case Misbehaviour::Flood: {
            if (answer.announceSize) {
                target->write(reply + "Content-Length: " + QByteArray::number(answer.floodSize) + "\r\n\r\n");
                return;
            }
            target->write(reply + "Connection: close\r\n\r\n");
            // Written as the client takes it, so that the fake itself stays small.
            auto left = std::make_shared<qint64>(answer.floodSize);
            auto pump = [target, left] {
                // The limit is checked before each write, so less than 320 KiB is ever queued. A
                // flood of 100 KiB goes out as chunks of 64 and 36 KiB.
                while (target && target->bytesToWrite() < 256 * 1024 && *left > 0) {
                    const qint64 chunk = std::min<qint64>(*left, 64 * 1024);
                    target->write(QByteArray(chunk, ' '));
                    *left -= chunk;
                }
                // Closes only when nothing is left to produce and the socket has passed on all it
                // had queued.
                if (target && *left == 0 && target->bytesToWrite() == 0) {
                    target->disconnectFromHost();
                }
            };
            QObject::connect(target, &QTcpSocket::bytesWritten, target, pump);
            pump();
            return;
        }
        case Misbehaviour::Dribble:
        case Misbehaviour::None:
            break;
        }
        reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        reply += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        reply += answer.body;
        if (answer.misbehaviour == Misbehaviour::Dribble) {
            // As a child of the socket the timer is deleted with it, so no tick can reach a dead
            // socket. A reply of 50 bytes at the default 100 ms takes about 5 seconds.
            auto *timer = new QTimer(target);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, target, [target, timer, reply, sent] {
                target->write(reply.mid((*sent)++, 1));
                if (*sent >= reply.size()) {
                    timer->stop();
                    target->disconnectFromHost();
                }
            });
            timer->start(answer.dribbleInterval);
            return;
        }
        target->write(reply);
        if (close) {
            // Queued data is still written before the connection closes, so the reply is not cut
            // short as it would be with abort().
            target->disconnectFromHost();
        }
    };
    if (answer.delay > 0) {
        // The socket is the context object: if it is deleted before the delay ends, the call is
        // dropped.
        QTimer::singleShot(answer.delay, socket, send);
    } else {
        send();
    }
}
