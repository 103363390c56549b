// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The program on a session bus of its own: a second start hands over to the first,
// the tray item, read by a stand-in StatusNotifierWatcher, says nothing while
// nothing changes, and notifications reach the desktop's notification server.
#include "fakewebmanager.h"
#include "mainwindowtestaccess.h"
#include "testenvironment.h"
#include "webmanagerapi.h"

#include <KDBusService>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

class DesktopBusTest : public QObject
{
    Q_OBJECT

private:
    TestEnvironment *environment = nullptr;
    KDBusService *busService = nullptr;
    QProcess watcher;
    QByteArray watcherOutput;
    // The reversed organisation domain and the application name, as KDBusService has it.
    const QString serviceName = QStringLiteral("org.telvane.telvane");

    bool watcherSaid(const QByteArray &line)
    {
        watcherOutput += watcher.readAllStandardOutput();
        return watcherOutput.contains(QByteArray(line + '\n'));
    }

    // The stand-in tray host and notification server, started once and shared by the
    // tests that need it.
    bool watcherReady()
    {
        if (watcher.state() == QProcess::NotRunning) {
            watcherOutput.clear();
            watcher.start(QStringLiteral(STANDIN_WATCHER), QStringList());
        }
        return QTest::qWaitFor(
            [this]() {
                return watcherSaid("ready");
            },
            10000);
    }

    // The program's notification events, where KNotification looks for them.
    static bool eventsInstalled()
    {
        const QString events = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/knotifications6");
        QFile::remove(events + QStringLiteral("/telvane.notifyrc"));
        return QDir().mkpath(events) && QFile::copy(QStringLiteral(TELVANE_SOURCE_DIR "/data/telvane.notifyrc"), events + QStringLiteral("/telvane.notifyrc"));
    }

    // The stand-in's line that follows the last one given, once it has come.
    QByteArray lineAfter(const QByteArray &line)
    {
        watcherSaid(QByteArray());
        const qsizetype at = watcherOutput.lastIndexOf(QByteArray(line + '\n'));
        if (at < 0) {
            return {};
        }
        const qsizetype start = at + line.size() + 1;
        const qsizetype end = watcherOutput.indexOf('\n', start);
        return end < 0 ? QByteArray() : watcherOutput.mid(start, end - start);
    }

