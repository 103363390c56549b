// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "keptconnection.h"
#include "webmanagerclient.h"

#include <KLocalizedString>

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QTcpSocket>

namespace
{
// Same-origin redirects are followed, as the network access manager did, but not in
// circles.
constexpr int maximumRedirects = 5;

// 300 and 304 are left out, so complete() hands them on as ordinary answers, even with a Location
// header.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The network access manager's texts, translated by Qt's own catalog as before.
QString httpText(const char *text)
{
    // The text is the lookup key: with a spelling that the catalog does not have, it comes back
    // untranslated.
    return QCoreApplication::translate("QHttp", text);
}
}

// An explicit target goes out byte for byte as given, without passing through QUrl's encoding; an
// empty one is derived from url by redirect(). The timer is only set up here: KeptConnection
// neither starts it nor listens to it.
HttpExchange::HttpExchange(const QByteArray &method, const QUrl &url, const QByteArray &target, bool keepBody, QObject *parent)
    : QObject(parent)
    , method(method)
    , keepBody(keepBody)
{
    timer.setSingleShot(true);
    if (target.isEmpty()) {
        redirect(url);
        return;
    }
    this->url = url;
    this->target = target;
    address = url.toDisplayString(QUrl::RemovePath) + QString::fromLatin1(target);
}

// Sets url, target and address together, as write() reads the first two and the failure text the
// third. Checking the origin and counting the redirects is left to complete().
void HttpExchange::redirect(const QUrl &to)
{
    url = to;
    target = to.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/')) {
        target.prepend('/');
    }
    address = to.toString();
}

// Nothing connects yet. A request goes from send() through the queue to next(), which makes it
// current, and write(), which opens a socket if there is none. take() feeds the answer to parse(),
// and complete() or fail() finishes it through end(), which schedules the next one. A current
// exchange blocks the queue until then.
KeptConnection::KeptConnection(const QString &host, quint16 port, QObject *parent)
    : QObject(parent)
    , host(host)
    , port(port)
{
}

// The queue holds guarded pointers and does not own the exchanges: one deleted while it waits is
// skipped by next().
void KeptConnection::send(HttpExchange *exchange)
{
    queue.append(exchange);
    schedule();
}

// Never calls ended and does not delete the exchange. One that still waits leaves the queue
// without touching the connection.
void KeptConnection::abandon(HttpExchange *exchange)
{
    if (current == exchange) {
        discard();
        current = nullptr;
        schedule();
        return;
    }
    queue.removeAll(exchange);
}

void KeptConnection::schedule()
{
    if (scheduled) {
        return;
    }
    // From the event loop, so that no answer ever comes from within the call that
    // asked for it.
    scheduled = true;
    QMetaObject::invokeMethod(this, &KeptConnection::next, Qt::QueuedConnection);
}

// Does nothing while an exchange is current. That is no loss, as end(), abandon() and a followed
// redirect each schedule another turn once current is free.
void KeptConnection::next()
{
    scheduled = false;
    if (current) {
        return;
    }
    // Entries whose exchange was deleted have become null and are passed over.
    while (!queue.isEmpty() && !current) {
        current = queue.takeFirst();
    }
    if (!current) {
        return;
    }
    // Reset for each turn, so every hop of a redirect may be sent again once too.
    retried = false;
    write();
}

void KeptConnection::open()
{
    socket = new QTcpSocket(this);
    // The web manager runs on this computer, where no proxy stands in between.
    socket->setProxy(QNetworkProxy::NoProxy);
    // A failure on a fresh connection is reported, not answered with a resend; complete() sets
    // this once a whole answer has come.
    reused = false;
    connect(socket, &QTcpSocket::connected, this, &KeptConnection::write);
    connect(socket, &QIODevice::readyRead, this, &KeptConnection::take);
    connect(socket, &QAbstractSocket::errorOccurred, this, &KeptConnection::closed);
    connect(socket, &QAbstractSocket::disconnected, this, &KeptConnection::closed);
    socket->connectToHost(host, port);
}

