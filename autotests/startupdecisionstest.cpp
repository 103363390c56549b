// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "fakewebmanager.h"
#include "mainwindowtestaccess.h"
#include "testenvironment.h"
#include "testhelpers.h"
#include "webmanagerapi.h"

#include <KConfigDialog>

#include <QCloseEvent>
#include <QFile>
#include <QTest>

// The decisions the main window makes when it opens and when it is closed.
class StartupDecisionsTest : public QObject
{
    Q_OBJECT

private:
    TestEnvironment *environment = nullptr;
    QString python;
    QString venv;
    // The answers given to the close question: index of the custom button, -1 for Escape.
    int closeAnswer = -1;
    QMessageBox::StandardButton questionAnswer = QMessageBox::No;

    static QString log(MainWindow &window)
    {
        return TestHelpers::logText(window);
    }

private Q_SLOTS:
    void initTestCase()
    {
        environment = new TestEnvironment;
        // Message requests end here. Each is recorded first, then answered by its kind: custom
        // buttons mark the close question, a Yes button any other question, and the rest is only
        // acknowledged. The two answer members are read when the question comes, so a test may set
        // them after the window is open.
        MessageBox::setAnswerer([this](const MessageRequest &request) {
            environment->messages.append(request);
            MessageAnswer answer;
            if (!request.customButtons.isEmpty()) {
                answer.customButton = closeAnswer;
            } else if (request.buttons & QMessageBox::Yes) {
                answer.button = questionAnswer;
            } else {
                answer.button = QMessageBox::Ok;
            }
            return answer;
        });
        python = environment->home.filePath(QStringLiteral("python3"));
        venv = environment->home.filePath(QStringLiteral("venv"));
        QDir().mkpath(venv + QStringLiteral("/bin"));
        QVERIFY(TestHelpers::makeFile(python, {}, true));
        // A web manager that runs until it is ended.
        QVERIFY(TestHelpers::makeFile(venv + QStringLiteral("/bin/indi-web"), "#!/bin/sh\nexec sleep 30\n", true));
    }

    void cleanupTestCase()
    {
        delete environment;
    }

    void init()
    {
        // Options outlive a test, so the ones changed below are put back before each row. The port
        // is not among them: tests that change it restore it themselves.
        environment->messages.clear();
        Options::setSystemPython(python);
        Options::setINDIWebVENVPath(venv);
        Options::setAutoLaunchManager(false);
        Options::setAutoHideTelvane(false);
        closeAnswer = -1;
        questionAnswer = QMessageBox::No;
    }

    void configuredAppliesSettings_data()
    {
        QTest::addColumn<bool>("autoLaunch");
        QTest::newRow("no automatic launch") << false;
        QTest::newRow("automatic launch") << true;
    }

    void configuredAppliesSettings()
    {
        QFETCH(bool, autoLaunch);
        Options::setAutoLaunchManager(autoLaunch);

        // The options have to be set by now, because the window makes its start-up decisions from
        // them while it opens and settles.
        MainWindow window;

        MainWindowTestAccess::settle(window);

        QVERIFY(environment->messages.isEmpty());
        QVERIFY(log(window).contains(QStringLiteral("Welcome to Telvane 1.8")));
        QCOMPARE(log(window).contains(QStringLiteral("INDI Web Manager Started.")), autoLaunch);
        QCOMPARE(MainWindowTestAccess::webManagerStarted(window), autoLaunch);
        QVERIFY(!window.findChild<KConfigDialog *>());
        // By the time the user can open the tray menu, it says "Manager: ".
        QCOMPARE(MainWindowTestAccess::managerStatusAction(window)->text(),
                 autoLaunch ? QStringLiteral("Manager: Online") : QStringLiteral("Manager: Offline"));
    }

    void unconfiguredOpensPreferences_data()
    {
        QTest::addColumn<bool>("pythonPresent");
        QTest::addColumn<bool>("indiWebPresent");
        QTest::newRow("python missing") << false << true;
        QTest::newRow("indi-web missing") << true << false;
    }

