// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The program's interface for scripts, called as a script calls it: over a session bus
// of the test's own, from a connection of its own.
#include "dbusinterface.h"
#include "externalprograms.h"
#include "fakewebmanager.h"
#include "mainwindowtestaccess.h"
#include "scriptstatus.h"
#include "testenvironment.h"
#include "webmanagerapi.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

// What a script hears of the program.
class Listener : public QObject
{
    Q_OBJECT

public:
    // One element for each StateChanged signal in order of arrival, so the size is the number of
    // changes a script was told of.
    QList<QVariantMap> states;
    QStringList entries;

public Q_SLOTS:
    // The parameter has to stay a QVariantMap: initTestCase connects by the text of this
    // signature, and a mismatch shows only at run time, when connect returns false.
    void stateChanged(const QVariantMap &status)
    {
        states.append(status);
    }
    void logEntry(const QString &entry)
    {
        entries.append(entry);
    }
};

// Program and script share this process and its main thread but not their bus connection. Every
// wait therefore has to keep the event loop running, or the window's side could not answer. Each
// test function builds its own window and DBusInterface, while the service name, the script's
// connection and the listener last for the whole run.
class DBusInterfaceTest : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase only after its check of the bus has passed, so it may still be null in
    // cleanupTestCase, where deleting it does nothing.
    TestEnvironment *environment = nullptr;
    // A script's connection: its calls and signals go through the bus.
    QDBusConnection script{QString()};
    // Shared by all test functions and never reset by itself: a test that counts signals clears
    // the lists first, once its window has settled.
    Listener listener;

    // The call's reply, once it came.
    QDBusMessage call(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message
            = QDBusMessage::createMethodCall(QLatin1String(ScriptBus::service), QLatin1String(ScriptBus::path), QLatin1String(ScriptBus::interface), method);
        message.setArguments(arguments);
        // Asynchronous because the object that answers lives in this same thread. A blocking call
        // would stop the event loop that has to produce the reply, and would end only by its
        // timeout.
        QDBusPendingCall pending = script.asyncCall(message);
        if (!QTest::qWaitFor(
                [&pending]() {
                    return pending.isFinished();
                },
                10000)) {
            // After ten seconds without a reply the result is a message of type InvalidMessage,
            // which callers see as "not a ReplyMessage" just as they see an error.
            return {};
        }
        return pending.reply();
    }
    // Gives the first value of a reply. An error, a timeout or a reply without values all give an
    // invalid QVariant, which differs from QVariant(false), so a failed call cannot pass for a
    // refusal. Methods that are checked only for having been answered go through call() instead.
    QVariant answer(const QString &method, const QVariantList &arguments = {})
    {
        const QDBusMessage reply = call(method, arguments);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
    }
    // A map arrives as a QDBusArgument still to be unpacked, hence the cast; without an answer the
    // map is empty.
    QVariantMap status()
    {
        return qdbus_cast<QVariantMap>(answer(QStringLiteral("Status")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before anything touches the bus, as the next steps claim the program's service
        // name there.
        QVERIFY2(qEnvironmentVariableIsSet("TELVANE_PRIVATE_SESSION_BUS"), "run through run-with-dbus.sh, never on the machine's own bus");
        environment = new TestEnvironment;
        environment->recordMessages();
        // The test owns the name itself, for all test functions; telvanectlThroughTheBus gives it
        // up for a while and takes it back.
        QVERIFY(QDBusConnection::sessionBus().registerService(QLatin1String(ScriptBus::service)));
        // A connection name of its own opens a second connection to the same bus, next to the
        // shared one that sessionBus() returns for the program's side.
        script = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("script"));
        QVERIFY(script.isConnected());
        // Connected once, before any window exists: the match is on service, path and interface,
        // not on an object, so it serves the DBusInterface of each test in turn. Comparing with a
        // QByteArray compares the characters; two plain char pointers would compare addresses.
        for (const char *name : {"StateChanged", "LogEntry"}) {
            QVERIFY(script.connect(QLatin1String(ScriptBus::service),
                                   QLatin1String(ScriptBus::path),
                                   QLatin1String(ScriptBus::interface),
                                   QLatin1String(name),
                                   &listener,
                                   name == QByteArray("StateChanged") ? SLOT(stateChanged(QVariantMap)) : SLOT(logEntry(QString))));
        }
    }

    void cleanupTestCase()
    {
        // Forgets the connection's name only; the script member keeps a reference to the
        // connection until it is destroyed.
        QDBusConnection::disconnectFromBus(QStringLiteral("script"));
        delete environment;
    }

    // Each call does what the window's button does, and a script hears of each change
    // once, and of nothing while nothing changes.
    void serverCommands()
    {
        // Declared first so that it is destroyed last: the interface goes before the window it was
        // given, and both go before the server that the window polls.
        FakeWebManager manager;
        manager.serveStopped();
        Options::setManagerHostNameOrIP(QStringLiteral("127.0.0.1"));
        Options::setManagerPortNumber(QString::number(manager.port()));
        MainWindow window;
        MainWindowTestAccess::settle(window);
        DBusInterface interface(&window);
        MainWindowTestAccess::showOwnManager(window);
        // The steps below change what the fake manager serves and then wait for a later poll to
        // bring it in, so polling has to go on throughout.
        MainWindowTestAccess::statusTimer(window).start();

        // The expression is evaluated anew at each try, so each try is a fresh call over the bus.
        // The lines after it need no waiting once the profiles are there.
        QTRY_COMPARE_WITH_TIMEOUT(status().value(QStringLiteral("profiles")).toStringList(), QStringList{QStringLiteral("Simulators")}, 20000);
        QCOMPARE(status().value(QStringLiteral("manager")).toString(), QStringLiteral("online"));
        QCOMPARE(status().value(QStringLiteral("server")).toString(), QStringLiteral("stopped"));
        QCOMPARE(answer(QStringLiteral("Profiles")).toStringList(), QStringList{QStringLiteral("Simulators")});
        // Drops what was heard while the window came up; the sizes checked from here on count from
        // zero.
        listener.states.clear();
        listener.entries.clear();

        // A change that scripts are not told of: the port of a profile whose server is
        // stopped.
        QSignalSpy coreChanges(&MainWindowTestAccess::core(window), &Observatory::stateChanged);
        // The spy on the core proves that the new port was noticed. Without it, an empty list of
        // states could just mean that no poll had come round yet.
        manager.setAnswer("GET", WebManagerClient::profilesPath, 200, R"([{"id":1,"name":"Simulators","port":7625,"autostart":0,"autoconnect":0}])");
        QTRY_COMPARE_WITH_TIMEOUT(coreChanges.size(), 1, 10000);
        manager.clearRequests();
        // A second status request after the clearing means that polling went on past the change,
        // which gives a wrongly sent signal time to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(manager.paths("GET").count(WebManagerClient::serverStatusPath) >= 2, 20000);
        QCOMPARE(listener.states.size(), 0);
        manager.serveStopped();

        QCOMPARE(answer(QStringLiteral("StartServer"), {QStringLiteral("NoSuch")}), QVariant(false));
        QCOMPARE(answer(QStringLiteral("StartServer"), {QStringLiteral("Simulators")}), QVariant(true));
        // Requests were cleared before both StartServer calls, so this exact list also shows that
        // the unknown profile posted nothing.
        QTRY_COMPARE_WITH_TIMEOUT(manager.paths("POST"), QByteArrayList{"/api/server/start/Simulators"}, 10000);
        // Served only once the POST has been seen; earlier, a poll could report a running server
        // that the script's command had not started.
        manager.serveRunning("Simulators", {FakeWebManager::driver("Telescope Simulator", "indi_simulator_telescope")});
        QTRY_COMPARE_WITH_TIMEOUT(listener.states.size(), 1, 10000);
        const QVariantMap running = listener.states.constFirst();
        QCOMPARE(running.value(QStringLiteral("server")).toString(), QStringLiteral("running"));
        QCOMPARE(running.value(QStringLiteral("profile")).toString(), QStringLiteral("Simulators"));
        QCOMPARE(running.value(QStringLiteral("address")).toString(), QStringLiteral("127.0.0.1:7624"));
        // Containers nested in the map can still be packed as QDBusArgument, so the list and each
        // map in it need a cast of their own. Lists of strings arrive as a QStringList, which is
        // why the profiles above need none.
        const QVariantList drivers = qdbus_cast<QVariantList>(running.value(QStringLiteral("drivers")));
        QCOMPARE(drivers.size(), 1);
        const QVariantMap driver = qdbus_cast<QVariantMap>(drivers.constFirst());
        QCOMPARE(driver.value(QStringLiteral("label")).toString(), QStringLiteral("Telescope Simulator"));
        QCOMPARE(driver.value(QStringLiteral("state")).toString(), QStringLiteral("running"));
        // The window shows what the script started.
        QTRY_COMPARE_WITH_TIMEOUT(MainWindowTestAccess::ui(window)->serverStatusDisplay->text(), QStringLiteral("Online"), 10000);

        // Polls that change nothing say nothing.
        manager.clearRequests();
        QTRY_VERIFY_WITH_TIMEOUT(manager.paths("GET").count(WebManagerClient::serverStatusPath) >= 3, 20000);
        QCOMPARE(listener.states.size(), 1);
        QCOMPARE(listener.entries, QStringList());

        // The fake manager serves only the Telescope Simulator, so this name matches no driver and
        // is refused.
        QCOMPARE(answer(QStringLiteral("RestartDriver"), {QStringLiteral("CCD Simulator")}), QVariant(false));
        // The space in the driver's name travels as %20, and the answer has to be set under that
        // encoded path to be found.
        manager.setAnswer("POST", "/api/drivers/restart/Telescope%20Simulator", 200, R"({"message":"Driver restarted"})");
        manager.clearRequests();
        QCOMPARE(answer(QStringLiteral("RestartDriver"), {QStringLiteral("Telescope Simulator")}), QVariant(true));
        QTRY_COMPARE_WITH_TIMEOUT(manager.paths("POST"), QByteArrayList{"/api/drivers/restart/Telescope%20Simulator"}, 10000);
        // Logged as the button logs it; refused, it goes into the log too, and the script
        // hears of both.
        QTRY_COMPARE_WITH_TIMEOUT(listener.entries.size(), 1, 10000);
        QVERIFY2(listener.entries.constFirst().endsWith(QLatin1String("INDI: restarting driver Telescope Simulator")),
                 qPrintable(listener.entries.constFirst()));
        manager.removeAnswer("POST", "/api/drivers/restart/Telescope%20Simulator");
        // Still true although the manager no longer has an answer for this path: the return value
        // says that the restart was asked for, not that it worked. The failure comes later, as the
        // last of the two entries that take the count from 1 to 3.
        QCOMPARE(answer(QStringLiteral("RestartDriver"), {QStringLiteral("Telescope Simulator")}), QVariant(true));
        QTRY_COMPARE_WITH_TIMEOUT(listener.entries.size(), 3, 10000);
        QVERIFY2(listener.entries.constLast().contains(QLatin1String("INDI: Error communicating with INDI Web Manager")),
                 qPrintable(listener.entries.constLast()));
        // Counted from the newest entry, with the same text as the signal carried: 1 gives the
        // error just heard, 0 gives an empty list.
        QCOMPARE(answer(QStringLiteral("RecentLog"), {1}).toStringList(), QStringList{listener.entries.constLast()});
        QCOMPARE(answer(QStringLiteral("RecentLog"), {0}).toStringList(), QStringList());
        // Neither restart counted as a change of state; the only one so far is the server's start.
        QCOMPARE(listener.states.size(), 1);

        manager.clearRequests();
        QCOMPARE(answer(QStringLiteral("StopServer")), QVariant(true));
        QTRY_COMPARE_WITH_TIMEOUT(manager.paths("POST"), QByteArrayList{WebManagerClient::stopPath}, 10000);
        manager.serveStopped();
        QTRY_COMPARE_WITH_TIMEOUT(listener.states.size(), 2, 10000);
        QCOMPARE(listener.states.constLast().value(QStringLiteral("server")).toString(), QStringLiteral("stopped"));
        // With the server already stopped there is nothing to stop, so the call is refused.
        QCOMPARE(answer(QStringLiteral("StopServer")), QVariant(false));

        // Hidden first, so that only ShowWindow can make it visible again.
        window.hide();
        QVERIFY(call(QStringLiteral("ShowWindow")).type() == QDBusMessage::ReplyMessage);
        QTRY_VERIFY(window.isVisible());
    }

    // A flood of output goes out over the bus only in part, and a script is told how
    // much was left out; the program's own entries go out all the same.
    void outputFloodInPart()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        DBusInterface interface(&window);
        listener.entries.clear();
        Observatory &core = MainWindowTestAccess::core(window);
        const QByteArray line(99, 'o');
        QByteArray flood;
        // Each round adds 99 characters and a newline, so the flood is the first multiple of 100
        // above the limit: with a limit of 1000 it would be 1100 characters.
        while (flood.size() <= ScriptBus::logSignalCharacters) {
            flood += line + '\n';
        }
        // Emitted straight from the core, with no web manager involved. This first piece goes out
        // whole although it alone exceeds the limit; the three lines after it are then held back
        // and only counted.
        Q_EMIT core.outputReceived(nullptr, flood);
        Q_EMIT core.outputReceived(nullptr, "left\nout\nhere\n");
        Q_EMIT core.logEntry(QStringLiteral("the program's own"));
        QTRY_COMPARE_WITH_TIMEOUT(listener.entries.size(), 3, 10000);
        // One less than was sent: the final newline is cut off and nothing is put in front. The
        // program's own entry comes next, ahead of the notice about the 3 lines left out.
        QCOMPARE(listener.entries.at(0).size(), flood.size() - 1);
        QVERIFY2(listener.entries.at(1).endsWith(QLatin1String("the program's own")), qPrintable(listener.entries.at(1)));
        QVERIFY2(listener.entries.at(2).contains(QLatin1String(" 3 lines of the web manager's output")), qPrintable(listener.entries.at(2)));
        // The log itself has everything.
        QVERIFY(answer(QStringLiteral("RecentLog"), {2}).toStringList().constFirst().endsWith(QLatin1String("out\nhere")));
    }

    // telvanectl's commands that go through the running program, and what it says
    // when nothing holds the name.
    void telvanectlThroughTheBus()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        DBusInterface interface(&window);
        // Two entries, so that asking for one line has something to leave out.
        Q_EMIT MainWindowTestAccess::core(window).logEntry(QStringLiteral("first"));
        Q_EMIT MainWindowTestAccess::core(window).logEntry(QStringLiteral("second"));
        const auto run = [](QProcess &program, const QStringList &arguments) {
            program.start(QStringLiteral(TELVANECTL_EXECUTABLE), arguments);
        };
        // Waits with the event loop running, because telvanectl's calls are answered by this very
        // process. QProcess::waitForFinished would block the thread, and the child would wait for
        // an answer that cannot come.
        const auto ended = [](QProcess &program) {
            return QTest::qWaitFor(
                [&program]() {
                    return program.state() == QProcess::NotRunning;
                },
                10000);
        };

        QProcess recent;
        run(recent, {QStringLiteral("log"), QStringLiteral("--lines"), QStringLiteral("1")});
        QVERIFY(ended(recent));
        QCOMPARE(recent.exitCode(), 0);
        const QList<QByteArray> lines = recent.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.constFirst().endsWith("second"), lines.constFirst().constData());

        // Followed: the new entries as they come, until the program's name goes.
        QProcess follow;
        // With 0 lines nothing older is printed, so whatever it prints was logged while it
        // followed.
        run(follow, {QStringLiteral("log"), QStringLiteral("--follow"), QStringLiteral("--lines"), QStringLiteral("0")});
        QVERIFY(follow.waitForStarted());
        QByteArray followed;
        QVERIFY(QTest::qWaitFor(
            [&]() {
                // Once it listens, which it shows by nothing; an entry each time round.
                Q_EMIT MainWindowTestAccess::core(window).logEntry(QStringLiteral("later"));
                // Collected over the rounds, since output may arrive in pieces.
                followed += follow.readAllStandardOutput();
                return followed.contains("later");
            },
            10000));

        QProcess manager;
        run(manager, {QStringLiteral("manager"), QStringLiteral("stop")});
        QVERIFY(ended(manager));
        QCOMPARE(manager.exitCode(), 0);
        QTRY_VERIFY(!MainWindowTestAccess::webManagerStarted(window));

        QVERIFY(QDBusConnection::sessionBus().unregisterService(QLatin1String(ScriptBus::service)));
        // Takes the name back when the function ends, also when a check returns early;
        // ownWebManager runs next and calls the program by that name. Until then the name stays
        // free, which the last telvanectl call here relies on.
        const auto registerAgain = qScopeGuard([]() {
            QDBusConnection::sessionBus().registerService(QLatin1String(ScriptBus::service));
        });
        QVERIFY(ended(follow));
        QCOMPARE(follow.exitCode(), 0);
        QProcess notRunning;
        run(notRunning, {QStringLiteral("manager"), QStringLiteral("start")});
        QVERIFY(ended(notRunning));
        QCOMPARE(notRunning.exitCode(), 1);
        QVERIFY2(notRunning.readAllStandardError().contains("Telvane is not running"), "the message names the cause");
    }

    // The program's own web manager, started and stopped by a script, with the log
    // entries the window's buttons make.
    void ownWebManager()
    {
        environment->replace(ExternalPrograms::systemIndiWeb, QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/fake-indi-web.py"));
        const bool defaultPort = Options::managerPortNumberDefault();
        const QString port = Options::managerPortNumber();
        // The options outlive this function, so both are put back however it ends. The lambda
        // holds references, so the saved values have to be declared before the guard.
        const auto restore = qScopeGuard([&]() {
            Options::setManagerPortNumberDefault(defaultPort);
            Options::setManagerPortNumber(port);
        });
        Options::setManagerPortNumberDefault(false);
        Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
        MainWindow window;
        MainWindowTestAccess::settle(window);
        DBusInterface interface(&window);
        listener.states.clear();
        listener.entries.clear();

        // The reply shows only that the call was taken. The manager comes up later, so its state
        // is asked for again and again below.
        QVERIFY(call(QStringLiteral("StartWebManager")).type() == QDBusMessage::ReplyMessage);
        QTRY_COMPARE_WITH_TIMEOUT(status().value(QStringLiteral("manager")).toString(), QStringLiteral("online"), 15000);
        QVERIFY(MainWindowTestAccess::webManagerStarted(window));
        // The first signal since the lists were cleared already says "online": no step in between
        // was announced to scripts.
        QCOMPARE(listener.states.constFirst().value(QStringLiteral("manager")).toString(), QStringLiteral("online"));

        QVERIFY(call(QStringLiteral("StopWebManager")).type() == QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(!MainWindowTestAccess::webManagerStarted(window), 15000);
        // Looks for this one text because other entries may stand in the same list; two shutdown
        // entries would not pass.
        QTRY_VERIFY_WITH_TIMEOUT(listener.entries.filter(QStringLiteral("INDI Web Manager Shut down successfully.")).size() == 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(listener.states.constLast().value(QStringLiteral("manager")).toString(), QStringLiteral("offline"), 10000);
    }
};

// Starts a full widget application, which MainWindow needs. The moc file is included below because
// the classes with Q_OBJECT are defined in this source file rather than in a header.
QTEST_MAIN(DBusInterfaceTest)

#include "dbusinterfacetest.moc"