// Called by next(), by closed() for a resend and by the socket's connected signal. Without a
// socket it only opens one and returns; the signal then brings it back here to send the request.
void KeptConnection::write()
{
    if (!current) {
        return;
    }
    // A kept socket may have gone down while idle; it is replaced, not written to.
    if (socket && socket->state() == QAbstractSocket::UnconnectedState) {
        discard();
    }
    if (!socket) {
        open();
        return;
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    phase = Phase::StatusLine;
    buffer.clear();
    headerSize = 0;
    received = 0;
    heard = false;
    // After a redirect this still holds the body of the redirecting answer, which must not end up
    // in the final one.
    body.clear();
    // identity asks for an uncompressed body, since parse() removes only the chunk framing. User
    // information in the URL stays out of the Host header.
    QByteArray request = current->method + ' ' + current->target + " HTTP/1.1\r\nHost: "
        + current->url.authority(QUrl::FullyEncoded | QUrl::RemoveUserInfo).toLatin1() + "\r\nConnection: keep-alive\r\nAccept-Encoding: identity\r\n";
    // No exchange carries a body, and a POST says so explicitly, so that the server does not wait
    // for one.
    if (current->method == "POST") {
        request += "Content-Length: 0\r\n";
    }
    socket->write(request + "\r\n");
}

void KeptConnection::take()
{
    if (!current) {
        // Nothing was asked: whatever this is, the connection cannot be trusted.
        discard();
        return;
    }
    const QByteArray data = socket->readAll();
    // Even one byte of an answer rules out a resend in closed(): the server has evidently received
    // the request.
    heard = heard || !data.isEmpty();
    buffer.append(data);
    parse();
}

// Takes one line off the buffer, without its line end. While no "\n" has come, it leaves the
// buffer as it is and returns false, so that a line split between two reads is found whole later.
bool KeptConnection::readLine(QByteArray &line)
{
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        return false;
    }
    line = buffer.left(end);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    buffer.remove(0, end + 1);
    return true;
}

