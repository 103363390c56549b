// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "webmanagerrequests.h"
#include "keptconnection.h"
#include "webmanagerclient.h"

#include <KLocalizedString>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace
{
// The milliseconds left, as a timer interval. remainingTime() is -1 for a deadline that never
// ends, and the lower bound keeps that from reaching the timer.
qint64 remaining(QDeadlineTimer deadline)
{
    return std::max<qint64>(0, deadline.remainingTime());
}
}

WebManagerRequests::WebManagerRequests(QObject *parent)
    : QObject(parent)
{
}

int WebManagerRequests::pending() const
{
    // An entry whose request object was destroyed stays listed until the next finish(), so it must
    // not be counted.
    return int(std::count_if(underWay.cbegin(), underWay.cend(), [](const UnderWay &entry) {
        return !entry.request.isNull();
    }));
}

void WebManagerRequests::get(const QUrl &url, QDeadlineTimer deadline, QObject *context, Done done)
{
    // The caller's deadline can only shorten the time: one shared by several requests leaves each
    // later one what is left of it.
    deadline = std::min(deadline, QDeadlineTimer(WebManagerClient::requestTimeout));
    if (deadline.hasExpired()) {
        // Answered from the event loop like every other request, never from within.
        QTimer::singleShot(0, context, [done]() {
            // A default answer has the outcome Dropped, for which readJsonAnswer() gives no
            // failure text.
            done(RequestAnswer());
        });
        return;
    }
    // Only a GET keeps the body; the POSTs pass false, since their callers judge by the outcome
    // and the error alone.
    send("GET", url, {}, deadline, true, context, std::move(done));
}

void WebManagerRequests::post(const QUrl &url, QObject *context, Done done)
{
    send("POST", url, {}, QDeadlineTimer(WebManagerClient::requestTimeout), false, context, std::move(done));
}

void WebManagerRequests::send(
    const QByteArray &method, const QUrl &url, const QByteArray &target, QDeadlineTimer deadline, bool keepBody, QObject *context, Done done)
{
    const QString key = url.host() + QLatin1Char(':') + QString::number(url.port(80));
    // A reference into the hash: a new key is inserted with a null pointer, and the assignment
    // below stores the connection in place.
    KeptConnection *&connection = connections[key];
    if (!connection) {
        connection = new KeptConnection(url.host(), quint16(url.port(80)), this);
    }
    // The connection becomes the exchange's parent, and drop() relies on that to find it again.
    auto *exchange = new HttpExchange(method, url, target, keepBody, connection);
    underWay.append({exchange, context});
    const auto conclude = [this, exchange, context = QPointer<QObject>(context), done = std::move(done)](const RequestAnswer &answer) {
        // False when drop() has taken the request off the list, or when it has already ended once.
        // So done runs at most once, even if an answer and the time-out both arrive.
        const bool wanted = std::any_of(underWay.cbegin(), underWay.cend(), [exchange](const UnderWay &entry) {
            return entry.request == exchange;
        });
        // Before done is called, because done may well send the next request, as readStatus()
        // does, and should find this one gone from the list.
        finish(exchange);
        exchange->timer.stop();
        // Not deleted at once: this function may be running from the exchange's own ended callback
        // or its timer's signal.
        exchange->deleteLater();
        if (wanted && context) {
            done(answer);
        }
    };
    exchange->ended = conclude;
    connect(&exchange->timer, &QTimer::timeout, exchange, [connection, exchange, conclude]() {
        connection->abandon(exchange);
        RequestAnswer answer;
        answer.outcome = RequestAnswer::Outcome::TimedOut;
        conclude(answer);
    });
    // Started before the exchange is handed over, so that any wait for earlier requests on the
    // same connection counts towards its time.
    exchange->timer.start(remaining(deadline));
    connection->send(exchange);
}

void WebManagerRequests::postRaw(const QUrl &base, const QByteArray &target, QObject *context, Done done)
{
    send("POST", base, target, QDeadlineTimer(WebManagerClient::requestTimeout), false, context, std::move(done));
}

