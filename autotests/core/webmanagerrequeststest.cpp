// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The requests to the web manager and the status poll, without a window.
#include "webmanagerrequests.h"
#include "coretestenvironment.h"
#include "fakewebmanager.h"
#include "observatory.h"
#include "observatorytestaccess.h"
#include "programproxy.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace
{
// Set by initTestCase() in place of the real time-out, so that a hanging request costs one second.
// noAnswerLine spells out "1 s" and has to change with it.
constexpr auto testTimeout = 1000ms;
// In milliseconds, and well past testTimeout: an answer delayed this long can't arrive before the
// request is given up.
constexpr int lateAnswer = 3000;

const QString errorLine = QStringLiteral("INDI: Error communicating with INDI Web Manager: ");
const QString parseLine = QStringLiteral("INDI: JSon error during parsing ");
const QString noAnswerLine = errorLine + QStringLiteral("no answer from the INDI Web Manager within 1 s");

// The Content-Length tells the client where the answer ends, so the connection can stay open for
// another request.
const QByteArray okAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK";

// A web server of raw answers: each request gets the next answer of the script, then
// okAnswer; an empty answer closes the connection instead.
class ScriptedServer : public QObject
{
public:
    // The sockets work through signals, so nothing is accepted or read until the test runs the
    // event loop, as get() does while it waits.
    explicit ScriptedServer(const QByteArrayList &answers)
        : script(answers)
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so they are
            // taken until none is left.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                sockets.append(socket);
                connect(socket, &QIODevice::readyRead, this, [this, socket] {
                    QByteArray &buffer = buffers[socket];
                    buffer += socket->readAll();
                    // A head may arrive in pieces or several may arrive at once: an unfinished one
                    // stays in the buffer for the next readyRead. Only heads are split off, which
                    // is enough for requests without a body.
                    for (qsizetype end = buffer.indexOf("\r\n\r\n"); end >= 0; end = buffer.indexOf("\r\n\r\n")) {
                        heads.append(buffer.left(end));
                        buffer.remove(0, end + 4);
                        // The head is already appended, so size() - 1 is the index of this
                        // request. With a script of one answer, request 1 gets script.at(0) and
                        // request 2 gets okAnswer. The count runs over all connections, not per
                        // connection.
                        const QByteArray answer = heads.size() <= script.size() ? script.at(heads.size() - 1) : okAnswer;
                        socket->write(answer);
                        if (answer.isEmpty() || (heads.size() == 1 && closeFirst)) {
                            // disconnectFromHost() first sends what was written, so the client
                            // gets the whole answer before the close.
                            socket->disconnectFromHost();
                        }
                    }
                });
            }
        });
        // Port 0 lets the system pick a free port; url() reads back which one it was.
        server.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url() const
    {
        // arg() replaces only the lowest-numbered marker, %1, so the %20 survives as an encoded
        // space.
        return QUrl(QStringLiteral("http://127.0.0.1:%1/x?a=b%20c").arg(server.serverPort()));
    }

    void closeAll()
    {
        // Closes from the server's side, for tests that need a kept connection to go away while no
        // request is running.
        for (QTcpSocket *socket : std::as_const(sockets)) {
            if (socket) {
                socket->disconnectFromHost();
            }
        }
    }

    QTcpServer server;
    QByteArrayList script;
    // Has to be set before the first request arrives; it has no effect on later ones.
    bool closeFirst = false;
    // Together with the number of heads this shows reuse: two requests over one connection mean
    // that it was kept.
    int connections = 0;
    QByteArrayList heads;
    // A QPointer turns null when its socket is deleted, which closeAll() relies on.
    QList<QPointer<QTcpSocket>> sockets;
    // One buffer per socket, so that pieces from two connections don't mix.
    QHash<QTcpSocket *, QByteArray> buffers;
};
}

