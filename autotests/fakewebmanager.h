// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 that plays the INDI Web Manager. Each method
// and path gets a scripted answer; an unknown path is answered 404 and a known path
// asked with another method 405, as the real one does. Every request is recorded with
// its path exactly as it was sent.
class FakeWebManager : public QObject
{
    Q_OBJECT

public:
    // Ways of a broken or hostile web manager to answer.
    enum class Misbehaviour {
        None,
        // The whole answer, one byte every dribbleInterval milliseconds.
        Dribble,
        // The header and the body, but a Content-Length that promises more; the
        // connection stays open.
        NeverFinish,
        // floodSize bytes of body until the connection closes; when announceSize,
        // only a header that announces them, the connection left open.
        Flood,
        // Half a header line; the connection stays open.
        HalfHeader,
        // The connection is reset.
        Reset,
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        // Milliseconds to wait before answering.
        int delay = 0;
        // Close the connection instead of answering (after the delay).
        bool closeWithoutAnswer = false;
        Misbehaviour misbehaviour = Misbehaviour::None;
        int dribbleInterval = 100;
        qint64 floodSize = 0;
        bool announceSize = false;
    };

    struct Request
    {
        QByteArray method;
        // The request target as sent on the wire, still percent-encoded.
        QByteArray path;
        QByteArray body;
    };

    // Starts listening on a free port of 127.0.0.1.
    explicit FakeWebManager(QObject *parent = nullptr);

    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    void setAnswer(const QByteArray &method, const QByteArray &path, const Answer &answer);
    void setAnswer(const QByteArray &method, const QByteArray &path, int status, const QByteArray &body);
    void removeAnswer(const QByteArray &method, const QByteArray &path);
    // Every path answered with this misbehaviour from now on.
    void misbehave(Misbehaviour misbehaviour);

    // Keep connections open after an answer, as a real HTTP/1.1 server does.
    void setKeepAlive(bool keep);
    // How many connections were accepted.
    int connectionCount() const;

    // The answers of a web manager whose INDI server is stopped, or runs the given
    // profile with the given drivers (JSON objects, compact). Both know one
    // profile "Simulators" on port 7624 and accept the start and stop commands.
    void serveStopped();
    void serveRunning(const QByteArray &profile, const QList<QByteArray> &drivers);
    static QByteArray driver(const QByteArray &label, const QByteArray &name);

    QList<Request> requests() const;
    // The paths of the recorded requests of one method, in order.
    QList<QByteArray> paths(const QByteArray &method) const;
    void clearRequests();
    // Waits, running the event loop, until at least count requests were recorded.
    bool waitForRequests(int count, int timeout = 5000);

private:
    void readRequest(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request);

    QTcpServer server;
    bool keepAlive = false;
    int connections = 0;
    QHash<QPair<QByteArray, QByteArray>, Answer> answers;
    QList<Request> received;
};
