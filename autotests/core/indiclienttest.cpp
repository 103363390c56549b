// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The INDI client and the judgement of the drivers' health, against a scripted INDI
// server on a loopback port.
#include "indiclient.h"
#include "driverhealth.h"
#include "fakeindiserver.h"
#include "programproxy.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace
{
// The result is kind, name and count joined by colons, with a zero count left out: a first restart
// gives "restarted:CCD Simulator:1", a connection gives "connected:CCD Simulator". The expected
// events in the test rows are written in this form, so a change here must be made there too.
QString eventText(const DriverEvent &event)
{
    static const QHash<DriverEvent::Kind, QString> names{
        {DriverEvent::Kind::Restarted, QStringLiteral("restarted")},
        {DriverEvent::Kind::RestartingOften, QStringLiteral("often")},
        {DriverEvent::Kind::Stopped, QStringLiteral("stopped")},
        {DriverEvent::Kind::GaveUp, QStringLiteral("gave up")},
        {DriverEvent::Kind::DeviceConnected, QStringLiteral("connected")},
        {DriverEvent::Kind::DeviceDisconnected, QStringLiteral("disconnected")},
    };
    return names.value(event.kind) + QLatin1Char(':') + event.name + (event.count ? QLatin1Char(':') + QString::number(event.count) : QString());
}

// A client wired to a watch, as the core wires them.
struct Harness
{
    // Declared before the client, so it is built first and destroyed last: its port exists when
    // the client starts, and the client goes away before its server does.
    FakeIndiServer server;
    IndiClient client;
    DriverHealthWatch watch;
    QStringList events;
    // Counts only the changes to connected. A value of 2 therefore proves that a second connection
    // was made, even when the gap between the two was too short to be seen by asking connected().
    int connections = 0;

    // The signals are wired and the drivers listed before the client starts, so the watch misses
    // nothing of the first connection. After this the event loop drives the client, while
    // judgements are made only when judge() is called.
    explicit Harness(const QList<ListedDriver> &drivers)
    {
        using Clock = DriverHealthWatch::Clock;
        // The watch is handed the time with the change. It gets the time from its caller here, in
        // setDrivers() and in update(), so all these calls must use the same clock.
        QObject::connect(&client, &IndiClient::connectedChanged, &client, [this](bool connected) {
            connections += connected ? 1 : 0;
            watch.connectionChanged(connected, Clock::now());
        });
        QObject::connect(&client, &IndiClient::deviceDefined, &client, [this](const QString &device) {
            watch.deviceDefined(device, Clock::now());
        });
        QObject::connect(&client, &IndiClient::deviceDeleted, &client, [this](const QString &device) {
            watch.deviceDeleted(device, Clock::now());
        });
        // Tells the watch which executable stands behind a device. Rows such as "SBIG", whose
        // label is no device name, can be matched only through this.
        QObject::connect(&client, &IndiClient::deviceDriver, &client, [this](const QString &device, const QString &executable) {
            watch.deviceDriver(device, executable);
        });
        QObject::connect(&client, &IndiClient::deviceConnectionChanged, &client, [this](const QString &device, bool connected) {
            watch.deviceConnection(device, connected);
        });
        watch.setDrivers(drivers, Clock::now());
        client.start(QStringLiteral("127.0.0.1"), server.port());
    }

    // Brings the watch up to the present, then moves its new events to the end of the harness's
    // list. Time limits such as missingTime show up through this call, so a test that waits must
    // judge again before it looks at health() or events.
    void judge()
    {
        watch.update(DriverHealthWatch::Clock::now());
        const QList<DriverEvent> taken = watch.takeEvents();
        for (const DriverEvent &event : taken) {
            events.append(eventText(event));
        }
    }

    // Gives one row for each driver the watch reports, such as "CCD Simulator: stopped". It does
    // not update the watch, so the rows are as fresh as the last update. An empty list means that
    // the watch reports no driver at all, which is not the same as a stopped one.
    QStringList health() const
    {
        QStringList rows;
        const QList<DriverHealth> all = watch.health();
        for (const DriverHealth &driver : all) {
            rows.append(driver.label + QStringLiteral(": ") + driverHealthText(driver));
        }
        return rows;
    }
};
}

