// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "webmanagerrequests.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QTcpSocket;

// One HTTP request and how far its answer has come.
class HttpExchange : public QObject
{
    Q_OBJECT

public:
    // target: the request target as sent; empty for the one of url, encoded.
    HttpExchange(const QByteArray &method, const QUrl &url, const QByteArray &target, bool keepBody, QObject *parent);

    // Goes on to another target of the same origin.
    void redirect(const QUrl &to);

    QByteArray method;
    QUrl url;
    QByteArray target;
    // Where the request went, as the failure's text names it.
    QString address;
    // Whether the body is kept; it is counted against the size limit either way.
    bool keepBody;
    int redirects = 0;
    // The request's deadline.
    QTimer timer;
    // Called once when the answer is complete or the request failed, never when it
    // was abandoned.
    std::function<void(const RequestAnswer &)> ended;
};

// A small HTTP/1.1 client for one host and port in the calling thread: one request at
// a time over a connection that is kept between requests. Much cheaper than the
// network access manager, which runs a thread of its own and reads headers a byte at
// a time.
class KeptConnection : public QObject
{
    Q_OBJECT

public:
    KeptConnection(const QString &host, quint16 port, QObject *parent);

    // Queues the request; it is sent from the event loop, in turn.
    void send(HttpExchange *exchange);
    // Forgets the request without an answer. A connection that carried it midway is
    // closed, so that its late answer cannot be taken for the next one's.
    void abandon(HttpExchange *exchange);

private:
    enum class Phase {
        StatusLine,
        Headers,
        Body,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailer,
        UntilClose,
    };

    void schedule();
    void next();
    void open();
    void write();
    void take();
    void parse();
    bool readLine(QByteArray &line);
    bool headersDone();
    bool append(const QByteArray &data);
    void complete();
    void closed();
    void fail(RequestAnswer::Outcome outcome, const QString &error);
    void end(const RequestAnswer &answer);
    void discard();

    QString host;
    quint16 port;
    QTcpSocket *socket = nullptr;
    QList<QPointer<HttpExchange>> queue;
    QPointer<HttpExchange> current;
    bool scheduled = false;
    // The socket has carried a whole answer before, and the current request was sent
    // again once already after the server had closed it.
    bool reused = false;
    bool retried = false;

    // The answer being read.
    Phase phase = Phase::StatusLine;
    QByteArray buffer;
    qint64 headerSize = 0;
    int status = 0;
    QByteArray reason;
    qint64 contentLength = -1;
    bool chunked = false;
    bool keepAlive = true;
    QByteArray location;
    qint64 left = 0;
    qint64 received = 0;
    bool heard = false;
    QByteArray body;
};