    void unconfiguredOpensPreferences()
    {
        QFETCH(bool, pythonPresent);
        QFETCH(bool, indiWebPresent);
        if (!pythonPresent) {
            // A path inside the scratch home where nothing exists. The other path keeps its good
            // value from init(), so each row misses one thing only.
            Options::setSystemPython(environment->home.filePath(QStringLiteral("no-python")));
        }
        if (!indiWebPresent) {
            Options::setINDIWebVENVPath(environment->home.filePath(QStringLiteral("no-venv")));
        }
        // Switched on so that the last check means something: a web manager that is wanted must
        // still not start while its configuration is incomplete.
        Options::setAutoLaunchManager(true);

        MainWindow window;

        MainWindowTestAccess::settle(window);

        QCOMPARE(environment->messages.size(), 1);
        const MessageRequest &message = environment->messages.first();
        QCOMPARE(message.title, QStringLiteral("message"));
        QCOMPARE(message.icon, QMessageBox::Information);
        QCOMPARE(message.text,
                 QStringLiteral("Please configure the INDI Web Manager.  The Preferences Dialog will now open. \n\nPython, Pip, and INDIWeb need to be "
                                "installed and configured to use this program.  \n\nINDIWeb can be installed on Linux using the installer button in "
                                "the Preferences Dialog, but python and pip must be installed from the command line."));
        QVERIFY(window.findChild<KConfigDialog *>());
        // The welcome line belongs to the configured start, so its absence shows that the other
        // path was taken.
        QVERIFY(!log(window).contains(QStringLiteral("Welcome to Telvane")));
        QVERIFY(!MainWindowTestAccess::webManagerStarted(window));
    }

    void runningWebManagerIsQuestioned()
    {
        FakeWebManager manager;
        manager.serveStopped();
        // Set before the window opens, as it looks for a running web manager at this port during
        // start-up. The question gets the No from init().
        Options::setManagerPortNumber(QString::number(manager.port()));

        MainWindow window;

        MainWindowTestAccess::settle(window);

        QVERIFY(TestHelpers::messageTexts(environment->messages)
                    .contains(QStringLiteral("Alert, an INDI Webmanager is already running on this computer.  Do you want to quit it?")));
        // The fake manager ends with this test. A closed port keeps later tests from meeting an
        // answer there.
        Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
    }

    void autoHide_data()
    {
        QTest::addColumn<bool>("autoHide");
        QTest::newRow("shown") << false;
        QTest::newRow("hidden") << true;
    }