void WebManagerRequests::postCommand(const QUrl &base, const QByteArray &command, QObject *context, const std::function<void(const QString &failure)> &done)
{
    const QByteArray target = base.path(QUrl::FullyEncoded).toLatin1() + command;
    if (WebManagerClient::holdsEncodedDotSegment(target)) {
        // Put together as text for the failure message, since a QUrl would not keep the target as
        // it is sent.
        const QString address = base.toDisplayString(QUrl::RemovePath) + QString::fromLatin1(target);
        postRaw(base, target, context, [done, address](const RequestAnswer &answer) {
            done(commandFailureText(answer, address));
        });
        return;
    }
    QUrl url = base;
    // The target is already percent-encoded. The default mode would take its "%" literally and
    // encode it again, turning "a%20b" into "a%2520b".
    url.setPath(QString::fromLatin1(target), QUrl::StrictMode);
    post(url, context, [done, url](const RequestAnswer &answer) {
        done(commandFailureText(answer, url.toDisplayString()));
    });
}

void WebManagerRequests::drop(QObject *context)
{
    // A copy, because finish() removes entries from underWay during the loop.
    const QList<UnderWay> entries = underWay;
    for (const UnderWay &entry : entries) {
        if (entry.context != context || !entry.request) {
            continue;
        }
        QObject *request = entry.request;
        // Off the list before abandon(), so that an ending reported from then on finds the request
        // unwanted and does not call back.
        finish(request);
        if (auto *exchange = qobject_cast<HttpExchange *>(request)) {
            static_cast<KeptConnection *>(exchange->parent())->abandon(exchange);
            exchange->deleteLater();
        }
    }
}

void WebManagerRequests::finish(QObject *request)
{
    // Entries whose request was destroyed go too, which keeps the list from filling up with dead
    // ones.
    underWay.removeIf([request](const UnderWay &entry) {
        return entry.request == request || entry.request.isNull();
    });
}

QString communicationErrorText(const QString &error)
{
    return i18n("INDI: Error communicating with INDI Web Manager: ") + error;
}

QString noAnswerText()
{
    // The cast drops fractions: 2500 ms would read as 2 s.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(WebManagerClient::requestTimeout);
    return i18n("no answer from the INDI Web Manager within %1 s", qlonglong(seconds.count()));
}

QString tooLargeText(const QString &address)
{
    return i18n("INDI: The answer from %1 is larger than %2 MiB and was dropped", address, qlonglong(WebManagerClient::maximumAnswerSize / (1024 * 1024)));
}

QString commandFailureText(const RequestAnswer &answer, const QString &address)
{
    switch (answer.outcome) {
    case RequestAnswer::Outcome::Finished:
        return answer.failed ? communicationErrorText(answer.error) : QString();
    case RequestAnswer::Outcome::TimedOut:
        return i18n("Timeout while waiting for response from INDI Server");
    case RequestAnswer::Outcome::TooLarge:
        return tooLargeText(address);
    case RequestAnswer::Outcome::Dropped:
        break;
    }
    return {};
}

bool readJsonAnswer(const RequestAnswer &answer, const QUrl &url, QJsonDocument &document, QString &failure)
{
    // Cleared first, so that a dropped request leaves no text from an earlier use of the string.
    failure.clear();
    switch (answer.outcome) {
    case RequestAnswer::Outcome::Dropped:
        return false;
    case RequestAnswer::Outcome::TimedOut:
        failure = communicationErrorText(noAnswerText());
        return false;
    case RequestAnswer::Outcome::TooLarge:
        failure = tooLargeText(url.toDisplayString());
        return false;
    case RequestAnswer::Outcome::Finished:
        break;
    }
    // Finished means only that the exchange came to its own end; it may still have failed, and
    // then the body is not parsed.
    if (answer.failed) {
        failure = communicationErrorText(answer.error);
        return false;
    }
    QJsonParseError parseError;
    document = QJsonDocument::fromJson(answer.body, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        return true;
    }
    failure = i18n("INDI: JSon error during parsing %1 in the answer from %2", parseError.errorString(), url.toDisplayString());
    return false;
}