// Goes as far as the buffered bytes allow and returns when more are needed; phase and left carry
// the position over to the next read. complete() and fail() clear current, which ends the loop, so
// after either of them nothing may use current here.
void KeptConnection::parse()
{
    QByteArray line;
    while (current) {
        switch (phase) {
        case Phase::StatusLine:
        case Phase::Headers: {
            if (!readLine(line)) {
                if (headerSize + buffer.size() > WebManagerClient::maximumAnswerSize) {
                    fail(RequestAnswer::Outcome::TooLarge, {});
                }
                return;
            }
            // The 2 stands for the line end that readLine() took off. The count runs on over
            // interim answers, as only write() resets it.
            headerSize += line.size() + 2;
            if (phase == Phase::StatusLine) {
                // "HTTP/1.1 200 OK"
                bool valid = line.startsWith("HTTP/1.") && line.size() >= 12 && line.at(8) == ' ';
                // In "HTTP/1.1 200 OK" the status is at 9 to 11 and the reason starts at 13. A
                // line that ends after the status has 12 characters and gives an empty reason.
                status = valid ? line.mid(9, 3).toInt(&valid) : 0;
                if (!valid) {
                    fail(RequestAnswer::Outcome::Finished, httpText("Data corrupted"));
                    return;
                }
                reason = line.mid(13).trimmed();
                // HTTP/1.1 keeps the connection unless told otherwise, HTTP/1.0 closes it; a
                // Connection header may change this below.
                keepAlive = !line.startsWith("HTTP/1.0");
                // Reset at each status line, so that headers of an interim 1xx answer do not count
                // for the final one.
                contentLength = -1;
                chunked = false;
                location.clear();
                phase = Phase::Headers;
            } else if (line.isEmpty()) {
                // An interim answer has no body: the real status line follows on the same
                // connection.
                if (status >= 100 && status < 200) {
                    phase = Phase::StatusLine;
                } else if (!headersDone()) {
                    return;
                }
            } else {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length") {
                    bool valid = false;
                    contentLength = value.toLongLong(&valid);
                    if (!valid || contentLength < 0) {
                        fail(RequestAnswer::Outcome::Finished, httpText("Data corrupted"));
                        return;
                    }
                } else if (name == "transfer-encoding") {
                    chunked = value.toLower().contains("chunked");
                } else if (name == "connection") {
                    const QByteArray token = value.toLower();
                    // "close" wins over everything; "keep-alive" matters only for HTTP/1.0, where
                    // the default is false.
                    keepAlive = token.contains("close") ? false : keepAlive || token.contains("keep-alive");
                } else if (name == "location") {
                    location = value;
                }
            }
            break;
        }
        case Phase::Body:
        case Phase::ChunkData: {
            if (buffer.isEmpty()) {
                return;
            }
            // At most the rest of this body or chunk is taken; what follows stays buffered for the
            // next phase.
            const QByteArray data = buffer.left(left);
            buffer.remove(0, data.size());
            left -= data.size();
            if (!append(data)) {
                return;
            }
            if (left == 0 && phase == Phase::Body) {
                complete();
            } else if (left == 0) {
                phase = Phase::ChunkEnd;
            }
            break;
        }
        // "5\r\nhello\r\n0\r\n\r\n" goes from size 5 through the data and the empty line of
        // ChunkEnd back here, where size 0 leads to Trailer, whose empty line completes the
        // answer. Sizes are hexadecimal, and anything after a semicolon is ignored.
        case Phase::ChunkSize: {
            if (!readLine(line)) {
                return;
            }
            bool valid = false;
            const qsizetype extension = line.indexOf(';');
            left = (extension < 0 ? line : line.left(extension)).trimmed().toLongLong(&valid, 16);
            if (!valid || left < 0) {
                fail(RequestAnswer::Outcome::Finished, httpText("Data corrupted"));
                return;
            }
            phase = left == 0 ? Phase::Trailer : Phase::ChunkData;
            break;
        }
        case Phase::ChunkEnd:
        case Phase::Trailer:
            if (!readLine(line)) {
                return;
            }
            if (phase == Phase::ChunkEnd && !line.isEmpty()) {
                fail(RequestAnswer::Outcome::Finished, httpText("Data corrupted"));
                return;
            }
            if (phase == Phase::ChunkEnd) {
                phase = Phase::ChunkSize;
            } else if (line.isEmpty()) {
                complete();
            }
            break;
        case Phase::UntilClose: {
            const QByteArray data = buffer;
            buffer.clear();
            append(data);
            // No byte count can end this phase; closed() does.
            return;
        }
        }
    }
}

// Chooses how the body is delimited. False means that the exchange is already over, completed or
// failed, and parse() must stop.
bool KeptConnection::headersDone()
{
    // A body announced as too large is refused before any of it is read.
    if (contentLength > WebManagerClient::maximumAnswerSize) {
        fail(RequestAnswer::Outcome::TooLarge, {});
        return false;
    }
    // These answers have no body, whatever their headers say.
    if (status == 204 || status == 304) {
        complete();
        return false;
    }
    // Chunks take precedence over a Content-Length sent along with them.
    if (chunked) {
        phase = Phase::ChunkSize;
    } else if (contentLength >= 0) {
        left = contentLength;
        phase = Phase::Body;
        // Must complete here: the Body phase waits for bytes, and none will come.
        if (left == 0) {
            complete();
            return false;
        }
    } else {
        // Neither a length nor chunks: the body ends with the connection.
        phase = Phase::UntilClose;
        keepAlive = false;
    }
    return true;
}

// Counts body bytes without the chunk framing; exactly the maximum still passes. After false the
// exchange has already failed, and current is null.
bool KeptConnection::append(const QByteArray &data)
{
    received += data.size();
    if (received > WebManagerClient::maximumAnswerSize) {
        fail(RequestAnswer::Outcome::TooLarge, {});
        return false;
    }
    if (current->keepBody) {
        body.append(data);
    }
    return true;
}

