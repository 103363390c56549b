// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The core follows the drivers of the running server: it keeps one INDI connection
// while the web manager says the server runs, tells of crashes, and restarts one driver.
#include "coretestenvironment.h"
#include "fakeindiserver.h"
#include "fakewebmanager.h"
#include "indiclient.h"
#include "observatory.h"
#include "observatorytestaccess.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

// Drives a real Observatory against two fakes, a web manager answering over HTTP and an INDI
// server that defines and deletes devices. Every test starts from the state init() reaches: server
// running, one client connected, one driver with its device connected. The tests then change what
// a fake says, or call the core as the user would, and check the driver's health text, the log
// entries and the driverStopped signal. The timings shortened in initTestCase() decide how long a
// device may be away, so the waits in the tests depend on them.
class ObservatoryDriversTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CoreTestEnvironment> environment;
    std::unique_ptr<FakeWebManager> manager;
    std::unique_ptr<FakeIndiServer> server;
    std::unique_ptr<Observatory> core;
    // Attached before the first refresh(), so it also holds the entries from init(). Tests that
    // compare the whole log clear it first.
    std::unique_ptr<QSignalSpy> log;

    // Starts from the answers of a stopped server and then replaces three of them, so the order
    // matters. The active profile's name has to match the entry in the profile list, whose port is
    // the fake INDI server's; that server must therefore exist before this is called.
    void serveRunning()
    {
        manager->serveStopped();
        manager->setAnswer("GET", WebManagerClient::serverStatusPath, 200, R"([{"status":"True","active_profile":"Simulators"}])");
        manager->setAnswer("GET",
                           WebManagerClient::profilesPath,
                           200,
                           R"([{"id":1,"name":"Simulators","port":)" + QByteArray::number(server->port()) + R"(,"autostart":0,"autoconnect":0}])");
        manager->setAnswer("GET",
                           WebManagerClient::runningDriversPath,
                           200,
                           R"([{"name":"CCD Simulator","label":"CCD Simulator","skeleton":null,"version":"1.0","binary":"indi_simulator_ccd",)"
                           R"("family":"CCDs","mdpd":false,"custom":false,"rule":null,"role":""}])");
    }

    // Gives false when the state is not reached within the timeout in milliseconds, so a test can
    // also assert that something does not happen.
    bool pollUntil(const std::function<bool(const ObservatoryState &)> &reached, int timeout = 5000)
    {
        return ObservatoryTestAccess::pollUntil(*core, reached, timeout);
    }

    // The text of each logEntry signal so far, oldest first.
    QStringList logged() const
    {
        QStringList lines;
        for (const QList<QVariant> &entry : std::as_const(*log)) {
            lines.append(entry.value(0).toString());
        }
        return lines;
    }

    // Looks at the first driver alone, which is enough as the fake lists just one. Without a
    // driver it gives an empty string, as first() must not be called on an empty list.
    static QString stateOf(const ObservatoryState &state)
    {
        return state.driverHealth.isEmpty() ? QString() : driverHealthText(state.driverHealth.first());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // These are static and stay changed for the whole run, so they are set before any core
        // exists. The waits of 400 and 500 ms in the tests outlast the 300 ms of missingTime;
        // raise one and the others have to follow.
        WebManagerClient::requestTimeout = 1000ms;
        DriverHealthWatch::missingTime = 300ms;
        IndiClient::firstRetryDelay = 50ms;
        IndiClient::longestRetryDelay = 200ms;
        environment = std::make_unique<CoreTestEnvironment>();
    }

    // Runs before each test and each data row. The fakes come first because their ports go into
    // the options and the answers, and the options are set before the core is built.
    void init()
    {
        manager = std::make_unique<FakeWebManager>();
        server = std::make_unique<FakeIndiServer>();
        Options::setManagerPortNumber(QString::number(manager->port()));
        Options::setShowAllDriverMessages(false);
        serveRunning();
        core = std::make_unique<Observatory>();
        log = std::make_unique<QSignalSpy>(core.get(), &Observatory::logEntry);
        core->refresh();
        QVERIFY(ObservatoryTestAccess::settle(*core));
        // The device is defined only once the core is connected, so the core sees it appear and
        // then connect, as the tests expect to find in the log.
        QTRY_COMPARE(server->clientCount(), 1);
        server->defineDevice("CCD Simulator", "indi_simulator_ccd", true);
        server->setConnected("CCD Simulator", true);
        QVERIFY(pollUntil([](const ObservatoryState &state) {
            return stateOf(state) == u"running, connected"_s;
        }));
    }

    // The core goes first, while the fakes it talks to are still there.
    void cleanup()
    {
        core.reset();
        server.reset();
        manager.reset();
    }

    // A crash is told once, the row counts it, and the server's stop ends the connection.
    void crashIsLoggedAndCounted()
    {
        QCOMPARE(core->state().driverHealth.first().devices, QStringList{u"CCD Simulator"_s});
        QVERIFY(logged().contains(u"INDI: device CCD Simulator connected"_s));
        QTRY_VERIFY(server->received().contains(R"(<enableBLOB device="CCD Simulator">Never</enableBLOB>)"));

        QSignalSpy stops(core.get(), &Observatory::driverStopped);
        // Deleted and defined again at once, well within missingTime: that counts as a restart,
        // not as a stop, so driverStopped stays silent.
        server->deleteDevice("CCD Simulator");
        server->defineDevice("CCD Simulator", "indi_simulator_ccd", true);
        QVERIFY(pollUntil([](const ObservatoryState &state) {
            return stateOf(state) == u"running, restarted 1 time"_s;
        }));
        QCOMPARE(logged().count(u"INDI: driver CCD Simulator stopped and was restarted (1)"_s), 1);
        QCOMPARE(stops.size(), 0);

        // Now the web manager's answers alone change; the fake INDI server keeps running, so the
        // client count can fall to 0 only because the core disconnects.
        manager->serveStopped();
        QVERIFY(pollUntil([](const ObservatoryState &state) {
            return !state.serverRunning && state.driverHealth.isEmpty();
        }));
        QTRY_COMPARE(server->clientCount(), 0);
    }

    // A driver that stays away is stopped: one notification, however many ticks follow,
    // and the web manager's list alone no longer makes it green.
    void stoppedDriverIsToldOnce()
    {
        QSignalSpy stops(core.get(), &Observatory::driverStopped);
        server->deleteDevice("CCD Simulator");
        QVERIFY(pollUntil([](const ObservatoryState &state) {
            return stateOf(state) == u"stopped"_s;
        }));
        // More ticks, with nothing new to tell.
        QVERIFY(!pollUntil(
            [](const ObservatoryState &) {
                // Never reached, so the polling goes on for the full 500 ms and pollUntil() gives
                // false, which is what the test wants.
                return false;
            },
            500));
        QCOMPARE(stops.size(), 1);
        QCOMPARE(stops.first().first().toString(), u"CCD Simulator"_s);
        QCOMPARE(logged().count(u"INDI: driver CCD Simulator stopped"_s), 1);
    }

    // indiserver's own line in the web manager's output stops it at once.
    void serverGivingUpIsStoppedAtOnce()
    {
        QSignalSpy stops(core.get(), &Observatory::driverStopped);
        server->deleteDevice("CCD Simulator");
        QTRY_COMPARE(stateOf(core->state()), u"running, not connected"_s);
        // The line names the binary, while the log entry and the state use the driver's label: the
        // core has to match the two. The state is compared right after the call, with no wait, so
        // the entry must take effect within it.
        core->noteOutputEntry(u"2026-12-19T09:30:01: Driver indi_simulator_ccd: Terminated after #10 restarts."_s);
        QCOMPARE(stateOf(core->state()), u"stopped"_s);
        QCOMPARE(stops.size(), 1);
        QVERIFY(logged().contains(u"INDI: the INDI server gave up driver CCD Simulator after 10 restarts"_s));
    }

    // Neither the user's stop of the server nor the user's restart of the driver is a crash.
    void theUsersOwnStopsAreNoNews()
    {
        QSignalSpy stops(core.get(), &Observatory::driverStopped);
        core->restartDriver(u"CCD Simulator"_s);
        QVERIFY(manager->waitForRequests(1));
        QTRY_VERIFY(manager->paths("POST").contains("/api/drivers/restart/CCD%20Simulator"));
        // Deleted only after the restart request has reached the web manager, so the core already
        // knows that the user asked for it. The device then stays away for 400 ms, longer than
        // missingTime, which would otherwise be told as a stop.
        server->deleteDevice("CCD Simulator");
        QTest::qWait(400);
        // Defined but not set connected, hence "running, not connected"; a counted crash would
        // read "restarted 1 time" instead.
        server->defineDevice("CCD Simulator", "indi_simulator_ccd", true);
        QVERIFY(pollUntil([](const ObservatoryState &state) {
            return stateOf(state) == u"running, not connected"_s;
        }));

        core->stopServer();
        server->deleteDevice("CCD Simulator");
        QTest::qWait(400);
        ObservatoryTestAccess::settle(*core);
        core->refresh();
        ObservatoryTestAccess::settle(*core);
        QCOMPARE(stops.size(), 0);
        // Joined into one string so that contains() finds the word inside an entry; on the list it
        // would compare whole entries.
        QVERIFY(!logged().join(u'\n').contains(u"stopped"_s));
    }

    // The restart's target is encoded as a profile name is, "." and ".." included, and a
    // refused restart is logged.
    void restartTargets_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QByteArray>("target");
        // A blank, slash or hash would break the path or end it. Dots need no encoding by the
        // usual rules, but a segment of "." or ".." can be resolved away as a relative path, so
        // they are written as %2E.
        QTest::newRow("blank") << u"CCD Simulator"_s << QByteArray("/api/drivers/restart/CCD%20Simulator");
        QTest::newRow("slash and hash") << u"A/B #1"_s << QByteArray("/api/drivers/restart/A%2FB%20%231");
        QTest::newRow("dot") << u"."_s << QByteArray("/api/drivers/restart/%2E");
        QTest::newRow("dot dot") << u".."_s << QByteArray("/api/drivers/restart/%2E%2E");
    }

    void restartTargets()
    {
        QFETCH(QString, label);
        QFETCH(QByteArray, target);
        // Drops the requests and entries from init(), so that the exact comparisons below see this
        // restart alone.
        manager->clearRequests();
        log->clear();
        core->restartDriver(label);
        QVERIFY(manager->waitForRequests(1));
        QTRY_COMPARE(manager->paths("POST"), QList<QByteArray>{target});
        // Said first, as the button says it; the fake knows no such path and answers 404,
        // as the real one does for an unknown driver.
        QTRY_COMPARE(log->size(), 2);
        QCOMPARE(log->first().first().toString(), u"INDI: restarting driver "_s + label);
        QVERIFY2(log->last().first().toString().contains(u"404"_s) || log->last().first().toString().contains(u"Not Found"_s),
                 qPrintable(log->last().first().toString()));
    }

    void driverMessages_data()
    {
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<QStringList>("expected");
        // With the option off the [INFO] message is left out and the others keep the order in
        // which they were sent.
        QTest::newRow("errors and warnings") << false
                                             << QStringList{u"INDI: CCD Simulator: [ERROR] Failed to open port"_s,
                                                            u"INDI: CCD Simulator: [WARNING] Temperature rising"_s};
        QTest::newRow("all") << true
                             << QStringList{u"INDI: CCD Simulator: [INFO] Exposure done"_s,
                                            u"INDI: CCD Simulator: [ERROR] Failed to open port"_s,
                                            u"INDI: CCD Simulator: [WARNING] Temperature rising"_s};
    }

    void driverMessages()
    {
        QFETCH(bool, showAll);
        QFETCH(QStringList, expected);
        // Set while the core is already running, so the option has to be read anew for messages
        // that come later. init() turns it off again before the next row.
        Options::setShowAllDriverMessages(showAll);
        log->clear();
        server->sendMessage("CCD Simulator", "[INFO] Exposure done");
        server->sendMessage("CCD Simulator", "[ERROR] Failed to open port");
        server->sendMessage("CCD Simulator", "[WARNING] Temperature rising");
        // Compares the whole list. [INFO] is sent first, so if it were wrongly let through it
        // would be there before the last warning and the lists could not match.
        QTRY_COMPARE(logged(), expected);
    }
};

QTEST_GUILESS_MAIN(ObservatoryDriversTest)
#include "observatorydriverstest.moc"