    void autoHide()
    {
        QFETCH(bool, autoHide);
        Options::setAutoHideTelvane(autoHide);
        MainWindow window;
        QVERIFY(window.isVisible());
        MainWindowTestAccess::settle(window);
        // Gives a late hide or show time to happen, so that the shown row does not pass too early.
        QTest::qWait(50);
        QCOMPARE(window.isVisible(), !autoHide);
    }

    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ownWebManager");
        QTest::addColumn<bool>("closed");
        // Answer 0 is Quit and 1 is Hide, by their order in the question. Escape must behave like
        // Hide.
        QTest::newRow("quit with own web manager") << 0 << true << true;
        QTest::newRow("quit with nothing running") << 0 << false << true;
        QTest::newRow("hide") << 1 << true << false;
        QTest::newRow("escape") << -1 << true << false;
    }

    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, ownWebManager);
        QFETCH(bool, closed);
        Options::setAutoLaunchManager(ownWebManager);
        MainWindow window;
        MainWindowTestAccess::settle(window);
        QCOMPARE(MainWindowTestAccess::webManagerStarted(window), ownWebManager);
        // A QPointer turns null when the process object is deleted, which may happen on shutdown,
        // and the check at the end allows for both.
        QPointer<QProcess> process = MainWindowTestAccess::webManagerProcess(window);
        if (ownWebManager) {
            QVERIFY(process);
            QVERIFY(process->waitForStarted());
        }
        environment->messages.clear();
        closeAnswer = answer;

        if (closed) {
            // Quitting ends the event loop with exit code 0.
            bool accepted = false;
            // Quitting has an effect only on a running event loop. Closing before exec() would
            // lose the quit and exec() would not return, so the close is queued to run inside the
            // loop.
            QTimer::singleShot(0, &window, [&]() {
                accepted = window.close();
            });
            QCOMPARE(QCoreApplication::exec(), 0);
            QVERIFY(accepted);
        } else {
            // close() returns false because the close event is refused, yet the window is hidden,
            // as checked below.
            QVERIFY(!window.close());
        }

        QCOMPARE(environment->messages.size(), 1);
        const MessageRequest &question = environment->messages.first();
        QCOMPARE(question.text, QStringLiteral("Do you really want to quit, or just hide the window?"));
        QCOMPARE(question.customButtons.size(), 2);
        QCOMPARE(question.customButtons.at(0).first, QStringLiteral("Quit"));
        QCOMPARE(question.customButtons.at(0).second, QMessageBox::YesRole);
        QCOMPARE(question.customButtons.at(1).first, QStringLiteral("Hide"));
        QCOMPARE(question.customButtons.at(1).second, QMessageBox::NoRole);

        QVERIFY(!window.isVisible());
        // Only a quit with an own web manager shuts one down. In the hide row closed is false, so
        // the web manager must still run and the shutdown line must be missing.
        const bool stopped = closed && ownWebManager;
        QCOMPARE(MainWindowTestAccess::webManagerStarted(window), ownWebManager && !stopped);
        QCOMPARE(log(window).contains(QStringLiteral("INDI Web Manager Shut down successfully.")), stopped);
        if (stopped) {
            QVERIFY(!process || process->state() == QProcess::NotRunning);
        }
    }

    // A second start while the first waits for the web manager's answers: one web
    // manager runs, and nothing was shut down.
    void nestedStartLeavesOneWebManager()
    {
        FakeWebManager manager;
        FakeWebManager::Answer slowFailure;
        slowFailure.status = 404;
        // The 300 ms keep the first start waiting, so the second one at 100 ms falls into the
        // wait.
        slowFailure.delay = 300;
        manager.setAnswer("GET", WebManagerClient::serverStatusPath, slowFailure);
        Options::setManagerPortNumber(QString::number(manager.port()));
        MainWindow window;
        MainWindowTestAccess::settle(window);
        bool secondAsked = false;
        // Queued before the first start, and run by the event loop while that start waits.
        QTimer::singleShot(100, &window, [&]() {
            MainWindowTestAccess::startWebManager(window);
            secondAsked = true;
        });

        MainWindowTestAccess::startWebManager(window);
        // Covers the case that the timer has not fired by the time the first start returns.
        QTRY_VERIFY(secondAsked);
        MainWindowTestAccess::settle(window);

        QPointer<QProcess> process = MainWindowTestAccess::webManagerProcess(window);
        QVERIFY(process);
        QVERIFY(process->waitForStarted());
        // Looks through all processes the window owns, not only the one it currently points to, so
        // a second web manager that was started and then forgotten would be counted.
        const auto processes = window.findChildren<QProcess *>();
        const auto running = std::count_if(processes.cbegin(), processes.cend(), [](const QProcess *each) {
            return each->state() != QProcess::NotRunning;
        });
        QCOMPARE(running, 1);
        QVERIFY(MainWindowTestAccess::webManagerStarted(window));
        // Two starts, but one line: the start that finds the other under way must not report a
        // launch of its own.
        QCOMPARE(log(window).count(QStringLiteral("INDI Web Manager Started.")), 1);
        QVERIFY(!log(window).contains(QStringLiteral("INDI Web Manager Shut down")));
        Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
    }

    void programEndStopsOwnWebManager()
    {
        Options::setAutoLaunchManager(true);
        MainWindow window;
        MainWindowTestAccess::settle(window);
        QPointer<QProcess> process = MainWindowTestAccess::webManagerProcess(window);
        // The process has to run before the loop ends, or the test would prove nothing about
        // stopping it.
        QVERIFY(process && process->waitForStarted());
        window.hide();

        // The tray's "Quit" on a hidden window: the event loop ends at once.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCOMPARE(QCoreApplication::exec(), 0);

        // The window still exists here, so the web manager was stopped by the end of the event
        // loop and not by the window's destructor.
        QVERIFY(!MainWindowTestAccess::webManagerStarted(window));
        QVERIFY(log(window).contains(QStringLiteral("INDI Web Manager Shut down successfully.")));
        QVERIFY(!process || process->state() == QProcess::NotRunning);
    }
};

QTEST_MAIN(StartupDecisionsTest)
#include "startupdecisionstest.moc"
