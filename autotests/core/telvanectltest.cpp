// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// telvanectl, run as a script runs it, against a scripted web manager: what each
// command prints and how it exits, and what it sends.
#include "coretestenvironment.h"
#include "fakeindiserver.h"
#include "fakewebmanager.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace
{
// What the web manager does: its server as it is, or as a command makes it.
enum class Server {
    // No command changes this one. The row "wait, until started" uses it too, and there the server
    // comes up by the clock.
    Stopped,
    Running,
    // Stopped, and running once the start command came.
    StartsWhenAsked,
    // Running, and stopped once the stop command came.
    StopsWhenAsked,
};

const QByteArray telescope = FakeWebManager::driver("Telescope Simulator", "indi_simulator_telescope");
// A label that a path would take for a step: sent encoded, past the network layer.
const QByteArray dot = FakeWebManager::driver(".", "indi_simulator_ccd");
}

// Starts the real telvanectl program for each row and plays its partner in the same process: a
// fake web manager and, for one test, a fake INDI server. run() gives the program a scratch home
// and the port of the fake, keeps the event loop going until the program ends, and returns its
// exit code and both output channels. The tests then compare these with the expected texts and
// with the POST requests the fake received. The step function passed to run() lets a test change
// the fakes while the program is waiting.
class TelvanectlTest : public QObject
{
    Q_OBJECT

private:
    CoreTestEnvironment environment;

    struct Run
    {
        // No exit code of a program is negative, so -1 cannot be mistaken for one. run() returns
        // it for a crash or a hang.
        int exitCode = -1;
        QByteArray output;
        QByteArray errors;
    };