// Settles the connection first, then either queues the exchange again for a redirect or delivers
// the answer. From closed() it comes without a socket.
void KeptConnection::complete()
{
    // Bytes beyond the answer were never asked for.
    if (socket && keepAlive && buffer.isEmpty()) {
        reused = true;
    } else {
        discard();
    }
    RequestAnswer answer;
    answer.outcome = RequestAnswer::Outcome::Finished;
    answer.failed = status >= 400;
    if (isRedirect(status) && !location.isEmpty()) {
        const QUrl target = current->url.resolved(QUrl::fromEncoded(location));
        const bool sameOrigin = target.scheme() == current->url.scheme() && target.host() == current->url.host() && target.port(80) == current->url.port(80);
        // With a limit of 5, the sixth redirect fails as one too many.
        if (sameOrigin && current->redirects < maximumRedirects) {
            ++current->redirects;
            current->redirect(target);
            // 303 always turns into GET, 301 and 302 only from POST; 307 and 308 keep the method.
            if (status == 303 || (status != 307 && status != 308 && current->method == "POST")) {
                current->method = "GET";
            }
            // Ahead of the waiting requests, so that a redirected one keeps its turn.
            queue.prepend(current);
            current = nullptr;
            schedule();
            return;
        }
        answer.failed = true;
        answer.error = httpText(sameOrigin ? "Too many redirects" : "Insecure redirect");
    } else if (answer.failed) {
        answer.error = i18n("Error transferring %1 - server replied: %2", current->address, QString::fromLatin1(reason));
    }
    if (current->keepBody) {
        answer.body = body;
    }
    end(answer);
}

void KeptConnection::closed()
{
    QTcpSocket *gone = socket;
    if (!gone) {
        return;
    }
    // The last bytes may arrive together with the close and can still complete the answer. If
    // take() discarded this socket, everything is settled.
    if (current && gone->bytesAvailable() > 0) {
        take();
        if (socket != gone) {
            return;
        }
    }
    // Error, text and reused are read before discard(), which drops the socket and clears reused.
    const QAbstractSocket::SocketError error = gone->error();
    const QString errorText = gone->errorString();
    const bool wasReused = reused;
    discard();
    if (!current) {
        return;
    }
    if (phase == Phase::UntilClose) {
        complete();
        return;
    }
    // A kept connection that the server closed just as the request went out: the
    // request is sent once more, over a new one.
    if (wasReused && !heard && !retried) {
        retried = true;
        write();
        return;
    }
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        fail(RequestAnswer::Outcome::Finished, httpText("Connection refused"));
        break;
    case QAbstractSocket::HostNotFoundError:
        fail(RequestAnswer::Outcome::Finished, httpText("Host %1 not found").arg(host));
        break;
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::UnknownSocketError:
        fail(RequestAnswer::Outcome::Finished, httpText("Connection closed"));
        break;
    default:
        fail(RequestAnswer::Outcome::Finished, errorText);
        break;
    }
}

// The connection goes first: the rest of a failed answer could still arrive on it and be taken for
// the next one's. discard() leaves current alone, so end() can still deliver.
void KeptConnection::fail(RequestAnswer::Outcome outcome, const QString &error)
{
    discard();
    RequestAnswer answer;
    answer.outcome = outcome;
    answer.failed = true;
    answer.error = error;
    end(answer);
}

void KeptConnection::end(const RequestAnswer &answer)
{
    const QPointer<HttpExchange> exchange = current;
    // Cleared before the callback, so that ended may itself send or abandon requests without
    // disturbing this connection.
    current = nullptr;
    schedule();
    if (exchange && exchange->ended) {
        exchange->ended(answer);
    }
}

// Leaves current and the queue alone. Signals are cut before abort(), which would otherwise call
// closed() again, and the socket is deleted later because this often runs inside one of its own
// signals.
void KeptConnection::discard()
{
    if (!socket) {
        return;
    }
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    socket = nullptr;
    reused = false;
}