// Tests WebManagerRequests directly, mostly through the get() helper, and then Observatory, whose
// refresh() and startServer() send requests of their own. Most tests talk to the FakeWebManager
// that init() makes anew and enters in Options; those that depend on exact bytes or on when a
// connection closes use a ScriptedServer. Answers come in through the event loop, so a test has to
// wait for them and can't expect a result right after the call.
class WebManagerRequestsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CoreTestEnvironment> environment;
    // Replaced for each test row, so answers set and requests recorded in one row don't reach the
    // next.
    std::unique_ptr<FakeWebManager> fake;

    QUrl url(const char *path)
    {
        return QUrl(fake->baseUrl() + QLatin1StringView(path));
    }

    // The answer of one GET, waited for.
    std::optional<RequestAnswer> get(WebManagerRequests &requests, const QUrl &address, QDeadlineTimer deadline)
    {
        std::optional<RequestAnswer> answer;
        // Declared after answer and so destroyed before it: if the wait below runs out, the
        // context goes first and the callback can't write to a variable that is gone.
        QObject context;
        requests.get(address, deadline, &context, [&answer](const RequestAnswer &got) {
            answer = got;
        });
        // Never from within the call.
        if (answer) {
            // QFAIL can't be used in a function that returns a value; the empty result makes the
            // caller's QVERIFY fail instead.
            qWarning("answered from within get()");
            return {};
        }
        // Far longer than testTimeout, so it runs out only if the callback doesn't come at all,
        // and the test then fails rather than hangs.
        const QDeadlineTimer patience(10000);
        while (!answer && !patience.hasExpired()) {
            QTest::qWait(5);
        }
        return answer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Checks the default before the next line overwrites it; after that no test could see it.
        QCOMPARE(WebManagerClient::requestTimeout, 5000ms);
        WebManagerClient::requestTimeout = testTimeout;
        environment = std::make_unique<CoreTestEnvironment>();
    }

    void init()
    {
        fake = std::make_unique<FakeWebManager>();
        QVERIFY(fake->isListening());
        Options::setManagerHostNameOrIP(QStringLiteral("127.0.0.1"));
        // The port is a new one for each fake, so the options must be set again each time for
        // Observatory to find it.
        Options::setManagerPortNumber(QString::number(fake->port()));
    }

    void cleanup()
    {
        fake.reset();
    }

    void getJSON_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("closeWithoutAnswer");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("failure");
        // The deadline had passed before the request was to go out.
        QTest::addColumn<bool>("expired");

        const QByteArray stopped = R"([{"status":"False","active_profile":""}])";
        QTest::newRow("answer") << 200 << stopped << false << true << QString() << false;
        // Any valid JSON document is accepted here; whether it is the expected array is not for
        // readJsonAnswer() to decide.
        QTest::newRow("object") << 200 << QByteArray(R"({"detail":"x"})") << false << true << QString() << false;
        // The body is valid JSON, but the status alone makes it a communication error, not a parse
        // error.
        QTest::newRow("404") << 404 << QByteArray(R"({"detail":"Not Found"})") << false << false << errorLine << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << false << false << parseLine << false;
        // The transfer itself succeeds, so the failure shows up only when the empty body is
        // parsed.
        QTest::newRow("empty body") << 200 << QByteArray() << false << false << parseLine << false;
        QTest::newRow("closed") << 200 << QByteArray() << true << false << errorLine << false;
        // Not sent, and not worth a line: the request that used up the deadline said so.
        QTest::newRow("deadline passed") << 200 << stopped << false << false << QString() << true;
    }

    void getJSON()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, closeWithoutAnswer);
        QFETCH(bool, succeeded);
        QFETCH(QString, failure);
        QFETCH(bool, expired);

        FakeWebManager::Answer answer;
        answer.status = status;
        answer.body = body;
        answer.closeWithoutAnswer = closeWithoutAnswer;
        fake->setAnswer("GET", WebManagerClient::serverStatusPath, answer);

        WebManagerRequests requests;
        const QUrl address = url(WebManagerClient::serverStatusPath);
        // QDeadlineTimer(0) has expired from the start. With Forever, the limit left is
        // WebManagerClient::requestTimeout.
        const auto got = get(requests, address, expired ? QDeadlineTimer(0) : QDeadlineTimer(QDeadlineTimer::Forever));
        // The callback comes in the expired case too; a caller isn't left waiting for a request
        // that was not sent.
        QVERIFY(got);
        // The fake must have seen a request in each row but the expired one.
        QCOMPARE(fake->requests().isEmpty(), expired);
        QJsonDocument document;
        QString line;
        QCOMPARE(readJsonAnswer(*got, address, document, line), succeeded);
        if (succeeded) {
            QCOMPARE(document, QJsonDocument::fromJson(body));
        }
        QVERIFY2(line.startsWith(failure), qPrintable(line));
        // An empty failure is a prefix of any line, so the check above would let an unexpected
        // message through; this one catches it.
        QCOMPARE(line.isEmpty(), failure.isEmpty());
        QCOMPARE(requests.pending(), 0);
    }

    void answerOnTheWire_data()
    {
        using O = RequestAnswer::Outcome;
        QTest::addColumn<QByteArrayList>("script");
        // The server closes the connection after its first answer.
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("body");
        // The failure, %1 the address; empty for an answer that did not fail.
        QTest::addColumn<QString>("error");
        // Requests and connections once a second GET has been answered too.
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("connections");

        const QString transferError = QStringLiteral("Error transferring %1 - server replied: ");
        // The chunks are 3 bytes "abc" and 2 bytes "de", giving "abcde"; the ";x=y" after the
        // second size is an extension and is ignored. The zero chunk ends the answer, so the
        // connection is reused: 2 requests, 1 connection.
        QTest::newRow("chunked") << QByteArrayList{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\n\r\n"} << false
                                 << int(O::Finished) << QByteArray("abcde") << QString() << 2 << 1;
        // Without a length the close marks the end of the body. That is a success, but the second
        // GET needs a new connection.
        QTest::newRow("until close") << QByteArrayList{"HTTP/1.0 200 OK\r\n\r\nhello"} << true << int(O::Finished) << QByteArray("hello") << QString() << 2
                                     << 2;
        // The server leaves the connection open here; it is the client that must heed "Close" and
        // open a second one.
        QTest::newRow("1xx skipped, header names in any case")
            << QByteArrayList{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\ncontent-LENGTH: 2\r\nCONNECTION: Close\r\n\r\nok"} << false << int(O::Finished)
            << QByteArray("ok") << QString() << 2 << 2;
        // Only 3 of 100 bytes arrive before the close. A length was promised, so this is a
        // failure, unlike in "until close".
        QTest::newRow("cut before its length") << QByteArrayList{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"} << true << int(O::Finished)
                                               << QByteArray() << QStringLiteral("Connection closed") << 2 << 2;
        QTest::newRow("cut within a chunk") << QByteArrayList{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab"} << true << int(O::Finished)
                                            << QByteArray() << QStringLiteral("Connection closed") << 2 << 2;
        // 4194305 is 4 * 1024 * 1024 + 1, one byte over. No body follows, so the answer has to be
        // refused on its header alone.
        QTest::newRow("length over the limit") << QByteArrayList{"HTTP/1.1 200 OK\r\nContent-Length: 4194305\r\n\r\n"} << false << int(O::TooLarge)
                                               << QByteArray() << QString() << 2 << 2;
        // Both answers go out in one write. Were the connection kept, the second GET would be
        // given "stale" instead of "OK".
        QTest::newRow("bytes beyond the answer") << QByteArrayList{okAnswer + "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstale"} << false << int(O::Finished)
                                                 << QByteArray("OK") << QString() << 2 << 2;
        QTest::newRow("not HTTP") << QByteArrayList{"hello\r\n\r\n"} << false << int(O::Finished) << QByteArray() << QStringLiteral("Data corrupted") << 2 << 2;
        // The answer fails by its status but is complete, so its connection is still good for the
        // second GET.
        QTest::newRow("error status") << QByteArrayList{"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\n{}"} << false << int(O::Finished)
                                      << QByteArray() << transferError + QStringLiteral("Internal Server Error") << 2 << 1;
        // Three requests: /x, the redirect to /y, and the second GET, all over the same
        // connection.
        QTest::newRow("redirect followed") << QByteArrayList{"HTTP/1.1 302 Found\r\nLocation: /y\r\nContent-Length: 0\r\n\r\n"} << false << int(O::Finished)
                                           << QByteArray("OK") << QString() << 3 << 1;
        // The same host on another port already counts as elsewhere. The target isn't contacted,
        // and the failure is reported at once.
        QTest::newRow("redirect elsewhere") << QByteArrayList{"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n"} << false
                                            << int(O::Finished) << QByteArray() << QStringLiteral("Insecure redirect") << 2 << 1;
        const QByteArray circle = "HTTP/1.1 301 Moved Permanently\r\nLocation: /x?a=b%20c\r\nContent-Length: 0\r\n\r\n";
        // The first GET uses up all six answers: the request itself and five redirects followed,
        // with the sixth redirect refused. The second GET is request 7 and gets okAnswer.
        QTest::newRow("redirects in a circle") << QByteArrayList(6, circle) << false << int(O::Finished) << QByteArray() << QStringLiteral("Too many redirects")
                                               << 7 << 1;
    }

    // Each way the web manager can frame an answer, or fail to; a connection that
    // ended well is kept for the next request, any other is not.
    void answerOnTheWire()
    {
        QFETCH(QByteArrayList, script);
        QFETCH(bool, closeFirst);
        QFETCH(int, outcome);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(int, asked);
        QFETCH(int, connections);
        ScriptedServer server(script);
        server.closeFirst = closeFirst;
        WebManagerRequests requests;
        QElapsedTimer clock;
        clock.start();
        const auto got = get(requests, server.url(), QDeadlineTimer(QDeadlineTimer::Forever));
        QVERIFY(got);
        // Half the time-out, 500 ms: each outcome has to be recognised from the bytes or the
        // close, not by waiting until the request is given up.
        QCOMPARE_LT(clock.elapsed(), testTimeout.count() / 2);
        QCOMPARE(int(got->outcome), outcome);
        // An answer that is too large counts as failed although its error text is empty, so the
        // outcome has to be looked at as well.
        QCOMPARE(got->failed, !error.isEmpty() || outcome != int(RequestAnswer::Outcome::Finished));
        QCOMPARE(got->error, error.contains(QLatin1String("%1")) ? error.arg(server.url().toString()) : error);
        if (error.isEmpty()) {
            QCOMPARE(got->body, body);
        }
        // Splitting at the line feed leaves the carriage return on each line, hence the '\r' in
        // the expected values.
        const QList<QByteArray> request = server.heads.first().split('\n');
        QCOMPARE(request.value(0), QByteArray("GET /x?a=b%20c HTTP/1.1\r"));
        QCOMPARE(request.value(1), "Host: 127.0.0.1:" + QByteArray::number(server.server.serverPort()) + '\r');

        // Shows what the first answer left behind: the body must be its own, and the connection
        // count tells whether the old connection was used again.
        const auto second = get(requests, server.url(), QDeadlineTimer(QDeadlineTimer::Forever));
        QVERIFY(second);
        QVERIFY(!second->failed);
        QCOMPARE(second->body, QByteArray("OK"));
        QCOMPARE(server.heads.size(), asked);
        QCOMPARE(server.connections, connections);
        QCOMPARE(requests.pending(), 0);
    }

    // The text that the user reads after "INDI: Error communicating with INDI Web
    // Manager: " when nothing listens, as before.
    void refusedConnection()
    {
        quint16 port = 0;
        {
            // Listening once yields a port number that was free; the end of the scope closes the
            // server, so nothing listens there when the request goes out.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            port = closed.serverPort();
        }
        WebManagerRequests requests;
        const auto got = get(requests, QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)), QDeadlineTimer(QDeadlineTimer::Forever));
        QVERIFY(got);
        // Finished means that the request ran to its end, not that it succeeded; failed and error
        // tell the rest.
        QCOMPARE(int(got->outcome), int(RequestAnswer::Outcome::Finished));
        QVERIFY(got->failed);
        QCOMPARE(got->error, QStringLiteral("Connection refused"));
    }

    void keptConnectionClosed_data()
    {
        QTest::addColumn<QByteArrayList>("script");
        QTest::addColumn<bool>("closeBetween");
        QTest::addColumn<int>("asked");
        QTest::newRow("while idle") << QByteArrayList{okAnswer} << true << 2;
        // The request is sent once more, over a new connection.
        QTest::newRow("as the request came") << QByteArrayList{okAnswer, QByteArray()} << false << 3;
    }

    // The server closes the kept connection between two ticks: the next GET
    // reconnects and succeeds.
    void keptConnectionClosed()
    {
        QFETCH(QByteArrayList, script);
        QFETCH(bool, closeBetween);
        QFETCH(int, asked);
        ScriptedServer server(script);
        WebManagerRequests requests;
        // Opens the connection that is to be closed; okAnswer leaves it open.
        QVERIFY(get(requests, server.url(), QDeadlineTimer(QDeadlineTimer::Forever)));
        if (closeBetween) {
            server.closeAll();
            // Gives the close time to reach the client, so that the next GET starts with the
            // connection already gone.
            QTest::qWait(50);
        }
        const auto got = get(requests, server.url(), QDeadlineTimer(QDeadlineTimer::Forever));
        QVERIFY(got);
        QVERIFY2(!got->failed, qPrintable(got->error));
        QCOMPARE(got->body, QByteArray("OK"));
        QCOMPARE(server.heads.size(), asked);
        // The first connection and its replacement, in both rows.
        QCOMPARE(server.connections, 2);
    }

    // Two ticks of three GETs and a command, all over one connection.
    void connectionKeptForEveryRequest()
    {
        fake->setKeepAlive(true);
        fake->serveRunning("Simulators", {});
        Observatory core;
        QSignalSpy ticks(&core, &Observatory::refreshed);
        for (int tick = 1; tick <= 2; ++tick) {
            core.refresh();
            // Each tick has to end before the next refresh(), or the two would not be separate
            // ticks.
            QTRY_COMPARE(ticks.size(), tick);
        }
        core.startServer(QStringLiteral("Simulators"));
        QVERIFY(ObservatoryTestAccess::settle(core));
        // Two ticks of three GETs make 6; the start command adds a POST but no GET.
        QCOMPARE(fake->paths("GET").size(), 6);
        QCOMPARE(fake->paths("POST"), QList<QByteArray>{"/api/server/start/Simulators"});
        QCOMPARE(fake->connectionCount(), 1);
    }

    // A request dropped while its answer is still to come: the late answer never
    // becomes the next request's.
    void droppedRequestLeavesNoAnswerBehind()
    {
        fake->setKeepAlive(true);
        FakeWebManager::Answer stale;
        stale.body = "stale";
        // Shorter than the delay of the fresh answer, so on a shared connection "stale" would
        // arrive while the second request waits, and be taken for its answer.
        stale.delay = 300;
        fake->setAnswer("GET", "/stale", stale);
        FakeWebManager::Answer fresh;
        fresh.body = "fresh";
        fresh.delay = 400;
        fake->setAnswer("GET", "/fresh", fresh);
        WebManagerRequests requests;
        QObject dropped;
        requests.get(url("/stale"), QDeadlineTimer(QDeadlineTimer::Forever), &dropped, [](const RequestAnswer &) {
            // QFAIL marks the test as failed but returns from the lambda only; the test itself
            // runs on.
            QFAIL("a dropped request was answered");
        });
        // The request must have reached the fake before it is dropped; otherwise no late answer
        // would be on its way.
        QVERIFY(fake->waitForRequests(1));
        requests.drop(&dropped);
        const auto got = get(requests, url("/fresh"), QDeadlineTimer(QDeadlineTimer::Forever));
        QVERIFY(got);
        QCOMPARE(got->body, QByteArray("fresh"));
        // The dropped request still has an answer due on its connection, so the next one opens
        // another.
        QCOMPARE(fake->connectionCount(), 2);
    }

    // The web manager is on this computer, by default under its host name, which Qt
    // would send through a program-wide proxy: it is passed by.
    void proxyIsPassedBy()
    {
        const QString hostName = ProgramProxy::loopbackHostName();
        if (hostName.isEmpty()) {
            QSKIP("this computer's name does not lead to 127.0.0.1 alone");
        }
        const ProgramProxy proxy(QNetworkProxy::HttpProxy);
        QVERIFY(proxy.listening());
        FakeWebManager::Answer answer;
        answer.body = R"({"status": "False", "active_profile": ""})";
        fake->setAnswer("GET", WebManagerClient::serverStatusPath, answer);
        WebManagerRequests requests;
        QUrl address = url(WebManagerClient::serverStatusPath);
        // Only the host changes; the port is still that of the fake, which the name has to lead
        // to.
        address.setHost(hostName);
        const auto got = get(requests, address, QDeadlineTimer(2s));
        QVERIFY(got);
        // The request reached the fake, so the untouched proxy below means a direct connection and
        // not a request that was never sent.
        QCOMPARE(fake->requests().size(), 1);
        QVERIFY(!proxy.asked());
    }

    void getTimesOut()
    {
        FakeWebManager::Answer late;
        late.body = "[]";
        late.delay = lateAnswer;
        fake->setAnswer("GET", WebManagerClient::profilesPath, late);

        WebManagerRequests requests;
        QElapsedTimer clock;
        clock.start();
        // The caller sets no deadline of its own, so what ends this request is the time-out of
        // WebManagerRequests.
        const auto got = get(requests, url(WebManagerClient::profilesPath), QDeadlineTimer(QDeadlineTimer::Forever));
        QVERIFY(got);
        // Given up before the answer was due, which shows that the result isn't the late answer.
        QCOMPARE_LT(clock.elapsed(), lateAnswer);
        QJsonDocument document;
        QString line;
        // A time-out is delivered as a RequestAnswer like any other result; readJsonAnswer() turns
        // it into the line for the log.
        QVERIFY(!readJsonAnswer(*got, url(WebManagerClient::profilesPath), document, line));
        QCOMPARE(line, noAnswerLine);
    }

    // A request dropped, or whose context went, never calls back, not even once its
    // answer has come.
    void droppedRequestStaysSilent()
    {
        FakeWebManager::Answer slow;
        slow.body = "[]";
        slow.delay = 200;
        fake->setAnswer("GET", WebManagerClient::profilesPath, slow);
        WebManagerRequests requests;
        int answers = 0;
        QObject dropped;
        requests.get(url(WebManagerClient::profilesPath), QDeadlineTimer(QDeadlineTimer::Forever), &dropped, [&answers](const RequestAnswer &) {
            ++answers;
        });
        // The second way to give up a request: its context is deleted, with no call to drop().
        auto gone = std::make_unique<QObject>();
        requests.get(url(WebManagerClient::profilesPath), QDeadlineTimer(QDeadlineTimer::Forever), gone.get(), [&answers](const RequestAnswer &) {
            ++answers;
        });
        requests.drop(&dropped);
        gone.reset();
        // Requests that no longer have a receiver must leave the count as well.
        QTRY_COMPARE(requests.pending(), 0);
        // Twice the delay of the answers, so both would have come in by now.
        QTest::qWait(400);
        QCOMPARE(answers, 0);
    }

    void isWebManagerOnline_data()
    {
        QTest::addColumn<bool>("localAnswers");
        QTest::addColumn<bool>("configuredAnswers");
        QTest::newRow("neither") << false << false;
        QTest::newRow("fixed address") << true << false;
        QTest::newRow("configured address") << false << true;
        QTest::newRow("both") << true << true;
    }

    void isWebManagerOnline()
    {
        QFETCH(bool, localAnswers);
        QFETCH(bool, configuredAnswers);
        // The fixed address is played by a second fake under its own path.
        FakeWebManager local;
        const QString savedLocal = ExternalPrograms::localWebManagerStatus;
        ExternalPrograms::localWebManagerStatus = local.baseUrl() + QLatin1StringView(WebManagerClient::serverStatusPath);
        // The address is shared by the whole program and a failing QCOMPARE returns early, so the
        // guard puts it back on each way out.
        const auto restore = qScopeGuard([&] {
            ExternalPrograms::localWebManagerStatus = savedLocal;
        });
        if (localAnswers) {
            // One fake reports a stopped server and the other a running one, so the rows also show
            // that either report counts as online.
            local.serveStopped();
        }
        if (configuredAnswers) {
            fake->serveRunning("Simulators", {});
        }

        Observatory core;
        std::optional<bool> online;
        core.checkWebManagerOnline([&online](bool answer) {
            online = answer;
        });
        // The result is delivered later, through the callback; until then the optional is empty.
        QTRY_VERIFY(online.has_value());
        QCOMPARE(*online, localAnswers || configuredAnswers);
        // Both are always asked; whether the server runs plays no part.
        QCOMPARE(local.paths("GET"), QList<QByteArray>{WebManagerClient::serverStatusPath});
        QCOMPARE(fake->paths("GET"), QList<QByteArray>{WebManagerClient::serverStatusPath});
    }

    // One state for one tick, emitted only when something changed, with the ports of
    // the profiles and the drivers of the running server.
    void tickEmitsChangesOnly()
    {
        fake->serveRunning("Simulators", {FakeWebManager::driver("CCD Simulator", "indi_simulator_ccd")});
        Observatory core;
        // Both spies have to exist before refresh(). ticks counts finished polls and changes
        // counts those that altered the state, so the two can be compared.
        QSignalSpy changes(&core, &Observatory::stateChanged);
        QSignalSpy ticks(&core, &Observatory::refreshed);
        core.refresh();
        QTRY_COMPARE(ticks.size(), 1);
        // The first poll is a change in itself, from the default state to a polled one.
        QCOMPARE(changes.size(), 1);
        const ObservatoryState state = core.state();
        QVERIFY(state.polled);
        QVERIFY(state.serverRunning);
        QCOMPARE(state.activeProfile, QStringLiteral("Simulators"));
        QCOMPARE(state.profiles, QStringList{QStringLiteral("Simulators")});
        QCOMPARE(state.portOf(QStringLiteral("Simulators")), QStringLiteral("7624"));
        QCOMPARE(state.drivers, QStringList{QStringLiteral("CCD Simulator")});

        core.refresh();
        QTRY_COMPARE(ticks.size(), 2);
        // The answers were the same, so the tick is reported but no change is.
        QCOMPARE(changes.size(), 1);

        fake->serveStopped();
        core.refresh();
        QTRY_COMPARE(ticks.size(), 3);
        QCOMPARE(changes.size(), 2);
        QVERIFY(!core.state().serverRunning);
        // The drivers go together with the server; none may stay listed from the earlier tick.
        QVERIFY(core.state().drivers.isEmpty());
    }

    // Every request of a tick hangs: the tick ends by its one shared deadline, not one
    // time-out per request, and the event loop runs meanwhile.
    void tickWithEveryRequestHanging()
    {
        fake->serveRunning("Simulators", {});
        fake->misbehave(FakeWebManager::Misbehaviour::NeverFinish);
        Observatory core;
        // webManagerStarted() returns a reference, so this assignment sets the value inside core;
        // it is put back at the end of the test.
        ObservatoryTestAccess::webManagerStarted(core) = true;
        QSignalSpy ticks(&core, &Observatory::refreshed);
        QSignalSpy lines(&core, &Observatory::logEntry);
        int timerTicks = 0;
        QTimer beat;
        connect(&beat, &QTimer::timeout, this, [&timerTicks]() {
            ++timerTicks;
        });
        // About 20 beats fit into the one-second deadline. The test asks for 10, which leaves room
        // for a busy machine but would catch a blocked event loop.
        beat.start(50);
        QElapsedTimer clock;
        clock.start();
        core.refresh();
        // refresh() has to return while its requests are still open.
        QCOMPARE(ticks.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(ticks.size(), 1, 5000);
        const qint64 took = clock.elapsed();
        qInfo("the tick ended after %lld ms", took);
        // With a time-out of 1000 ms the tick must take from 950 to 1300 ms. A second time-out in
        // a row would bring it to about 2000.
        QCOMPARE_GE(took, testTimeout.count() - 50);
        QCOMPARE_LE(took, qint64(testTimeout.count() * 1.3));
        QCOMPARE_GE(timerTicks, 10);
        // One line for the request that used up the deadline.
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().first().toString(), noAnswerLine);
        QVERIFY(!core.state().serverRunning);
        ObservatoryTestAccess::webManagerStarted(core) = false;
    }

    // Offline while a tick waits: its late answers change nothing.
    void offlineDropsTheTick()
    {
        FakeWebManager::Answer late;
        late.body = R"([{"status":"True","active_profile":"Simulators"}])";
        late.delay = 300;
        fake->serveRunning("Simulators", {});
        // Has to follow serveRunning(), so that the delayed answer is the one in force for the
        // status path.
        fake->setAnswer("GET", WebManagerClient::serverStatusPath, late);
        Observatory core;
        QSignalSpy ticks(&core, &Observatory::refreshed);
        core.refresh();
        // Makes sure that a tick is really under way when the manager goes offline.
        QVERIFY(core.refreshing());
        core.setManagerOffline();
        QVERIFY(!core.refreshing());
        // Twice the delay of the status answer, so it would have arrived and shown by now.
        QTest::qWait(600);
        QCOMPARE(ticks.size(), 0);
        // The late answer names a running server; had it been used, serverRunning and
        // activeProfile would differ from the default state.
        QCOMPARE(core.state(), ObservatoryState());
    }
    // A name that is not valid UTF-16 would go out as another name: it is refused.
    void profileNameWithLoneSurrogateIsRefused()
    {
        fake->serveStopped();
        Observatory core;
        QSignalSpy lines(&core, &Observatory::logEntry);
        // 0xD800 is the first half of a surrogate pair; with no second half after it, it has no
        // valid UTF-8 form.
        core.startServer(QStringLiteral("Rig") + QChar(0xD800));
        QVERIFY(ObservatoryTestAccess::settle(core));
        // The refusal comes before anything is sent, and the one log line below is how the user
        // learns of it.
        QVERIFY(fake->paths("POST").isEmpty());
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().first().toString(), QStringLiteral("INDI: A profile name that is not valid text was not sent to the INDI Web Manager"));
    }
};

QTEST_GUILESS_MAIN(WebManagerRequestsTest)
#include "webmanagerrequeststest.moc"