    // Runs telvanectl with the web manager at port, while the event loop, which the
    // web manager answers from, goes on; step is called meanwhile.
    Run run(QStringList arguments, quint16 port, const std::function<void()> &step = {})
    {
        QProcess program;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("HOME"), environment.home.path());
        // Points the program at settings in the scratch home, so the results do not depend on
        // those of whoever runs the test.
        variables.insert(QStringLiteral("XDG_CONFIG_HOME"), environment.home.filePath(QStringLiteral("config")));
        // No session bus: what needs one must say so.
        variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + environment.home.filePath(QStringLiteral("no-bus")));
        // The rows look for English texts in the output, which a translation would not contain.
        variables.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        program.setProcessEnvironment(variables);
        // Added to every command line, so the rows need not name the address. Even the row without
        // a command gets these options.
        arguments << QStringLiteral("--host") << QStringLiteral("127.0.0.1") << QStringLiteral("--port") << QString::number(port);
        program.start(QStringLiteral(TELVANECTL_EXECUTABLE), arguments);
        // Waiting with waitForFinished() instead would block this thread. The fake web manager
        // could then not answer, and the program would wait for it in vain.
        const bool ended = QTest::qWaitFor(
            [&]() {
                if (step) {
                    // Called at every check, the one that finds the program ended included. A step
                    // therefore has to bear being repeated.
                    step();
                }
                return program.state() == QProcess::NotRunning;
            },
            30000);
        // Ends a hanging program and waits for it, so that no process outlives its row and its
        // output up to then can still be read.
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        // An exit code means something only after a normal end. Testing "ended" as well keeps a
        // program that finishes just after the time-out from passing as one that was in time.
        return {
            program.exitStatus() == QProcess::NormalExit && ended ? program.exitCode() : -1, program.readAllStandardOutput(), program.readAllStandardError()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A missing program fails here once, and Qt Test then skips the remaining tests instead of
        // failing each row for the same reason.
        QVERIFY(QFile::exists(QStringLiteral(TELVANECTL_EXECUTABLE)));
    }

    void commands_data()
    {
        QTest::addColumn<Server>("server");
        QTest::addColumn<QStringList>("arguments");
        // The codes as the rows use them: 0 done, 1 failed, 2 wrong usage, 3 status of a stopped
        // server, 124 a wait that ran out. webManagerDoesNotAnswer() adds 4, for no answer from
        // the web manager.
        QTest::addColumn<int>("exitCode");
        // Texts the output has, and the commands sent.
        QTest::addColumn<QByteArrayList>("output");
        QTest::addColumn<QByteArrayList>("posts");

        // Split at "|" and not at blanks, because labels hold blanks: "restart-driver|Telescope
        // Simulator" is two arguments.
        const auto args = [](const char *line) {
            return QString::fromLatin1(line).split(QLatin1Char('|'));
        };
        QTest::newRow("status running") << Server::Running << args("status") << 0
                                        << QByteArrayList{"running profile Simulators at 127.0.0.1:7624", "Telescope Simulator"} << QByteArrayList();
        // A stopped server is a result and not a failure: the code differs from 0 so that a script
        // can branch on it, but the error channel stays empty.
        QTest::newRow("status stopped") << Server::Stopped << args("status|--json") << 3 << QByteArrayList{R"("server":"stopped")", R"("manager":"online")"}
                                        << QByteArrayList();
        QTest::newRow("profiles") << Server::Stopped << args("profiles|--json") << 0 << QByteArrayList{R"(["Simulators"])"} << QByteArrayList();
        // The text breaks off after the second label because it is only searched for within the
        // output. "connected" is null here, where the test provides no INDI server;
        // driversFromTheIndiServer() covers true and false.
        QTest::newRow("drivers")
            << Server::Running << args("drivers|--json") << 0
            << QByteArrayList{R"([{"connected":null,"label":"Telescope Simulator","restarts":0,"state":"running"},{"connected":null,"label":".")"}
            << QByteArrayList();
        QTest::newRow("start") << Server::StartsWhenAsked << args("start|Simulators") << 0 << QByteArrayList()
                               << QByteArrayList{"/api/server/start/Simulators"};
        // What was asked for already holds, so the command succeeds without sending anything.
        QTest::newRow("start, already running") << Server::Running << args("start|Simulators") << 0 << QByteArrayList() << QByteArrayList();
        // Without --wait a server that does not come up is a failure, 1. With a wait given by the
        // user, as in the next row, it is 124. The command is sent in both cases.
        QTest::newRow("start, never runs") << Server::Stopped << args("start|Simulators") << 1 << QByteArrayList()
                                           << QByteArrayList{"/api/server/start/Simulators"};
        QTest::newRow("start, wait runs out") << Server::Stopped << args("start|Simulators|--wait|1") << 124 << QByteArrayList()
                                              << QByteArrayList{"/api/server/start/Simulators"};
        // The name is checked against the profiles first, so an unknown one never reaches the web
        // manager as a command.
        QTest::newRow("start, unknown profile") << Server::Stopped << args("start|NoSuch") << 1 << QByteArrayList() << QByteArrayList();
        QTest::newRow("stop") << Server::StopsWhenAsked << args("stop|--wait|5") << 0 << QByteArrayList() << QByteArrayList{"/api/server/stop"};
        QTest::newRow("stop, wait runs out") << Server::Running << args("stop|--wait|1") << 124 << QByteArrayList() << QByteArrayList{"/api/server/stop"};
        // The blank arrives as %20. The posts are compared in their encoded form, so the expected
        // paths are written that way.
        QTest::newRow("restart-driver") << Server::Running << args("restart-driver|Telescope Simulator") << 0 << QByteArrayList()
                                        << QByteArrayList{"/api/drivers/restart/Telescope%20Simulator"};
        QTest::newRow("restart-driver, label a step") << Server::Running << args("restart-driver|.") << 0 << QByteArrayList()
                                                      << QByteArrayList{"/api/drivers/restart/%2E"};
        // The same command line as in the row above. The difference is made in commands(), which
        // looks for this row's name and leaves out the answer to the request, so the name must
        // change in both places.
        QTest::newRow("restart-driver, refused") << Server::Running << args("restart-driver|.") << 1 << QByteArrayList()
                                                 << QByteArrayList{"/api/drivers/restart/%2E"};
        // The label has to be among the running drivers. Here it is not, and in the next row no
        // server runs, so nothing is sent in either.
        QTest::newRow("restart-driver, unknown") << Server::Running << args("restart-driver|CCD Simulator") << 1 << QByteArrayList() << QByteArrayList();
        QTest::newRow("restart-driver, server stopped")
            << Server::Stopped << args("restart-driver|Telescope Simulator") << 1 << QByteArrayList() << QByteArrayList();
        QTest::newRow("wait, running") << Server::Running << args("wait|server=running") << 0 << QByteArrayList() << QByteArrayList();
        QTest::newRow("wait, runs out") << Server::Running << args("wait|server=stopped|--timeout|1") << 124 << QByteArrayList() << QByteArrayList();
        // commands() brings the server up after 1.5 seconds, found by this row's name. The ten
        // seconds leave ample room for that.
        QTest::newRow("wait, until started") << Server::Stopped << args("wait|server=running|--timeout|10") << 0 << QByteArrayList() << QByteArrayList();
        // From here to "wait for what" the command line itself is wrong: exit 2, and nothing sent
        // although the server runs.
        QTest::newRow("no command") << Server::Running << QStringList() << 2 << QByteArrayList() << QByteArrayList();
        QTest::newRow("unknown command") << Server::Running << args("launch") << 2 << QByteArrayList() << QByteArrayList();
        QTest::newRow("start without profile") << Server::Running << args("start") << 2 << QByteArrayList() << QByteArrayList();
        // --wait is an option that start and stop take; status has to refuse it and not ignore it.
        QTest::newRow("option of another command") << Server::Running << args("status|--wait|3") << 2 << QByteArrayList() << QByteArrayList();
        QTest::newRow("wait for what") << Server::Running << args("wait|server=up") << 2 << QByteArrayList() << QByteArrayList();
        // run() names a session bus address in the scratch home that nothing sets up. The command
        // line is correct, so this is a failure, 1, and not wrong usage, 2.
        QTest::newRow("log without a bus") << Server::Running << args("log") << 1 << QByteArrayList() << QByteArrayList();
        QTest::newRow("manager without a bus") << Server::Running << args("manager|start") << 1 << QByteArrayList() << QByteArrayList();
    }

    void commands()
    {
        QFETCH(Server, server);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArrayList, output);
        QFETCH(QByteArrayList, posts);

        FakeWebManager manager;
        // The state before the program starts: a server that stops when asked has to be running
        // first, and one that starts when asked has to be stopped.
        const bool running = server == Server::Running || server == Server::StopsWhenAsked;
        running ? manager.serveRunning("Simulators", {telescope, dot}) : manager.serveStopped();
        manager.setAnswer("POST", "/api/drivers/restart/Telescope%20Simulator", 200, R"({"message":"Driver restarted"})");
        // Without an answer set for this path the request fails, which is what the "refused" row
        // needs.
        if (QTest::currentDataTag() != QByteArray("restart-driver, refused")) {
            manager.setAnswer("POST", "/api/drivers/restart/%2E", 200, R"({"message":"Driver restarted"})");
        }
        // Started before the program, so the 1500 ms below include the time the program takes to
        // start.
        QElapsedTimer clock;
        clock.start();
        const Run result = run(arguments, manager.port(), [&]() {
            // The server changes once asked to, or, for the wait, after a while.
            const bool asked = !manager.paths("POST").isEmpty();
            if (server == Server::StartsWhenAsked && asked) {
                manager.serveRunning("Simulators", {telescope});
            } else if (server == Server::StopsWhenAsked && asked) {
                manager.serveStopped();
            } else if (QTest::currentDataTag() == QByteArray("wait, until started") && clock.elapsed() > 1500) {
                manager.serveRunning("Simulators", {telescope});
            }
        });
        // Used in place of QCOMPARE so that a wrong exit code shows what the program printed.
        QVERIFY2(result.exitCode == exitCode, QByteArray(result.output + result.errors).constData());
        for (const QByteArray &text : std::as_const(output)) {
            QVERIFY2(result.output.contains(text), result.output.constData());
        }
        // The whole list is compared, so a command sent twice, or one too many, fails the row as a
        // missing one does.
        QCOMPARE(manager.paths("POST"), posts);
        // A failure says why, on the error channel.
        QCOMPARE(result.errors.isEmpty(), exitCode == 0 || exitCode == 3);
    }

    // The whole document of status --json, of a running server.
    void statusDocument()
    {
        FakeWebManager manager;
        manager.serveRunning("Simulators", {telescope, FakeWebManager::driver("CCD Simulator", "indi_simulator_ccd")});
        const Run result = run({QStringLiteral("status"), QStringLiteral("--json")}, manager.port());
        QCOMPARE(result.exitCode, 0);
        QJsonParseError error;
        // A body that does not parse gives an empty object here, so reading it is harmless and the
        // next check names the cause.
        const QJsonObject status = QJsonDocument::fromJson(result.output, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // keys() returns the names sorted, so the expected list is alphabetical whatever the order
        // in the output. A member added to the document has to be added here too.
        QCOMPARE(status.keys(),
                 QStringList({QStringLiteral("address"),
                              QStringLiteral("drivers"),
                              QStringLiteral("manager"),
                              QStringLiteral("profile"),
                              QStringLiteral("profiles"),
                              QStringLiteral("server")}));
        QCOMPARE(status.value(QStringLiteral("manager")).toString(), QStringLiteral("online"));
        QCOMPARE(status.value(QStringLiteral("server")).toString(), QStringLiteral("running"));
        QCOMPARE(status.value(QStringLiteral("profile")).toString(), QStringLiteral("Simulators"));
        QCOMPARE(status.value(QStringLiteral("address")).toString(), QStringLiteral("127.0.0.1:7624"));
        const QJsonArray drivers = status.value(QStringLiteral("drivers")).toArray();
        QCOMPARE(drivers.size(), 2);
        QCOMPARE(drivers.at(1).toObject().value(QStringLiteral("label")).toString(), QStringLiteral("CCD Simulator"));
        // A missing member would read as undefined, for which isNull() is false. The null
        // therefore has to be written out.
        QVERIFY(drivers.at(1).toObject().value(QStringLiteral("connected")).isNull());
    }

    // The drivers' states come from the INDI server of the running profile: a device
    // connected, and a listed driver whose device never came.
    void driversFromTheIndiServer()
    {
        FakeIndiServer indi;
        FakeWebManager manager;
        manager.serveRunning("Simulators", {telescope, FakeWebManager::driver("CCD Simulator", "indi_simulator_ccd")});
        // telvanectl looks for the INDI server at the port of the running profile, so the profile
        // list has to carry the fake server's port.
        manager.setAnswer("GET",
                          WebManagerClient::profilesPath,
                          200,
                          QByteArray(R"([{"id":1,"name":"Simulators","port":)") + QByteArray::number(indi.port()) + R"(,"autostart":0,"autoconnect":0}])");
        bool defined = false;
        const Run result = run({QStringLiteral("drivers"), QStringLiteral("--json")}, manager.port(), [&]() {
            // The device is defined only after the program has connected and sent getProperties,
            // as an INDI server answers a client. The flag keeps the repeated step from defining
            // it twice.
            if (!defined && indi.clientCount() > 0 && indi.received().contains("getProperties")) {
                defined = true;
                indi.defineDevice("Telescope Simulator", "indi_simulator_telescope");
                indi.setConnected("Telescope Simulator", true);
            }
        });
        QCOMPARE(result.exitCode, 0);
        // Proves that the program asked the INDI server at all.
        QVERIFY(defined);
        const QJsonArray drivers = QJsonDocument::fromJson(result.output).array();
        QCOMPARE(drivers.size(), 2);
        const QJsonObject running = drivers.at(0).toObject();
        QCOMPARE(running.value(QStringLiteral("label")).toString(), QStringLiteral("Telescope Simulator"));
        QCOMPARE(running.value(QStringLiteral("state")).toString(), QStringLiteral("running"));
        QCOMPARE(running.value(QStringLiteral("connected")), QJsonValue(true));
        const QJsonObject missing = drivers.at(1).toObject();
        // The web manager lists this driver, but the INDI server never defines its device, so it
        // counts as stopped.
        QCOMPARE(missing.value(QStringLiteral("state")).toString(), QStringLiteral("stopped"));
        // Compared as a JSON value because toBool() would turn a null into false and hide the
        // difference between unknown and not connected.
        QCOMPARE(missing.value(QStringLiteral("connected")), QJsonValue(false));
    }

    // Nothing listens, or the answer never ends: exit 4, the address named, and for
    // status still a document that tells so.
    void webManagerDoesNotAnswer_data()
    {
        QTest::addColumn<bool>("hangs");
        QTest::addColumn<QStringList>("arguments");
        // The text expected in the output. The rows for start and stop name none, so for them the
        // exit code, the error text and the absence of a POST are what counts.
        QTest::addColumn<QByteArray>("manager");
        QTest::newRow("refused, status") << false << QStringList{QStringLiteral("status"), QStringLiteral("--json")} << QByteArray(R"("manager":"offline")");
        QTest::newRow("refused, start") << false << QStringList{QStringLiteral("start"), QStringLiteral("Simulators")} << QByteArray();
        QTest::newRow("hangs, status") << true << QStringList{QStringLiteral("status"), QStringLiteral("--json")} << QByteArray(R"("manager":"not answering")");
        QTest::newRow("hangs, stop") << true << QStringList{QStringLiteral("stop")} << QByteArray();
    }

    void webManagerDoesNotAnswer()
    {
        QFETCH(bool, hangs);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, manager);

        FakeWebManager hanging;
        hanging.serveRunning("Simulators", {telescope});
        // The fake accepts the request but never completes its answer, so the program has to give
        // up by itself, within the 30 seconds that run() allows.
        hanging.misbehave(FakeWebManager::Misbehaviour::NeverFinish);
        // For the refused rows the port is one where nothing listens, and the hanging web manager
        // is left unused.
        const quint16 port = hangs ? hanging.port() : CoreTestEnvironment::closedPort();
        const Run result = run(arguments, port);
        QCOMPARE(result.exitCode, 4);
        QVERIFY2(result.errors.contains(QByteArray(QByteArray("http://127.0.0.1:") + QByteArray::number(port))), result.errors.constData());
        QVERIFY2(result.output.contains(manager), result.output.constData());
        // Matters for "hangs, stop": while the state cannot be read, the stop command must not be
        // sent either.
        QVERIFY(hanging.paths("POST").isEmpty());
    }
};

// The guiless main still provides the event loop the fakes answer from, but needs no display.
QTEST_GUILESS_MAIN(TelvanectlTest)

#include "telvanectltest.moc"