// Each test builds its own server and client, so no connection carries over from one to the next.
// What they share are the static delays set in initTestCase().
class IndiClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The waits in the tests are chosen against these values: 1500 ms is past the missing time of
    // 1000 ms, 100 ms is well within it, and 300 ms outlasts the longest retry delay. Change one
    // and the waits must be checked again.
    void initTestCase()
    {
        DriverHealthWatch::missingTime = 1000ms;
        IndiClient::firstRetryDelay = 50ms;
        IndiClient::longestRetryDelay = 200ms;
    }

    // Each row is a small script. A driver is "label|executable"; a step is a word with its
    // arguments after "|", carried out by driverStates(). The last two columns are the health rows
    // at the end and all events since the start, in order.
    void driverStates_data()
    {
        QTest::addColumn<QStringList>("drivers");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("health");
        QTest::addColumn<QStringList>("events");

        const QStringList ccd{QStringLiteral("CCD Simulator|indi_simulator_ccd")};
        const QString define = QStringLiteral("def|CCD Simulator|indi_simulator_ccd");
        const QString remove = QStringLiteral("del|CCD Simulator");
        const QString on = QStringLiteral("on|CCD Simulator");

        QTest::newRow("defined, not connected") << ccd << QStringList{define} << QStringList{QStringLiteral("CCD Simulator: running, not connected")}
                                                << QStringList{};
        QTest::newRow("connected, disconnected, connected")
            << ccd << QStringList{define, on, QStringLiteral("off|CCD Simulator"), on} << QStringList{QStringLiteral("CCD Simulator: running, connected")}
            << QStringList{QStringLiteral("connected:CCD Simulator"), QStringLiteral("disconnected:CCD Simulator"), QStringLiteral("connected:CCD Simulator")};
        // The device was connected before the crash, yet no "disconnected" event is expected, only
        // the restart. The new device has not been connected again, and the health text then gives
        // the restart count instead of the connection.
        QTest::newRow("crash and restart") << ccd << QStringList{define, on, remove, define}
                                           << QStringList{QStringLiteral("CCD Simulator: running, restarted 1 time")}
                                           << QStringList{QStringLiteral("connected:CCD Simulator"), QStringLiteral("restarted:CCD Simulator:1")};
        // The third restart yields two events: its own with the count 3, then "often" with the
        // same count. The first two yield no such warning.
        QTest::newRow("three crashes within minutes") << ccd << QStringList{define, remove, define, remove, define, remove, define}
                                                      << QStringList{QStringLiteral("CCD Simulator: running, restarted 3 times")}
                                                      << QStringList{QStringLiteral("restarted:CCD Simulator:1"),
                                                                     QStringLiteral("restarted:CCD Simulator:2"),
                                                                     QStringLiteral("restarted:CCD Simulator:3"),
                                                                     QStringLiteral("often:CCD Simulator:3")};
        // The wait of 1500 ms runs past the missing time of 1000 ms, so the deletion turns from a
        // possible restart into a stop.
        QTest::newRow("deleted and not back") << ccd << QStringList{define, remove, QStringLiteral("wait|1500")}
                                              << QStringList{QStringLiteral("CCD Simulator: stopped")} << QStringList{QStringLiteral("stopped:CCD Simulator")};
        // The device returns after about 100 ms, within the 1000 ms allowed. The second wait then
        // passes the moment at which the deletion would have counted as a stop, to show that the
        // return cancelled it.
        QTest::newRow("back within the grace") << ccd << QStringList{define, remove, QStringLiteral("wait|100"), define, QStringLiteral("wait|1200")}
                                               << QStringList{QStringLiteral("CCD Simulator: running, restarted 1 time")}
                                               << QStringList{QStringLiteral("restarted:CCD Simulator:1")};
        // There is no wait here: the report of giving up makes the driver stopped at once, without
        // the missing time. The event carries the 10 restarts, and no separate "stopped" event may
        // join it.
        QTest::newRow("the server gives up") << ccd << QStringList{define, remove, QStringLiteral("gaveup|indi_simulator_ccd|10")}
                                             << QStringList{QStringLiteral("CCD Simulator: stopped")}
                                             << QStringList{QStringLiteral("gave up:CCD Simulator:10")};
        // indiserver ends once its last driver is given up.
        QTest::newRow("the server gives up its last driver and ends")
            << ccd << QStringList{define, remove, QStringLiteral("gaveup|indi_simulator_ccd|1"), QStringLiteral("down")}
            << QStringList{QStringLiteral("CCD Simulator: stopped")} << QStringList{QStringLiteral("gave up:CCD Simulator:1")};
        // With the server gone nothing can be said about its drivers, so the health is empty and
        // no stop is reported, even after the missing time has passed. The lost connection gives
        // no "disconnected" event for the device either.
        QTest::newRow("the server ends") << ccd << QStringList{define, on, QStringLiteral("down"), QStringLiteral("wait|1500")} << QStringList{}
                                         << QStringList{QStringLiteral("connected:CCD Simulator")};
        // A listed driver is expected to define a device. The missing time also runs for one that
        // has not been seen yet, so it ends as stopped.
        QTest::newRow("listed, never defined") << ccd << QStringList{QStringLiteral("wait|1500")} << QStringList{QStringLiteral("CCD Simulator: stopped")}
                                               << QStringList{QStringLiteral("stopped:CCD Simulator")};
        // The second device is not in the list, but has the same executable and so joins the same
        // row. Connections are still reported by device, hence two events for one driver.
        QTest::newRow("two devices of one driver") << QStringList{QStringLiteral("SBIG CCD|indi_sbig_ccd")}
                                                   << QStringList{QStringLiteral("def|SBIG CCD|indi_sbig_ccd"),
                                                                  QStringLiteral("def|SBIG CFW|indi_sbig_ccd"),
                                                                  QStringLiteral("on|SBIG CCD"),
                                                                  QStringLiteral("on|SBIG CFW")}
                                                   << QStringList{QStringLiteral("SBIG CCD: running, connected (2 devices: SBIG CCD, SBIG CFW)")}
                                                   << QStringList{QStringLiteral("connected:SBIG CCD"), QStringLiteral("connected:SBIG CFW")};
        // The label matches neither device, so the executable alone ties them to the row. Two
        // deletions and two definitions come from one process, and must count as one restart, not
        // two.
        QTest::newRow("two devices of one driver crash") << QStringList{QStringLiteral("SBIG|indi_sbig_ccd")}
                                                         << QStringList{QStringLiteral("def|SBIG CCD|indi_sbig_ccd"),
                                                                        QStringLiteral("def|SBIG CFW|indi_sbig_ccd"),
                                                                        QStringLiteral("del|SBIG CCD"),
                                                                        QStringLiteral("del|SBIG CFW"),
                                                                        QStringLiteral("def|SBIG CCD|indi_sbig_ccd"),
                                                                        QStringLiteral("def|SBIG CFW|indi_sbig_ccd")}
                                                         << QStringList{QStringLiteral("SBIG: running, restarted 1 time (2 devices: SBIG CCD, SBIG CFW)")}
                                                         << QStringList{QStringLiteral("restarted:SBIG:1")};
        // A driver counts as connected only when all its devices are: with SBIG CCD on and SBIG
        // CFW not, the row says "not connected".
        QTest::newRow("one of two devices not connected")
            << QStringList{QStringLiteral("SBIG CCD|indi_sbig_ccd")}
            << QStringList{QStringLiteral("def|SBIG CCD|indi_sbig_ccd"), QStringLiteral("def|SBIG CFW|indi_sbig_ccd"), QStringLiteral("on|SBIG CCD")}
            << QStringList{QStringLiteral("SBIG CCD: running, not connected (2 devices: SBIG CCD, SBIG CFW)")}
            << QStringList{QStringLiteral("connected:SBIG CCD")};
        QTest::newRow("a device of no listed driver") << ccd << QStringList{define, QStringLiteral("def|Telescope Simulator|indi_simulator_telescope")}
                                                      << QStringList{QStringLiteral("CCD Simulator: running, not connected")} << QStringList{};
        // A restart of the whole server is not a crash of the driver: no "restarted" event and no
        // count in the health text. The device is connected anew, so "connected" appears twice.
        QTest::newRow("the server restarts") << ccd << QStringList{define, on, QStringLiteral("restart"), define, on}
                                             << QStringList{QStringLiteral("CCD Simulator: running, connected")}
                                             << QStringList{QStringLiteral("connected:CCD Simulator"), QStringLiteral("connected:CCD Simulator")};
        // The text breaks off inside an attribute. If the client kept this rest and put the next
        // connection's data behind it, the new definition would be lost in the broken element.
        QTest::newRow("connection lost mid-XML")
            << ccd
            << QStringList{define,
                           QStringLiteral("raw|<setSwitchVector device=\"CCD Simulator\" name=\"CONNECTION\" state=\"Ok\">\n    <oneSwitch name=\"CON"),
                           QStringLiteral("restart"),
                           define,
                           on}
            << QStringList{QStringLiteral("CCD Simulator: running, connected")} << QStringList{QStringLiteral("connected:CCD Simulator")};
        // Here the client must drop the connection by itself. The "reconnected" step does nothing
        // to the server and just waits for the second connection; the device defined again on it
        // must not count as a restart.
        QTest::newRow("broken XML")
            << ccd << QStringList{define, QStringLiteral("raw|<defTextVector device=\"CCD Simulator\" <<>>\n"), QStringLiteral("reconnected"), define}
            << QStringList{QStringLiteral("CCD Simulator: running, not connected")} << QStringList{};
        // The wait exceeds the missing time, but a restart the user asked for is neither a stop
        // nor a crash: no event, and no restart count once the device is back.
        QTest::newRow("the user restarts it") << ccd
                                              << QStringList{define, QStringLiteral("user restart|CCD Simulator"), remove, QStringLiteral("wait|1500"), define}
                                              << QStringList{QStringLiteral("CCD Simulator: running, not connected")} << QStringList{};
        // The driver is still shown as stopped, but without a "stopped" event, since the user
        // wanted it.
        QTest::newRow("the user stops the server") << ccd << QStringList{define, on, QStringLiteral("user stop"), remove, QStringLiteral("wait|1500")}
                                                   << QStringList{QStringLiteral("CCD Simulator: stopped")}
                                                   << QStringList{QStringLiteral("connected:CCD Simulator")};
    }

    // Plays the steps of one row against a fresh harness, judging after each, then compares the
    // final health and the collected events. A step word that matches no branch does nothing but
    // wait and judge, so a misspelt one goes unnoticed here.
    void driverStates()
    {
        QFETCH(QStringList, drivers);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, health);
        QFETCH(QStringList, events);

        QList<ListedDriver> listed;
        for (const QString &driver : std::as_const(drivers)) {
            listed.append({driver.section(QLatin1Char('|'), 0, 0), driver.section(QLatin1Char('|'), 1, 1)});
        }
        Harness harness(listed);
        QTRY_VERIFY(harness.client.connected());
        QTRY_COMPARE(harness.server.clientCount(), 1);
        // The client must have asked for the properties before the first step, so that the devices
        // are defined to a client that is ready for them.
        QTRY_VERIFY(harness.server.received().contains("<getProperties version=\"1.7\"/>"));

        for (const QString &step : std::as_const(steps)) {
            const QStringList part = step.split(QLatin1Char('|'));
            const QString &what = part.first();
            // value() gives an empty text for a step without arguments, such as "down". As the
            // step is split at "|", raw XML in a row must not contain that character.
            const QByteArray argument = part.value(1).toUtf8();
            if (what == QLatin1String("def")) {
                harness.server.defineDevice(argument, part.value(2).toUtf8());
            } else if (what == QLatin1String("del")) {
                harness.server.deleteDevice(argument);
            } else if (what == QLatin1String("on") || what == QLatin1String("off")) {
                harness.server.setConnected(argument, what == QLatin1String("on"));
            } else if (what == QLatin1String("raw")) {
                harness.server.sendRaw(argument);
            } else if (what == QLatin1String("wait")) {
                QTest::qWait(argument.toInt());
            } else if (what == QLatin1String("gaveup")) {
                // This report goes straight to the watch and not through the INDI connection, as
                // do the two user steps below.
                harness.watch.serverGaveUp(QString::fromUtf8(argument), part.value(2).toInt());
            } else if (what == QLatin1String("user restart")) {
                harness.watch.userRestarts(QString::fromUtf8(argument), DriverHealthWatch::Clock::now());
            } else if (what == QLatin1String("user stop")) {
                harness.watch.userStopsServer();
            } else if (what == QLatin1String("down")) {
                harness.server.dropClients(true);
                QTRY_VERIFY(!harness.client.connected());
            } else if (what == QLatin1String("restart")) {
                // The server ends: every connection goes, and it listens again a moment later.
                harness.server.dropClients(true);
                QTRY_VERIFY(!harness.client.connected());
                // Judged while the server is away: the health must be empty in the gap too, not
                // just after the new connection.
                harness.judge();
                QVERIFY(harness.health().isEmpty());
                harness.server.listenAgain();
            }
            if (what == QLatin1String("restart") || what == QLatin1String("reconnected")) {
                // The first connection made the count 1, so 2 means the new one. This fixed number
                // allows one "restart" or "reconnected" step in a row of the table.
                QTRY_COMPARE(harness.connections, 2);
                QTRY_VERIFY(harness.client.connected());
                // The server must also have taken the new connection, or the next definition would
                // find no client to go to.
                QTRY_COMPARE(harness.server.clientCount(), 1);
            }
            // Each step read before the next one is sent; the client has no other clock.
            QTest::qWait(30);
            harness.judge();
        }
        // What the last steps sent may still be on its way on a busy machine.
        QTRY_COMPARE(
            [&harness]() {
                // The lambda is called anew at every try of the macro, so the watch is judged
                // again until the health fits or the time runs out.
                harness.judge();
                return harness.health();
            }(),
            health);
        QTRY_COMPARE(harness.events, events);
    }

    void blobsStayOnTheServer()
    {
        Harness harness({{QStringLiteral("CCD Simulator"), QStringLiteral("indi_simulator_ccd")}});
        QTRY_COMPARE(harness.server.clientCount(), 1);
        harness.server.defineDevice("CCD Simulator", "indi_simulator_ccd", true);
        harness.server.defineDevice("Guide Simulator", "indi_simulator_guide", true);
        QTRY_VERIFY(harness.server.received().contains("<enableBLOB device=\"Guide Simulator\">Never</enableBLOB>"));
        // Needs no wait of its own: this device was defined first, and the request for the second
        // one has already arrived on the same connection.
        QVERIFY(harness.server.received().contains("<enableBLOB device=\"CCD Simulator\">Never</enableBLOB>"));
        // Once per device, not per property.
        QCOMPARE(harness.server.received().count("enableBLOB device=\"CCD Simulator\""), 1);
        // Taken after the definitions, so that growth from here on comes from what is sent below.
        const qint64 before = harness.client.bytesReceived();
        harness.server.sendBlob("CCD Simulator");
        harness.server.sendBlob("Guide Simulator");
        // Sent after the two blobs, so there is something for the client to receive even though
        // both images are held back. Without it the wait below would have nothing to end it.
        harness.server.sendMessage("CCD Simulator", "[INFO] Exposure done, downloading image...");
        QTRY_VERIFY(harness.client.bytesReceived() > before);
        QCOMPARE(harness.server.blobBytesSent(), 0);
    }

    // The INDI server is on this computer, reached under the web manager's host name,
    // which Qt would send through a program-wide proxy: it is passed by.
    void proxyIsPassedBy()
    {
        const QString hostName = ProgramProxy::loopbackHostName();
        if (hostName.isEmpty()) {
            QSKIP("this computer's name does not lead to 127.0.0.1 alone");
        }
        // Set program-wide before the client exists, and checked to be listening: otherwise "not
        // asked" would prove nothing.
        const ProgramProxy proxy(QNetworkProxy::Socks5Proxy);
        QVERIFY(proxy.listening());
        FakeIndiServer server;
        IndiClient client;
        client.start(hostName, server.port());
        QTRY_COMPARE(server.clientCount(), 1);
        // Looked at once the server has its client, when the attempt to connect is over.
        QVERIFY(!proxy.asked());
    }

    void deviceNamesAreEscaped()
    {
        Harness harness({});
        QTRY_COMPARE(harness.server.clientCount(), 1);
        // The name is given as it stands in the XML. The client must decode it for its signal and
        // encode it again in its request; a name sent back with bare quotes would break the
        // attribute.
        harness.server.defineDevice("Cam &quot;A&quot; &lt;1&gt;", "indi_cam");
        QSignalSpy defined(&harness.client, &IndiClient::deviceDefined);
        QTRY_VERIFY(harness.server.received().contains("enableBLOB device=\"Cam &quot;A&quot; &lt;1&gt;\""));
        // value(0) yields an empty value if no signal came, so the comparison fails instead of
        // reading past the end of the list.
        QCOMPARE(defined.value(0).value(0).toString(), QStringLiteral("Cam \"A\" <1>"));
    }

    // An element that never ends is not kept without end: past the limit the connection
    // goes, and a new one starts afresh; a device defined then is followed again.
    void endlessElementDropsTheConnection()
    {
        Harness harness({});
        QTRY_COMPARE(harness.server.clientCount(), 1);
        // Fixes the starting point, so that a count of 2 below can only mean a reconnection.
        QTRY_COMPARE(harness.connections, 1);
        harness.server.sendRaw("<defTextVector device=\"Flood\" name=\"X\" state=\"Idle\" perm=\"ro\"><defText name=\"T\">");
        // Must be set up before the flood. It also makes the warning a requirement: the test fails
        // if the message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sent an element of more than")));
        const QByteArray chunk(1024 * 1024, 'x');
        // Seventeen chunks of 1 MiB make 17,825,792 bytes inside one open element. The client's
        // limit must lie below this for the test to pass.
        for (int i = 0; i < 17; ++i) {
            harness.server.sendRaw(chunk);
        }
        QTRY_COMPARE_WITH_TIMEOUT(harness.connections, 2, 10000);
        // Created after the reconnection, so the one signal expected can only stem from the device
        // defined on the new connection.
        QSignalSpy defined(&harness.client, &IndiClient::deviceDefined);
        QTRY_COMPARE(harness.server.clientCount(), 1);
        harness.server.defineDevice("Telescope Simulator", "indi_simulator_telescope");
        QTRY_COMPARE(defined.size(), 1);
    }

    void messagesAndBackOff()
    {
        Harness harness({});
        QSignalSpy messages(&harness.client, &IndiClient::message);
        QTRY_COMPARE(harness.server.clientCount(), 1);
        harness.server.sendMessage("CCD Simulator", "[ERROR] Failed to connect &amp; retry");
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first(), (QVariantList{QStringLiteral("CCD Simulator"), QStringLiteral("[ERROR] Failed to connect & retry")}));

        // A server that is gone for a while is asked ever less often, and found again.
        harness.server.dropClients(true);
        QTRY_VERIFY(!harness.client.connected());
        // With delays of 50, 100, 200 and 200 ms, tries fall at about 50, 150, 350 and 550 ms and
        // all fail. The delay has then reached its longest, 200 ms, so the next try comes well
        // within the second allowed below.
        QTest::qWait(600);
        harness.server.listenAgain();
        QTRY_VERIFY_WITH_TIMEOUT(harness.client.connected(), 1000);

        harness.client.stop();
        QTRY_COMPARE(harness.server.clientCount(), 0);

        // A port that takes each connection and closes it at once, saying nothing.
        QTcpServer mute;
        QVERIFY(mute.listen(QHostAddress::LocalHost));
        int attempts = 0;
        // The connection succeeds each time, which is the point: if that alone set the delay back
        // to 50 ms, there would be some twenty attempts in a second.
        connect(&mute, &QTcpServer::newConnection, &mute, [&mute, &attempts]() {
            while (QTcpSocket *socket = mute.nextPendingConnection()) {
                ++attempts;
                socket->close();
                socket->deleteLater();
            }
        });
        harness.client.start(QStringLiteral("127.0.0.1"), mute.serverPort());
        // 50, 100, 200, 200, … ms apart: about six in a second, not twenty.
        QTest::qWait(1000);
        harness.client.stop();
        // Tries at 0, 50, 150, 350, 550, 750 and 950 ms make seven. The range leaves room for one
        // more, and for far fewer on a slow machine.
        QVERIFY2(attempts >= 3 && attempts <= 8, qPrintable(QString::number(attempts)));
        harness.server.dropClients(true);
        harness.server.listenAgain();
        // Longer than the longest retry delay of 200 ms, so a retry left over from before stop()
        // would have shown up as a client by now.
        QTest::qWait(300);
        QCOMPARE(harness.server.clientCount(), 0);
    }
};

// The tests need an event loop for sockets and timers but no display, so they also run without a
// graphical session.
QTEST_GUILESS_MAIN(IndiClientTest)
#include "indiclienttest.moc"