    // The signal lines of dbus-monitor's output that a program sent.
    static QByteArrayList signalsSent(const QByteArray &output)
    {
        QByteArrayList sent;
        const QByteArrayList lines = output.split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("signal ") && !line.contains("sender=org.freedesktop.DBus ")) {
                sent.append(line);
            }
        }
        return sent;
    }

    // The program in a scratch home of its own, telling which boxes it shows.
    void startProgram(QProcess &program, const QString &name)
    {
        const QString home = environment->home.filePath(name);
        QVERIFY(QDir().mkpath(home));
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("HOME"), home);
        variables.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        variables.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;telvane.messagebox.debug=true"));
        program.setProcessEnvironment(variables);
        program.start(QStringLiteral(TELVANE_EXECUTABLE), QStringList());
        QVERIFY(program.waitForStarted());
    }

    static bool shows(QProcess &program, QByteArray &output, const QByteArray &text, int timeout)
    {
        return QTest::qWaitFor(
            [&]() {
                output += program.readAllStandardError();
                return output.contains(text);
            },
            timeout);
    }

    // Only to a process of the test's own that runs: never to a process group.
    static void send(QProcess &program, int signal)
    {
        if (program.processId() > 0) {
            ::kill(pid_t(program.processId()), signal);
        }
    }

    // A second start that has said what went wrong ends with 1, also when its box is
    // ended by a signal instead of the user.
    static void endsWithFailure(QProcess &second)
    {
        send(second, SIGTERM);
        QVERIFY(second.waitForFinished(2000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("TELVANE_PRIVATE_SESSION_BUS"), "run through run-with-dbus.sh, never on the machine's own bus");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        environment = new TestEnvironment;
        // The names under which the program itself claims the bus.
        QCoreApplication::setApplicationName(QStringLiteral("telvane"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("telvane.org"));
    }

    void cleanupTestCase()
    {
        if (watcher.state() != QProcess::NotRunning) {
            watcher.kill();
            watcher.waitForFinished();
        }
        delete busService;
        delete environment;
    }

    // Before the test's own service takes the name. A first instance that is frozen
    // holds the name but cannot answer: the second waits 5 s for it, not longer, and
    // says so.
    void secondStartGivesUpOnFrozenFirst()
    {
        QProcess first;
        startProgram(first, QStringLiteral("frozen-first"));
        QVERIFY(QTest::qWaitFor(
            [&]() {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName).value();
            },
            30000));
        QVERIFY(first.processId() > 0 && ::kill(pid_t(first.processId()), SIGSTOP) == 0);
        const auto thaw = qScopeGuard([&]() {
            send(first, SIGCONT);
            send(first, SIGTERM);
            first.waitForFinished(5000);
        });

        QProcess second;
        QElapsedTimer clock;
        clock.start();
        startProgram(second, QStringLiteral("frozen-second"));
        QByteArray output;
        QVERIFY2(shows(second, output, "Shown: message | Telvane is already running but does not answer", 10000), output.constData());
        QVERIFY2(clock.elapsed() >= 4500 && clock.elapsed() < 7000, qPrintable(QString::number(clock.elapsed())));
        endsWithFailure(second);

        // Woken again, the first ends on SIGTERM as after Quit, its first-start box open.
        send(first, SIGCONT);
        send(first, SIGTERM);
        QVERIFY(first.waitForFinished(5000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
    }

    // Another program that holds the name answers, but not as Telvane does.
    void secondStartTellsOfForeignHolder()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerService(serviceName));
        const auto release = qScopeGuard([&]() {
            bus.unregisterService(serviceName);
        });

        QProcess second;
        startProgram(second, QStringLiteral("foreign-second"));
        QByteArray output;
        QVERIFY2(shows(second, output, "Shown: message | Another program holds the name org.telvane.telvane on the session bus", 6000), output.constData());
        endsWithFailure(second);
    }

    void secondStartRaisesFirst_data()
    {
        QTest::addColumn<bool>("duringStartUp");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("after the start-up") << false << QStringList();
        // Its start-up decisions wait for answers in event loops of their own.
        QTest::newRow("while the start-up waits for an answer") << true << QStringList();
        // Handed over as a command line instead of a plain activation.
        QTest::newRow("with an argument") << false << QStringList{QStringLiteral("--hidden")};
    }

    // The second start raises the first window and ends with 0, having asked and
    // stopped nothing: its web manager is never even asked whether it runs.
    void secondStartRaisesFirst()
    {
        QFETCH(bool, duringStartUp);
        QFETCH(QStringList, arguments);
        // Registered once: a process cannot claim the name again.
        if (!busService) {
            busService = new KDBusService(KDBusService::Unique | KDBusService::NoExitOnFailure);
        }
        KDBusService &service = *busService;
        QVERIFY(service.isRegistered());
        const auto restore = qScopeGuard([&]() {
            environment->recordMessages();
        });

        FakeWebManager manager;
        manager.serveStopped();
        const QString config = environment->home.filePath(QStringLiteral("second/config"));
        QVERIFY(QDir().mkpath(config));
        QFile settings(config + QStringLiteral("/Telvanerc"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[NetworkConfiguration]\nManagerHostNameOrIP=127.0.0.1\n\n[ManagerConfiguration]\nManagerPortNumber="
                       + QByteArray::number(manager.port()) + "\nManagerPortNumberDefault=false\n");
        settings.close();

        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), this->environment->home.filePath(QStringLiteral("second")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        bool raised = false;
        const auto startSecond = [&](QWidget *window) {
            window->hide();
            second.start(QStringLiteral(TELVANE_EXECUTABLE), arguments);
            raised = second.waitForStarted()
                && QTest::qWaitFor(
                         [window]() {
                             return window->isVisible();
                         },
                         30000);
        };
        if (duringStartUp) {
            // Answered only once the second start has come through, as a user might.
            MessageBox::setAnswerer([&](const MessageRequest &) {
                const auto windows = QApplication::topLevelWidgets();
                for (QWidget *window : windows) {
                    if (window->inherits("MainWindow") && second.state() == QProcess::NotRunning && !raised) {
                        startSecond(window);
                    }
                }
                return MessageAnswer{};
            });
        }
        MainWindow window(nullptr, false, &service);
        MainWindowTestAccess::settle(window);
        if (!duringStartUp) {
            startSecond(&window);
        }

        QVERIFY(raised);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(manager.requests().isEmpty());
    }

    // The watcher reads state and tooltip over the bus, and a poll that changes
    // nothing sends no signal at all.
    void idleTrayIsQuiet()
    {
        QVERIFY(watcherReady());

        FakeWebManager manager;
        manager.serveRunning("Simulators", {FakeWebManager::driver("Telescope Simulator", "indi_simulator_telescope")});
        Options::setManagerHostNameOrIP(QStringLiteral("127.0.0.1"));
        Options::setManagerPortNumber(QString::number(manager.port()));
        MainWindow window;
        MainWindowTestAccess::settle(window);
        MainWindowTestAccess::showOwnManager(window);
        MainWindowTestAccess::statusTimer(window).start();

        QTRY_VERIFY_WITH_TIMEOUT(watcherSaid("tooltip: Telvane | INDI Web Manager: Online | INDI Server: Online at 127.0.0.1:7624"), 20000);
        QVERIFY(watcherSaid("status: Active"));
        QVERIFY(watcherSaid("light: #27ae60"));
        // One more whole poll, so that nothing of the first ones is still on its way.
        manager.clearRequests();
        QTRY_VERIFY_WITH_TIMEOUT(manager.paths("GET").count(WebManagerClient::serverStatusPath) >= 2, 20000);

        // Every signal on this bus: the item has a connection of its own, and the
        // menu goes with it; only the bus's own greeting to the monitor is left out.
        QProcess monitor;
        monitor.start(QStringLiteral("dbus-monitor"), {QStringLiteral("--session"), QStringLiteral("type='signal'")});
        QVERIFY(monitor.waitForStarted());
        QByteArray seen;
        QTRY_VERIFY_WITH_TIMEOUT((seen += monitor.readAllStandardOutput()).contains("member=Name"), 10000);
        QTest::qWait(200);
        monitor.readAllStandardOutput();

        manager.clearRequests();
        QTRY_VERIFY_WITH_TIMEOUT(manager.paths("GET").count(WebManagerClient::serverStatusPath) >= 3, 20000);
        seen = monitor.readAllStandardOutput();
        QCOMPARE(signalsSent(seen), QByteArrayList());

        // The monitor does see the item when something changes.
        manager.serveStopped();
        QTRY_VERIFY_WITH_TIMEOUT((seen += monitor.readAllStandardOutput()).contains("interface=org.kde.StatusNotifierItem; member=NewToolTip"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(watcherSaid("light: #f67400"), 20000);
        monitor.kill();
        monitor.waitForFinished();
    }

    // The notification library is loaded with the first notification, not at start.
    void notificationReachesTheDesktop()
    {
        QVERIFY(watcherReady());
        QVERIFY(eventsInstalled());

        const auto loadedLibraries = []() {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
        };
        // Where the process's mappings cannot be read, only the notification is checked.
        const QByteArray loadedBefore = loadedLibraries();
        QVERIFY(!loadedBefore.contains("libKF6Notifications"));

        Notifications::setSender({});
        const auto restore = qScopeGuard([this]() {
            environment->recordNotifications();
        });
        Notifications::notifyServerStopped(QStringLiteral("Simulators"));
        QTRY_VERIFY_WITH_TIMEOUT(
            watcherSaid("notification: INDI server stopped | The INDI server of the profile \"Simulators\" stopped although nobody asked it to."), 20000);
        QCOMPARE(loadedLibraries().contains("libKF6Notifications"), !loadedBefore.isEmpty());
    }

    void notificationsBehave_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<QByteArray>("shown");
        QTest::addColumn<bool>("persistent");
        QTest::newRow("server stopped") << 0 << QByteArray("notification: INDI server stopped | The INDI server stopped although nobody asked it to.") << false;
        QTest::newRow("not answering") << 1
                                       << QByteArray(
                                              "notification: INDI Web Manager not answering | The INDI Web Manager is running but has not answered the status "
                                              "requests for a while.")
                                       << false;
        QTest::newRow("manager ended") << 2 << QByteArray("notification: INDI Web Manager ended unexpectedly | It ended with signal 9.") << true;
        QTest::newRow("driver stopped") << 3
                                        << QByteArray(
                                               "notification: INDI driver stopped | The INDI driver \"CCD Simulator\" stopped although nobody asked it to.")
                                        << true;
    }

    // Only what must be read stays; the others go after the desktop's time-out. A
    // click on any popup shows the window.
    void notificationsBehave()
    {
        QFETCH(int, event);
        QFETCH(QByteArray, shown);
        QFETCH(bool, persistent);
        QVERIFY(watcherReady());
        QVERIFY(eventsInstalled());

        int clicks = 0;
        Notifications::setSender({});
        Notifications::setShowWindow([&clicks]() {
            ++clicks;
        });
        const auto restore = qScopeGuard([this]() {
            environment->recordNotifications();
            Notifications::setShowWindow({});
        });
        switch (event) {
        case 0:
            Notifications::notifyServerStopped(QString());
            break;
        case 1:
            Notifications::notifyManagerNotAnswering();
            break;
        case 2:
            Notifications::notifyManagerEnded(QStringLiteral("signal 9"), {});
            break;
        default:
            Notifications::notifyDriverStopped(QStringLiteral("CCD Simulator"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!lineAfter(shown).isEmpty(), 20000);
        const QByteArrayList sent = lineAfter(shown).split(' ');
        // "sent: id N, timeout T, actions KEYS"
        QCOMPARE(sent.size(), 7);
        const QByteArray id = sent[2].chopped(1);
        QCOMPARE(sent[4].chopped(1) == "0", persistent);
        QVERIFY2(sent[6].split(',').contains("default"), sent[6].constData());

        QDBusMessage click = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                            QStringLiteral("/org/freedesktop/Notifications"),
                                                            QStringLiteral("org.freedesktop.Notifications"),
                                                            QStringLiteral("Click"));
        click << id.toUInt() << QStringLiteral("default");
        QCOMPARE(QDBusConnection::sessionBus().call(click).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, 10000);
    }
};

QTEST_MAIN(DesktopBusTest)
#include "desktopbustest.moc"
