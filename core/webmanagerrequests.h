// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class KeptConnection;
class QJsonDocument;
class QUrl;

// How one request to the web manager ended.
struct RequestAnswer
{
    enum class Outcome {
        Finished,
        TimedOut,
        TooLarge,
        // Given up without a word: the deadline had passed before the request went out,
        // and the request that used it up has said so.
        Dropped,
    };
    Outcome outcome = Outcome::Dropped;
    bool failed = true;
    // The network layer's description of the failure.
    QString error;
    QByteArray body;
};

// The requests to the web manager's HTTP interface, none of which waits: each answer
// comes back through a callback from the event loop. GETs and POSTs go one at a time
// over one connection per host and port, kept between them.
class WebManagerRequests : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const RequestAnswer &)>;

    explicit WebManagerRequests(QObject *parent = nullptr);

    // A GET that ends by the earlier of the request time-out and deadline. done is
    // called unless context is gone or the request was dropped.
    void get(const QUrl &url, QDeadlineTimer deadline, QObject *context, Done done);
    void post(const QUrl &url, QObject *context, Done done);
    // A POST to base's host whose request target is sent exactly as given, for targets
    // that QUrl would change.
    void postRaw(const QUrl &base, const QByteArray &target, QObject *context, Done done);
    // A command: POSTs the request target base's path + command, raw where QUrl would
    // change it. done gets the log line of a failure, or an empty one.
    void postCommand(const QUrl &base, const QByteArray &command, QObject *context, const std::function<void(const QString &failure)> &done);
    // Drops every request made for context, without calling back.
    void drop(QObject *context);
    // Requests under way.
    int pending() const;

private:
    struct UnderWay
    {
        QPointer<QObject> request;
        QPointer<QObject> context;
    };
    void send(const QByteArray &method, const QUrl &url, const QByteArray &target, QDeadlineTimer deadline, bool keepBody, QObject *context, Done done);
    void finish(QObject *request);

    QHash<QString, KeptConnection *> connections;
    QList<UnderWay> underWay;
};

// "INDI: Error communicating with INDI Web Manager: " and the error.
QString communicationErrorText(const QString &error);
// The error for a request that got no answer within the time-out.
QString noAnswerText();
QString tooLargeText(const QString &address);
// The log line of a failed command; empty when it did not fail, or was dropped.
QString commandFailureText(const RequestAnswer &answer, const QString &address);
// Reads a GET's answer as JSON: true with document set, or false with the log line
// of the failure in failure (empty for a dropped request).
bool readJsonAnswer(const RequestAnswer &answer, const QUrl &url, QJsonDocument &document, QString &failure);
