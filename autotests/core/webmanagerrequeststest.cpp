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
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace
{
constexpr auto testTimeout = 1000ms;
constexpr int lateAnswer = 3000;

const QString errorLine = QStringLiteral("INDI: Error communicating with INDI Web Manager: ");
const QString parseLine = QStringLiteral("INDI: JSon error during parsing ");
const QString noAnswerLine = errorLine + QStringLiteral("no answer from the INDI Web Manager within 1 s");
}

class WebManagerRequestsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CoreTestEnvironment> environment;
    std::unique_ptr<FakeWebManager> fake;

    QUrl url(const char *path)
    {
        return QUrl(fake->baseUrl() + QLatin1StringView(path));
    }

    // The answer of one GET, waited for.
    std::optional<RequestAnswer> get(WebManagerRequests &requests, const QUrl &address, QDeadlineTimer deadline)
    {
        std::optional<RequestAnswer> answer;
        QObject context;
        requests.get(address, deadline, &context, [&answer](const RequestAnswer &got) {
            answer = got;
        });
        // Never from within the call.
        if (answer) {
            qWarning("answered from within get()");
            return {};
        }
        const QDeadlineTimer patience(10000);
        while (!answer && !patience.hasExpired()) {
            QTest::qWait(5);
        }
        return answer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(WebManagerClient::requestTimeout, 5000ms);
        WebManagerClient::requestTimeout = testTimeout;
        environment = std::make_unique<CoreTestEnvironment>();
    }

    void init()
    {
        fake = std::make_unique<FakeWebManager>();
        QVERIFY(fake->isListening());
        Options::setManagerHostNameOrIP(QStringLiteral("127.0.0.1"));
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
        QTest::newRow("object") << 200 << QByteArray(R"({"detail":"x"})") << false << true << QString() << false;
        QTest::newRow("404") << 404 << QByteArray(R"({"detail":"Not Found"})") << false << false << errorLine << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << false << false << parseLine << false;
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
        const auto got = get(requests, address, expired ? QDeadlineTimer(0) : QDeadlineTimer(QDeadlineTimer::Forever));
        QVERIFY(got);
        QCOMPARE(fake->requests().isEmpty(), expired);
        QJsonDocument document;
        QString line;
        QCOMPARE(readJsonAnswer(*got, address, document, line), succeeded);
        if (succeeded) {
            QCOMPARE(document, QJsonDocument::fromJson(body));
        }
        QVERIFY2(line.startsWith(failure), qPrintable(line));
        QCOMPARE(line.isEmpty(), failure.isEmpty());
        QCOMPARE(requests.pending(), 0);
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
        address.setHost(hostName);
        const auto got = get(requests, address, QDeadlineTimer(2s));
        QVERIFY(got);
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
        const auto got = get(requests, url(WebManagerClient::profilesPath), QDeadlineTimer(QDeadlineTimer::Forever));
        QVERIFY(got);
        QCOMPARE_LT(clock.elapsed(), lateAnswer);
        QJsonDocument document;
        QString line;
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
        auto gone = std::make_unique<QObject>();
        requests.get(url(WebManagerClient::profilesPath), QDeadlineTimer(QDeadlineTimer::Forever), gone.get(), [&answers](const RequestAnswer &) {
            ++answers;
        });
        requests.drop(&dropped);
        gone.reset();
        QTRY_COMPARE(requests.pending(), 0);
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
        const auto restore = qScopeGuard([&] {
            ExternalPrograms::localWebManagerStatus = savedLocal;
        });
        if (localAnswers) {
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
        QSignalSpy changes(&core, &Observatory::stateChanged);
        QSignalSpy ticks(&core, &Observatory::refreshed);
        core.refresh();
        QTRY_COMPARE(ticks.size(), 1);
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
        QCOMPARE(changes.size(), 1);

        fake->serveStopped();
        core.refresh();
        QTRY_COMPARE(ticks.size(), 3);
        QCOMPARE(changes.size(), 2);
        QVERIFY(!core.state().serverRunning);
        QVERIFY(core.state().drivers.isEmpty());
    }

    // Every request of a tick hangs: the tick ends by its one shared deadline, not one
    // time-out per request, and the event loop runs meanwhile.
    void tickWithEveryRequestHanging()
    {
        fake->serveRunning("Simulators", {});
        fake->misbehave(FakeWebManager::Misbehaviour::NeverFinish);
        Observatory core;
        ObservatoryTestAccess::webManagerStarted(core) = true;
        QSignalSpy ticks(&core, &Observatory::refreshed);
        QSignalSpy lines(&core, &Observatory::logEntry);
        int timerTicks = 0;
        QTimer beat;
        connect(&beat, &QTimer::timeout, this, [&timerTicks]() {
            ++timerTicks;
        });
        beat.start(50);
        QElapsedTimer clock;
        clock.start();
        core.refresh();
        QCOMPARE(ticks.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(ticks.size(), 1, 5000);
        const qint64 took = clock.elapsed();
        qInfo("the tick ended after %lld ms", took);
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
        fake->setAnswer("GET", WebManagerClient::serverStatusPath, late);
        Observatory core;
        QSignalSpy ticks(&core, &Observatory::refreshed);
        core.refresh();
        QVERIFY(core.refreshing());
        core.setManagerOffline();
        QVERIFY(!core.refreshing());
        QTest::qWait(600);
        QCOMPARE(ticks.size(), 0);
        QCOMPARE(core.state(), ObservatoryState());
    }
    // A name that is not valid UTF-16 would go out as another name: it is refused.
    void profileNameWithLoneSurrogateIsRefused()
    {
        fake->serveStopped();
        Observatory core;
        QSignalSpy lines(&core, &Observatory::logEntry);
        core.startServer(QStringLiteral("Rig") + QChar(0xD800));
        QVERIFY(ObservatoryTestAccess::settle(core));
        QVERIFY(fake->paths("POST").isEmpty());
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().first().toString(), QStringLiteral("INDI: A profile name that is not valid text was not sent to the INDI Web Manager"));
    }
};

QTEST_GUILESS_MAIN(WebManagerRequestsTest)
#include "webmanagerrequeststest.moc"
