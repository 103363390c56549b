// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "childprocesses.h"
#include "fakewebmanager.h"
#include "gapwatch.h"
#include "mainwindowtestaccess.h"
#include "managerlog.h"
#include "testenvironment.h"
#include "testhelpers.h"
#include "webmanagerapi.h"
#include "webmanagerlaunch.h"

#include "buildinfo.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <csignal>
#include <unistd.h>

// The web manager process: its command line, its output and exit in the log, stopping
// it, and applying the settings. A shell script stands in for indi-web and another for
// killall; both only record what they were given.
class WebManagerProcessTest : public QObject
{
    Q_OBJECT

private:
    // Lives from initTestCase() to cleanupTestCase(), so its notifications list spans the tests. A
    // test that counts notifications has to clear the list first, as
    // serverStopNobodyAskedForIsLoggedOnce() does.
    TestEnvironment *environment = nullptr;
    // One folder for the whole run. init() removes the record files in it, but folders that a test
    // makes here, such as gsc or logs, stay until the end. A row that needs a missing path must
    // therefore use a name that no test creates.
    QTemporaryDir scratch;
    QString fakeIndiWeb;
    // The fake learns this path from FAKE_INDI_WEB_RECORD. Tests take the existence of the file as
    // the sign that the fake has run, so a test that expects a second start must remove it before
    // that start.
    QString webRecord;
    QString killallRecord;
    // A link named indiserver to the sleep program: the process carries the name that a sweep by
    // name would hit, yet does nothing but wait.
    QString indiServer;
    QString serverPidFile;
    // Applying the settings rewrites PATH in the test process itself, so init() puts this value
    // back before each window is made.
    QByteArray inheritedPath;
    // Filled by the answerer that init() installs. An empty list after an action means that no
    // message box was shown, neither a question nor a plain notice.
    QList<MessageRequest> questions;
    // Given only when the message box offers this button. A box without it gets Ok instead.
    QMessageBox::StandardButton answer = QMessageBox::No;
    // The window's log as it stood when the last question was asked.
    QString logAtQuestion;
    // The window as its start-up decisions leave it: the settings applied once.
    std::unique_ptr<MainWindow> mainWindow;

    // The eight lines that open the log after the settings were applied, on this system.
    static QStringList welcomeLines()
    {
        // The order counts, because tests compare this list with a slice of the log. The host's
        // values are read at run time, so the same expectation holds on another machine.
        return {
            QStringLiteral("Welcome to Telvane 1.8"),
            QStringLiteral("Build: " TELVANE_BUILD_STAMP),
            QStringLiteral("OS: ") + QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::productVersion(),
            QStringLiteral("API: ") + QSysInfo::buildAbi(),
            QStringLiteral("Arch: ") + QSysInfo::currentCpuArchitecture(),
            QStringLiteral("Kernel Type: ") + QSysInfo::kernelType(),
            QStringLiteral("Kernel Version: ") + QSysInfo::kernelVersion(),
            QStringLiteral("Qt Version: " QT_VERSION_STR),
        };
    }

    // The command line logged for program with the settings of a scratch home.
    static QString defaultCommandLine(const QString &program)
    {
        // Fits the options that init() leaves. No --port appears although init() sets a port
        // number, since the number is passed on only after setManagerPortNumberDefault(false), as
        // the rows of commandLine() show.
        return program + QStringLiteral(" --verbose --xmldir /usr/local/share/indi");
    }

    // Matches a whole log entry, not a part of one. For a fragment, such as a message with a
    // changing number in it, the tests use filter() on the list instead.
    static bool logHas(MainWindow &window, const QString &text)
    {
        return TestHelpers::logTexts(window).contains(text);
    }

    // What the fake web manager was started with, as "key=value" lines.
    QStringList webManagerRecord() const
    {
        // A record that does not exist yet reads as an empty list, so callers may poll before the
        // fake has written anything.
        QFile file(webRecord);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Keeps the order in which the fake was given its arguments. The record has one line for each,
    // so a path with a space stays one element: "arg=/srv/indi conf" gives "/srv/indi conf".
    QStringList recordedArguments() const
    {
        QStringList arguments;
        const QStringList lines = webManagerRecord();
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("arg="))) {
                arguments << line.mid(4);
            }
        }
        return arguments;
    }

    // Returns the value of the first line with this key. The equals sign is part of the match, so
    // asking for PATH does not find a longer key that merely begins with it. The result is empty
    // both for a missing key and for an empty value.
    QString recorded(const QString &key) const
    {
        const QStringList lines = webManagerRecord();
        for (const QString &line : lines) {
            if (line.startsWith(key + QLatin1Char('='))) {
                return line.mid(key.size() + 1);
            }
        }
        return {};
    }

    // Empty when nothing was recorded, whether killall was not called or its configured program
    // does not exist. After one sweep the lines equal sweepArguments().
    QStringList killallCalls() const
    {
        QFile file(killallRecord);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The names one sweep hands to killall, in the order the fake records them. All three come
    // from a single answer of Yes to the question.
    static QStringList sweepArguments()
    {
        return {QStringLiteral("Python"), QStringLiteral("indi-web"), QStringLiteral("indiserver")};
    }

    // A failed check in here returns from this helper only. The test is marked as failed but goes
    // on after the call, so callers must not rely on the offline state for what follows. Most of
    // these checks show something only if fillDisplay() or a start ran before.
    static void expectOffline(MainWindow &window)
    {
        auto *ui = MainWindowTestAccess::ui(window);
        QVERIFY(!MainWindowTestAccess::webManagerStarted(window));
        QCOMPARE(ui->statusDisplay->text(), QStringLiteral("Offline"));
        QCOMPARE(ui->serverStatusDisplay->text(), QStringLiteral("Offline"));
        QCOMPARE(ui->profileBox->count(), 0);
        QCOMPARE(ui->driversDisplay->count(), 0);
        QVERIFY(ui->displayINDIServerPath->text().isEmpty());
        QVERIFY(!MainWindowTestAccess::statusTimer(window).isActive());
    }

    // Fills what stopping must empty, so that a reset shows.
    static void fillDisplay(MainWindow &window)
    {
        auto *ui = MainWindowTestAccess::ui(window);
        MainWindowTestAccess::setINDIServerIndicator(window, true);
        ui->profileBox->addItem(QStringLiteral("Simulators"));
        ui->driversDisplay->addItem(QStringLiteral("Telescope Simulator"));
        ui->displayINDIServerPath->setText(QStringLiteral("127.0.0.1:7624"));
    }

    // Starts the own web manager, one that waits to be killed, and waits until it runs.
    bool startWaitingWebManager(MainWindow &window)
    {
        // Must be set before the start, because the child copies the environment when it is
        // started.
        qputenv("FAKE_INDI_WEB_EXIT", "wait");
        MainWindowTestAccess::startWebManager(window);
        // The record alone is not enough: the file can exist while the output still waits in the
        // pipe. Once the warning is in the log, the event loop has carried the output through, and
        // the log is settled for the test's own checks.
        return QTest::qWaitFor([&]() {
            return QFile::exists(webRecord) && logHas(window, QStringLiteral("fake web manager warning"));
        });
    }

    // The Python web manager, whose INDI server is a program named indiserver that
    // it starts in a session of its own.
    bool startPythonWebManager(MainWindow &window)
    {
        ExternalPrograms::systemIndiWeb = QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/fake-indi-web.py");
        // Makes the port from init() count, so it is passed with --port and the server listens
        // where the window will poll, not at the default port.
        Options::setManagerPortNumberDefault(false);
        MainWindowTestAccess::startWebManager(window);
        return QTest::qWaitFor(
            [&]() {
                // Exactly one such line, so this helper suits only the first start in a test. With
                // an earlier line in the log it would wait the full 15 seconds and return false.
                return TestHelpers::logTexts(window).filter(QStringLiteral("fake web manager listening")).size() == 1;
            },
            15000);
    }

    // The file gains one process id for each server start, so the size counts the starts and
    // last() is the newest server. Ids of servers that have ended stay in the list until init()
    // removes the file.
    QList<qint64> serverPids() const
    {
        QFile file(serverPidFile);
        QList<qint64> pids;
        if (file.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = file.readAll().split('\n');
            for (const QByteArray &line : lines) {
                // The text after the last line break is an empty piece. Without this check it
                // would be read as process id 0 and the number of starts would be one too high.
                if (!line.isEmpty()) {
                    pids << line.toLongLong();
                }
            }
        }
        return pids;
    }

    static void startSimulators(MainWindow &window)
    {
        auto *ui = MainWindowTestAccess::ui(window);
        // The window may already have filled the box from the web manager's own profiles; adding
        // the name again would give a duplicate entry.
        if (ui->profileBox->findText(QStringLiteral("Simulators")) < 0) {
            ui->profileBox->addItem(QStringLiteral("Simulators"));
        }
        // In a box that cannot be edited this selects an existing entry and does nothing for an
        // unknown text, which is why the entry is added first.
        ui->profileBox->setCurrentText(QStringLiteral("Simulators"));
        MainWindowTestAccess::startINDIServer(window);
    }

private Q_SLOTS:
    void initTestCase()
    {
        environment = new TestEnvironment;
        QVERIFY(scratch.isValid());
        fakeIndiWeb = QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/fake-indi-web.sh");
        webRecord = scratch.filePath(QStringLiteral("indi-web-record"));
        killallRecord = scratch.filePath(QStringLiteral("killall-record"));
        // Set in the test's own environment, from which the fakes inherit it through the window.
        // The same holds for the other FAKE_ variables.
        qputenv("FAKE_INDI_WEB_RECORD", QFile::encodeName(webRecord));
        qputenv("FAKE_KILLALL_RECORD", QFile::encodeName(killallRecord));
        // Has to be read before the first window exists, since its start-up applies the settings
        // and replaces PATH.
        inheritedPath = qgetenv("PATH");
        // As the program makes itself: orphans of the web manager come to it.
        QVERIFY(ChildProcesses::becomeSubreaper());
        indiServer = scratch.filePath(QStringLiteral("indiserver"));
        // The link is made once and serves all tests. If no sleep program is found the link cannot
        // be made, and the whole run stops here.
        QVERIFY(QFile::link(QStandardPaths::findExecutable(QStringLiteral("sleep")), indiServer));
        serverPidFile = scratch.filePath(QStringLiteral("indiserver-pids"));
        qputenv("FAKE_INDI_SERVER", QFile::encodeName(indiServer));
        qputenv("FAKE_INDI_SERVER_PID_FILE", QFile::encodeName(serverPidFile));
    }

    // Options, fakes and answerer must be in place before the window is made, because its start-up
    // already reads the settings and may show a message box. Tests that change an option
    // afterwards therefore see the effect only at their own start, stop or update.
    void init()
    {
        Options::self()->setDefaults();
        Options::setManagerHostNameOrIP(QStringLiteral("127.0.0.1"));
        // With nothing answering at this port, starting or updating finds no foreign web manager
        // and asks nothing. The row "update, nothing answers" depends on that.
        Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
        ExternalPrograms::systemIndiWeb = fakeIndiWeb;
        ExternalPrograms::killall = QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/fake-killall");
        QFile::remove(webRecord);
        QFile::remove(killallRecord);
        QFile::remove(serverPidFile);
        // Short, so that restart tests need not wait long. The waits that prove the absence of a
        // restart are chosen longer than this, such as 1000 ms against 200 ms.
        Supervision::restartDelay = std::chrono::milliseconds(200);
        // By default the fake script ends by itself with exit code 0. Tests that need a living web
        // manager set "wait" or "stubborn" before they start it.
        qputenv("FAKE_INDI_WEB_EXIT", "0");
        qunsetenv("FAKE_KILLALL_SLEEP");
        qputenv("PATH", inheritedPath);
        questions.clear();
        logAtQuestion.clear();
        answer = QMessageBox::No;
        // Stands in for the user, so no message box blocks the run. The request is stored first,
        // for the tests to check title, text and buttons.
        MessageBox::setAnswerer([this](const MessageRequest &request) {
            questions.append(request);
            // Null while the window is still being constructed and while it is being destroyed, so
            // a question at those times is recorded without a copy of the log.
            if (mainWindow) {
                logAtQuestion = MainWindowTestAccess::ui(*mainWindow)->webManagerLog->toPlainText();
            }
            // For example, with answer No, a Yes/No question gets No, while the log file notice,
            // which offers Ok alone, gets Ok.
            return MessageAnswer{request.buttons.testFlag(answer) ? answer : QMessageBox::Ok, -1};
        });
        // Any existing file passes for the Python, so that the start-up applies the
        // settings instead of leading into the preferences.
        Options::setSystemPython(QStringLiteral("/bin/sh"));
        // The pointer is set only after the constructor has returned; settle() then lets the
        // start-up work finish before the test begins.
        mainWindow = std::make_unique<MainWindow>();
        MainWindowTestAccess::settle(*mainWindow);
        // Whatever was asked during start-up does not count, so a test may compare the size of the
        // list with the number of its own questions.
        questions.clear();
    }

    void cleanup()
    {
        // Takes the window's web manager with it before the next init() changes options and
        // removes the records. Does nothing after windowGoesWithItsWebManager(), which has already
        // reset the pointer.
        mainWindow.reset();
    }

    void cleanupTestCase()
    {
        // Runs after the last cleanup(), so no window is left that still uses the environment.
        delete environment;
    }

    // An empty drivers, port or conf means that the test leaves that option as init() set it. The
    // last column is the full argument list in the expected order.
    void commandLine_data()
    {
        QTest::addColumn<bool>("verbose");
        QTest::addColumn<QString>("drivers");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("conf");
        QTest::addColumn<QStringList>("arguments");

        const QString defaultDrivers = QStringLiteral("/usr/local/share/indi");
        QTest::newRow("defaults") << true << QString() << QString() << QString()
                                  << QStringList{QStringLiteral("--verbose"), QStringLiteral("--xmldir"), defaultDrivers};
        QTest::newRow("quiet") << false << QString() << QString() << QString() << QStringList{QStringLiteral("--xmldir"), defaultDrivers};
        QTest::newRow("port") << true << QString() << QStringLiteral("9000") << QString()
                              << QStringList{
                                     QStringLiteral("--verbose"), QStringLiteral("--xmldir"), defaultDrivers, QStringLiteral("--port"), QStringLiteral("9000")};
        // The folder has a space on purpose: it must arrive as one argument, not as "/srv/indi"
        // and "conf".
        QTest::newRow("port and conf") << false << QString() << QStringLiteral("9000") << QStringLiteral("/srv/indi conf")
                                       << QStringList{QStringLiteral("--xmldir"),
                                                      defaultDrivers,
                                                      QStringLiteral("--port"),
                                                      QStringLiteral("9000"),
                                                      QStringLiteral("--conf"),
                                                      QStringLiteral("/srv/indi conf")};
        // The relative path is made absolute and tidied: "drivers/./old/../indi//" loses the dot,
        // "old/.." cancels out, the slashes at the end go, and "drivers/indi" is put behind the
        // current folder. From /tmp/run it becomes /tmp/run/drivers/indi.
        QTest::newRow("relative drivers") << false << QStringLiteral("drivers/./old/../indi//") << QString() << QString()
                                          << QStringList{QStringLiteral("--xmldir"), QDir::currentPath() + QStringLiteral("/drivers/indi")};
    }

    void commandLine()
    {
        QFETCH(bool, verbose);
        QFETCH(QString, drivers);
        QFETCH(QString, port);
        QFETCH(QString, conf);
        QFETCH(QStringList, arguments);

        Options::setEnableVerboseMode(verbose);
        if (!drivers.isEmpty()) {
            Options::setINDIDriversPath(drivers);
        }
        // Port and conf each need two options: the value, and the default flag switched off. With
        // the flag left on, the value would not reach the command line.
        if (!port.isEmpty()) {
            Options::setManagerPortNumberDefault(false);
            Options::setManagerPortNumber(port);
        }
        if (!conf.isEmpty()) {
            Options::setINDIConfigPathDefault(false);
            Options::setINDIConfigPath(conf);
        }
        MainWindow &window = *mainWindow;
        MainWindowTestAccess::startWebManager(window);
        QTRY_VERIFY(QFile::exists(webRecord));
        QCOMPARE(recordedArguments(), arguments);
        // Neither the working folder nor the environment is chosen for it.
        QCOMPARE(recorded(QStringLiteral("pwd")), QDir::currentPath());
        QCOMPARE(recorded(QStringLiteral("PATH")), QString::fromLocal8Bit(qgetenv("PATH")));
        const QStringList texts = TestHelpers::logTexts(window);
        const qsizetype started = texts.indexOf(QStringLiteral("INDI Web Manager Started."));
        QVERIFY(started >= 0);
        // The command line is the entry right after the start message. It is joined with plain
        // spaces, so the logged "/srv/indi conf" carries no quotes or backslashes. value() gives
        // an empty string rather than failing if the entry is missing.
        QCOMPARE(texts.value(started + 1), fakeIndiWeb + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        // Waits for the fake's own end, so that the exit is handled while the window still stands
        // and cleanup() finds no running process.
        QTRY_VERIFY(logHas(window, QStringLiteral("INDI Web Manager ended unexpectedly with exit code 0")));
    }

    void outputReachesLogWithoutStamp()
    {
        MainWindow &window = *mainWindow;
        MainWindowTestAccess::startWebManager(window);
        // logLines() is used here instead of logTexts(), because the point is the line as it
        // stands in the log. A time stamp in front would make the comparison of the whole line
        // fail.
        QTRY_VERIFY(TestHelpers::logLines(window).contains(QStringLiteral("fake web manager warning")));
        // Standard output and standard error share one channel, neither stamped.
        QVERIFY(TestHelpers::logLines(window).contains(QStringLiteral("fake web manager ready")));
        QCOMPARE(MainWindowTestAccess::webManagerProcess(window)->processChannelMode(), QProcess::MergedChannels);
    }

    void outputPipeHoldsABurst()
    {
        // The kernel's 64 KiB stopped the web manager at every 64 KiB of a burst
        // until the log had taken in what came before.
        QFile limit(QStringLiteral("/proc/sys/fs/pipe-max-size"));
        if (!limit.open(QIODevice::ReadOnly)) {
            QSKIP("no pipe sizes here");
        }
        // Without privileges a pipe can be enlarged only up to this limit, while root may go
        // beyond it. The text ends with a line break, hence trimmed(). A limit equal to the wanted
        // size is enough; only a smaller one skips the test.
        if (limit.readAll().trimmed().toInt() < ChildProcesses::outputPipeSize && ::geteuid() != 0) {
            QSKIP("pipes of 1 MiB are not allowed here");
        }
        qputenv("FAKE_INDI_WEB_PIPE_SIZE", "1");
        // A failing check leaves the function early. The guard removes the variable in that case
        // too, so later tests do not start their fakes with it.
        const auto unset = qScopeGuard([]() {
            qunsetenv("FAKE_INDI_WEB_PIPE_SIZE");
        });
        MainWindowTestAccess::startWebManager(*mainWindow);
        QTRY_VERIFY(QFile::exists(webRecord));
        QCOMPARE(recorded(QStringLiteral("outputPipeSize")).toInt(), ChildProcesses::outputPipeSize);
    }

    void selfEndedProcess_data()
    {
        QTest::addColumn<QByteArray>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("0") << QByteArray("0") << QStringLiteral("INDI Web Manager ended unexpectedly with exit code 0");
        QTest::newRow("1") << QByteArray("1") << QStringLiteral("INDI Web Manager ended unexpectedly with exit code 1");
    }

    void selfEndedProcess()
    {
        QFETCH(QByteArray, exitCode);
        QFETCH(QString, message);
        // Replaces the "0" from init(). It must come before the start, since the script reads it
        // from the environment it is given.
        qputenv("FAKE_INDI_WEB_EXIT", exitCode);

        MainWindow &window = *mainWindow;
        MainWindowTestAccess::startWebManager(window);
        // Checked directly after the start, before the event loop runs again. The end of the
        // process is handled through the event loop, so the window still shows Online however fast
        // the script was.
        QVERIFY(MainWindowTestAccess::webManagerStarted(window));
        QCOMPARE(MainWindowTestAccess::ui(window)->statusDisplay->text(), QStringLiteral("Online"));
        QVERIFY(MainWindowTestAccess::statusTimer(window).isActive());
        // Filled between the start and the handling of the exit, so that expectOffline() proves
        // the exit emptied the display and not that it was empty anyway.
        fillDisplay(window);

        QTRY_VERIFY(logHas(window, message));
        expectOffline(window);
        // Gone at once: the reason is put in front of the user, with its last words.
        QVERIFY(MainWindowTestAccess::ui(window)->showLog->isChecked());
        const QStringList texts = TestHelpers::logTexts(window);
        const qsizetype heading = texts.indexOf(QStringLiteral("Last output of the INDI Web Manager:"));
        // The message is known to be in the log, so its index is at least 0. A missing heading
        // gives -1 and fails here as well.
        QVERIFY(heading > texts.indexOf(message));
        // The same lines stand further up as normal output. Searching only behind the heading
        // shows that they were repeated there.
        QVERIFY(texts.mid(heading + 1).contains(QStringLiteral("fake web manager ready")));
        QVERIFY(texts.mid(heading + 1).contains(QStringLiteral("fake web manager warning")));
        // Ending by itself sweeps nothing and asks nothing.
        QVERIFY(killallCalls().isEmpty());
        QVERIFY(questions.isEmpty());
    }

    void stopOwnWebManager()
    {
        MainWindow &window = *mainWindow;
        QVERIFY(startWaitingWebManager(window));
        // A guarded pointer, because the window owns the process object and may delete it once the
        // process has ended.
        QPointer<QProcess> process = MainWindowTestAccess::webManagerProcess(window);
        fillDisplay(window);

        MainWindowTestAccess::stopWebManager(window);
        QTRY_COMPARE(process->state(), QProcess::NotRunning);
        // Leaves time for late signals of the ended process, so that a wrong "ended unexpectedly"
        // entry would be in the log before it is checked for below.
        QTest::qWait(50);

        expectOffline(window);
        // Its own web manager is ended by its process id; nothing is ended by name.
        QVERIFY(killallCalls().isEmpty());
        QVERIFY(questions.isEmpty());
        const QStringList texts = TestHelpers::logTexts(window);
        // Counted, not merely looked up: the stop and the following exit of the process must not
        // both report the shut-down.
        QCOMPARE(texts.count(QStringLiteral("INDI Web Manager Shut down successfully.")), 1);
        QVERIFY(texts.filter(QStringLiteral("ended unexpectedly")).isEmpty());
    }

    // A web manager and the child it left both ignore SIGTERM: both are gone within the
    // grace and a second more, and the window answers all along.
    void stubbornWebManagerStopsWithoutHoldingTheWindow()
    {
        MainWindow &window = *mainWindow;
        qputenv("FAKE_INDI_WEB_EXIT", "stubborn");
        MainWindowTestAccess::startWebManager(window);
        const QString childLine = QStringLiteral("fake web manager child ");
        QTRY_VERIFY(!TestHelpers::logTexts(window).filter(childLine).isEmpty());
        // The id is the last word of the line, so "fake web manager child 4242" gives 4242. It is
        // the only way to learn the id, as the child is started by the fake and not by the window.
        const qint64 child = TestHelpers::logTexts(window).filter(childLine).first().section(QLatin1Char(' '), -1).toLongLong();
        QPointer<QProcess> process = MainWindowTestAccess::webManagerProcess(window);
        // Kept as a number, since it is needed after the stop, when the process object may be
        // gone.
        const qint64 manager = process->processId();
        QVERIFY(ChildProcesses::isRunning(child));
        QVERIFY(ChildProcesses::isRunning(manager));

        QElapsedTimer clock;
        clock.start();
        GapWatch gaps;
        // Goes through the button as a user would, so the time measured includes all that the
        // click sets off.
        MainWindowTestAccess::ui(window)->stopWebManager->click();
        // Waits up to 5 seconds, longer than the limit checked below, so that a slow stop is
        // reported with its measured time and not just as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!ChildProcesses::isRunning(manager) && !ChildProcesses::isRunning(child), 5000);
        const qint64 took = clock.elapsed();
        // The work that follows the end of the processes is let finish before the gap watch stops,
        // so a long block at that point counts too.
        MainWindowTestAccess::settle(window);
        gaps.stop();

        qInfo("stopped in %lld ms, the event loop's longest wait %lld ms", took, gaps.longest);
        // The grace of 1500 ms plus one second. The limit of 500 ms for a single gap lies well
        // below the grace, so waiting out the grace in one blocking call would fail.
        QCOMPARE_LE(took, 1500 + 1000);
        QCOMPARE_LT(gaps.longest, 500);
        expectOffline(window);
        // The manager ends as the window's own process, the child as its left-over. The log names
        // the child by id and program, here sleep.
        QVERIFY(logHas(window, leftOverEndedText(child, QStringLiteral("sleep"))));
        QCOMPARE(TestHelpers::logTexts(window).count(QStringLiteral("INDI Web Manager Shut down successfully.")), 1);
    }

    void windowGoesWithItsWebManager()
    {
        QVERIFY(startWaitingWebManager(*mainWindow));
        QPointer<QProcess> process = MainWindowTestAccess::webManagerProcess(*mainWindow);
        // Qt prints this warning when a QProcess is destroyed with its program running. Announcing
        // it also makes it required: if it does not appear, the test fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QProcess: Destroyed while process .* is still running")));
        // The killed process's exit must not reach the half-destroyed window.
        mainWindow.reset();
        // The guarded pointer is cleared when its object is deleted, so this shows that the
        // process object went with the window.
        QVERIFY(!process);
    }

    void startAgainRestartsWithoutQuestion()
    {
        MainWindow &window = *mainWindow;
        QVERIFY(startWaitingWebManager(window));
        QPointer<QProcess> first = MainWindowTestAccess::webManagerProcess(window);
        const qint64 firstPid = first->processId();
        // The first start has already written the record. Only after removing it does the file's
        // return prove that the second fake ran.
        QFile::remove(webRecord);

        MainWindowTestAccess::startWebManager(window);
        QVERIFY(questions.isEmpty());
        QVERIFY(killallCalls().isEmpty());
        // The window holds a new process object at once, while the first one may still be ending;
        // its end is awaited separately below.
        QVERIFY(MainWindowTestAccess::webManagerProcess(window) != first);
        QVERIFY(MainWindowTestAccess::webManagerStarted(window));
        QTRY_VERIFY(QFile::exists(webRecord));
        // Ended, and its process object gone with it.
        QTRY_VERIFY(!first);
        QTRY_VERIFY(!ChildProcesses::isRunning(firstPid));

        const QStringList texts = TestHelpers::logTexts(window);
        const qsizetype stopped = texts.indexOf(QStringLiteral("INDI Web Manager Shut down successfully."));
        QVERIFY(stopped >= 0);
        // The three entries must follow each other directly: shut down, started, command line.
        // Anything logged between stopping and starting would break this.
        QCOMPARE(texts.mid(stopped + 1, 2), QStringList({QStringLiteral("INDI Web Manager Started."), defaultCommandLine(fakeIndiWeb)}));
    }

    void foreignWebManagerQuestion_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("reply");
        QTest::newRow("yes") << QMessageBox::Yes;
        QTest::newRow("no") << QMessageBox::No;
    }

    void foreignWebManagerQuestion()
    {
        QFETCH(QMessageBox::StandardButton, reply);
        answer = reply;

        MainWindow &window = *mainWindow;
        fillDisplay(window);
        // No web manager runs here, so the timer is started by hand. Otherwise expectOffline()
        // would find it idle whether or not the stop had switched it off.
        MainWindowTestAccess::statusTimer(window).start();
        // The window has started no web manager, so there is no process of its own to end. That is
        // the case in which the stop turns to the question and, after Yes, to the sweep by name.
        MainWindowTestAccess::stopWebManager(window);

        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first().title, QStringLiteral("Message"));
        QCOMPARE(questions.first().text, QStringLiteral("Alert, an INDI Webmanager is already running on this computer.  Do you want to quit it?"));
        QCOMPARE(questions.first().buttons, QMessageBox::Yes | QMessageBox::No);
        const bool yes = reply == QMessageBox::Yes;
        // Read without waiting, so the sweep must have recorded its names by the time
        // stopWebManager() returns. No leaves the record empty.
        QCOMPARE(killallCalls(), yes ? sweepArguments() : QStringList());
        QCOMPARE(logHas(window, QStringLiteral("INDI Web Manager Shut down successfully.")), yes);
        // Even a refused question clears the display.
        expectOffline(window);
    }

    // A web manager that the program did not start answers at the configured address
    // when the web manager is started or the settings are applied.
    void foreignWebManagerOnStartAndUpdate_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QMessageBox::StandardButton>("reply");
        QTest::newRow("start, yes") << false << true << QMessageBox::Yes;
        QTest::newRow("start, no") << false << true << QMessageBox::No;
        QTest::newRow("update, yes") << true << true << QMessageBox::Yes;
        QTest::newRow("update, no") << true << true << QMessageBox::No;
        // The reply plays no part in this row, because with nothing answering no question comes
        // up.
        QTest::newRow("update, nothing answers") << true << false << QMessageBox::Yes;
    }

    void foreignWebManagerOnStartAndUpdate()
    {
        QFETCH(bool, update);
        QFETCH(bool, foreign);
        QFETCH(QMessageBox::StandardButton, reply);
        answer = reply;
        FakeWebManager foreignManager;
        QVERIFY(foreignManager.isListening());
        // The fake server listens in every row, but only these rows point the settings at it.
        // Otherwise the port from init() stays, where nothing answers.
        if (foreign) {
            foreignManager.serveStopped();
            Options::setManagerPortNumber(QString::number(foreignManager.port()));
        }
        MainWindow &window = *mainWindow;
        auto *ui = MainWindowTestAccess::ui(window);
        fillDisplay(window);
        // Start-up has already filled the log. Emptied here, it shows what this action alone
        // writes: the answerer's copy must be empty, and the comparison below can begin at the
        // first entry.
        ui->webManagerLog->clear();

        if (update) {
            MainWindowTestAccess::updateSettings(window);
        } else {
            MainWindowTestAccess::startWebManager(window);
        }

        const bool swept = foreign && reply == QMessageBox::Yes;
        QCOMPARE(questions.size(), foreign ? 1 : 0);
        if (foreign) {
            QCOMPARE(questions.first().title, QStringLiteral("Message"));
            QCOMPARE(questions.first().text, QStringLiteral("Alert, an INDI Webmanager is already running on this computer.  Do you want to quit it?"));
            // Asked before anything else happened.
            QVERIFY2(logAtQuestion.isEmpty(), qPrintable(logAtQuestion));
        }
        if (foreign && !update) {
            // Whatever the answer, the display is cleared. (The update refreshes it
            // again through the rebuilt host list.)
            QCOMPARE(ui->serverStatusDisplay->text(), QStringLiteral("Offline"));
            QCOMPARE(ui->profileBox->count(), 0);
            QCOMPARE(ui->driversDisplay->count(), 0);
            QVERIFY(ui->displayINDIServerPath->text().isEmpty());
        }
        QCOMPARE(killallCalls(), swept ? sweepArguments() : QStringList());

        // Builds the start of the log. "start, yes" gives the shut-down line, the start message
        // and the command line; "update, no" gives just the eight welcome lines. Entries after
        // these are not compared, so the export lines may follow.
        QStringList expected;
        if (swept) {
            expected << QStringLiteral("INDI Web Manager Shut down successfully.");
        }
        if (update) {
            expected << welcomeLines();
        } else {
            expected << QStringLiteral("INDI Web Manager Started.") << defaultCommandLine(fakeIndiWeb);
        }
        const QStringList texts = TestHelpers::logTexts(window);
        QCOMPARE(texts.mid(0, expected.size()), expected);

        // A web manager the program did not start is not restarted by the update.
        QCOMPARE(MainWindowTestAccess::webManagerStarted(window), !update);
        QCOMPARE(texts.contains(QStringLiteral("INDI Web Manager Started.")), !update);
        if (update) {
            QVERIFY(!MainWindowTestAccess::webManagerProcess(window));
        } else {
            // Holds for both replies: a No leaves the foreign web manager alone but does not
            // cancel the start of our own.
            QCOMPARE(ui->statusDisplay->text(), QStringLiteral("Online"));
            QTRY_VERIFY(QFile::exists(webRecord));
            QTRY_COMPARE(MainWindowTestAccess::webManagerProcess(window)->state(), QProcess::NotRunning);
        }
    }

    // Our own stop ends what is ours by process id: the INDI server through the web
    // manager when the poll knows it runs, or else as the web manager's left-over.
    void ownStopEndsOnlyOwnProcesses_data()
    {
        QTest::addColumn<bool>("polled");
        QTest::newRow("server known to the poll") << true;
        QTest::newRow("server left behind") << false;
    }

    void ownStopEndsOnlyOwnProcesses()
    {
        QFETCH(bool, polled);
        QProcess foreign;
        // Started by the test and not by the web manager, but under the same program name as the
        // server. A sweep by name would end it as well, so its survival shows that processes are
        // ended by id.
        foreign.start(indiServer, {QStringLiteral("600")});
        QVERIFY(foreign.waitForStarted());

        MainWindow &window = *mainWindow;
        QVERIFY(startPythonWebManager(window));
        if (!polled) {
            // Stopped before the server is started, so the window does not learn from a poll that
            // a server runs and has to find it among the web manager's left-overs.
            MainWindowTestAccess::statusTimer(window).stop();
        }
        startSimulators(window);
        QTRY_COMPARE(serverPids().size(), 1);
        const qint64 server = serverPids().first();
        if (polled) {
            QTRY_COMPARE_WITH_TIMEOUT(MainWindowTestAccess::ui(window)->serverStatusDisplay->text(), QStringLiteral("Online"), 15000);
        }

        MainWindowTestAccess::stopWebManager(window);

        // Not polled: by the time stopWebManager() returns, the server must already be gone, in
        // both rows.
        QVERIFY(!ChildProcesses::isRunning(server));
        QVERIFY(ChildProcesses::family(0).isEmpty());
        QCOMPARE(foreign.state(), QProcess::Running);
        QVERIFY(killallCalls().isEmpty());
        const QString leftOver = leftOverEndedText(server, QStringLiteral("indiserver"));
        // The two rows take different ways and leave different traces. A server stopped through
        // the web manager never becomes a left-over, so its left-over line must be absent; the
        // other row must have it.
        if (polled) {
            QTRY_VERIFY(logHas(window, QStringLiteral("INDI server stopped")));
            QVERIFY(!logHas(window, leftOver));
        } else {
            QVERIFY(logHas(window, leftOver));
        }
        QVERIFY(TestHelpers::logTexts(window).filter(QStringLiteral("unexpectedly")).isEmpty());
        // Ended by hand, as nothing else stops it for ten minutes and destroying a running
        // QProcess gives a warning.
        foreign.kill();
        foreign.waitForFinished();
    }

    // Killed from outside: what it left is ended, and it is started again with the
    // profile that ran, but not a fourth time within ten minutes.
    void killedWebManagerIsRestartedWithItsProfile()
    {
        // The window already went through its start-up in init(), so this does not start anything
        // by itself here. It matters when the web manager dies.
        Options::setAutoLaunchManager(true);
        MainWindow &window = *mainWindow;
        auto *ui = MainWindowTestAccess::ui(window);
        QVERIFY(startPythonWebManager(window));
        startSimulators(window);

        // Rounds 1 to 3 each end in a restart, round 4 does not. With the first start that makes
        // four starts and three times the profile.
        for (int round = 1; round <= 4; ++round) {
            QTRY_COMPARE_WITH_TIMEOUT(serverPids().size(), round, 15000);
            // The window must have seen the server running before the kill, because the restart
            // brings back the profile that ran.
            QTRY_COMPARE_WITH_TIMEOUT(ui->serverStatusDisplay->text(), QStringLiteral("Online"), 15000);
            const qint64 server = serverPids().last();
            QPointer<QProcess> process = MainWindowTestAccess::webManagerProcess(window);
            // SIGKILL cannot be caught, so the web manager has no chance to stop its server, and
            // the server is left behind for the window to end.
            QVERIFY(::kill(pid_t(process->processId()), SIGKILL) == 0);

            // The messages of earlier rounds are still in the log, so the number has to rise with
            // each round. Looking for one entry would succeed at once from round 2 on.
            QTRY_COMPARE_WITH_TIMEOUT(TestHelpers::logTexts(window).count(QStringLiteral("INDI Web Manager ended unexpectedly (signal 9)")), round, 15000);
            // What it left is ended while the event loop runs.
            QTRY_VERIFY(logHas(window, leftOverEndedText(server, QStringLiteral("indiserver"))));
            QVERIFY(!ChildProcesses::isRunning(server));
            QVERIFY(ui->showLog->isChecked());
            if (round < 4) {
                // Waiting for a different process object comes first, because the checks after it
                // would otherwise look at the web manager that was just killed.
                QTRY_VERIFY_WITH_TIMEOUT(MainWindowTestAccess::webManagerProcess(window) != process, 15000);
                QVERIFY(MainWindowTestAccess::webManagerStarted(window));
                QTRY_VERIFY(!process);
            }
        }

        QVERIFY(logHas(window, QStringLiteral("INDI Web Manager keeps failing; not restarted again")));
        // Five times the restart delay of 200 ms, enough for an unwanted fifth start to show in
        // the checks below.
        QTest::qWait(1000);
        QVERIFY(!MainWindowTestAccess::webManagerStarted(window));
        const QStringList texts = TestHelpers::logTexts(window);
        QCOMPARE(texts.count(QStringLiteral("INDI Web Manager Started.")), 4);
        QCOMPARE(texts.count(QStringLiteral("Starting the INDI server again with the profile Simulators")), 3);
        QVERIFY(ChildProcesses::family(0).isEmpty());
    }

    // The user stopped the server, and the web manager died before a poll saw it
    // stopped: it is started again without the server.
    void restartKeepsTheUsersServerStop()
    {
        Options::setAutoLaunchManager(true);
        MainWindow &window = *mainWindow;
        QVERIFY(startPythonWebManager(window));
        startSimulators(window);
        QTRY_COMPARE_WITH_TIMEOUT(MainWindowTestAccess::ui(window)->serverStatusDisplay->text(), QStringLiteral("Online"), 15000);
        // Freezes what the polls know: the last one saw the server running. The window then has to
        // rely on the user's stop rather than on that stale state.
        MainWindowTestAccess::statusTimer(window).stop();
        MainWindowTestAccess::stopINDIServer(window);
        QPointer<QProcess> process = MainWindowTestAccess::webManagerProcess(window);
        QVERIFY(::kill(pid_t(process->processId()), SIGKILL) == 0);

        // Both parts are needed: another process pointer alone could mean that there is no
        // process, and the started flag alone could still belong to the killed one.
        QTRY_VERIFY_WITH_TIMEOUT(MainWindowTestAccess::webManagerProcess(window) != process && MainWindowTestAccess::webManagerStarted(window), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(TestHelpers::logTexts(window).filter(QStringLiteral("fake web manager listening")).size(), 2, 15000);
        // Time for a wrong server start to happen after the new web manager listens. The single
        // process id checked below is that of the first start.
        QTest::qWait(2500);
        QVERIFY(TestHelpers::logTexts(window).filter(QStringLiteral("Starting the INDI server again")).isEmpty());
        QCOMPARE(serverPids().size(), 1);
    }

    void serverStopNobodyAskedForIsLoggedOnce()
    {
        MainWindow &window = *mainWindow;
        QVERIFY(startPythonWebManager(window));
        startSimulators(window);
        QTRY_COMPARE_WITH_TIMEOUT(MainWindowTestAccess::ui(window)->serverStatusDisplay->text(), QStringLiteral("Online"), 15000);
        QTRY_COMPARE(serverPids().size(), 1);
        // Earlier notifications, from this test or others, would spoil the count of one below.
        environment->notifications.clear();

        // Stopped behind the program's back, as another client of the web manager may.
        QNetworkAccessManager network;
        // Runs the event loop until the reply is there. The finished signal also comes after an
        // error, so the loop ends either way; a failed request would then show as a server that
        // never goes Offline.
        QEventLoop loop;
        QNetworkReply *reply
            = network.post(QNetworkRequest(QUrl(MainWindowTestAccess::webManagerURL(window) + QLatin1StringView(WebManagerClient::stopPath))), QByteArray());
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();

        QTRY_COMPARE_WITH_TIMEOUT(MainWindowTestAccess::ui(window)->serverStatusDisplay->text(), QStringLiteral("Offline"), 15000);
        // Leaves time for further polls that find the server stopped. They must not log or notify
        // again.
        QTest::qWait(2500);
        QCOMPARE(TestHelpers::logTexts(window).count(QStringLiteral("INDI Server stopped unexpectedly")), 1);
        QCOMPARE(environment->notifications.size(), 1);
        QCOMPARE(environment->notifications.constFirst().id, QStringLiteral("serverStopped"));

        // Asked for by the program: nothing to report.
        startSimulators(window);
        QTRY_COMPARE_WITH_TIMEOUT(MainWindowTestAccess::ui(window)->serverStatusDisplay->text(), QStringLiteral("Online"), 15000);
        MainWindowTestAccess::stopINDIServer(window);
        QTRY_COMPARE_WITH_TIMEOUT(MainWindowTestAccess::ui(window)->serverStatusDisplay->text(), QStringLiteral("Offline"), 15000);
        QTest::qWait(1500);
        // The count stays at the one entry from the stop by the other client: a stop through
        // stopINDIServer() adds neither an entry nor a notification.
        QCOMPARE(TestHelpers::logTexts(window).count(QStringLiteral("INDI Server stopped unexpectedly")), 1);
        QCOMPARE(environment->notifications.size(), 1);
    }

    // The way the tray's Quit ends it, without the question, with exit code 0.
    void terminationSignalStopsOwnWebManager()
    {
        QProcess program;
        // A copy of the test's current environment, including the record and pid file paths, so
        // the fakes below the helper program write to the files read here. This local name hides
        // the member of the same name.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FAKE_INDI_WEB_AUTOSTART"), QStringLiteral("Simulators"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(QUIT_HELPER), {QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/fake-indi-web.py")});
        QVERIFY(program.waitForStarted());
        // Both must be present before the signal is sent: the web manager's id for the later
        // check, and one server, so that the quit has something to end.
        QTRY_VERIFY_WITH_TIMEOUT(serverPids().size() == 1 && !recorded(QStringLiteral("pid")).isEmpty(), 20000);
        const qint64 webManager = recorded(QStringLiteral("pid")).toLongLong();
        const qint64 server = serverPids().first();
        QVERIFY(ChildProcesses::isRunning(webManager));

        QVERIFY(::kill(pid_t(program.processId()), SIGTERM) == 0);
        QVERIFY(program.waitForFinished(20000));
        // A normal exit shows that the signal was handled. A program killed by SIGTERM itself
        // would be reported as a crash exit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QTRY_VERIFY(!ChildProcesses::isRunning(webManager));
        QTRY_VERIFY(!ChildProcesses::isRunning(server));
    }

    // A left-over listed a while ago is signalled only while its id still names it.
    void endSignalsOnlyTheListedProcess_data()
    {
        QTest::addColumn<bool>("sameProcess");
        QTest::newRow("still the listed process") << true;
        QTest::newRow("id now of another process") << false;
    }

    void endSignalsOnlyTheListedProcess()
    {
        QFETCH(bool, sameProcess);
        QProcess sleeper;
        sleeper.start(indiServer, {QStringLiteral("600")});
        QVERIFY(sleeper.waitForStarted());
        // The sleeper is a child of the test program, so it appears in this list. Taking the entry
        // from there gives a real start time to go with the id.
        const QList<ChildProcesses::Process> children = ChildProcesses::descendants(QCoreApplication::applicationPid());
        const auto it = std::find_if(children.cbegin(), children.cend(), [&sleeper](const ChildProcesses::Process &process) {
            return process.pid == sleeper.processId();
        });
        QVERIFY(it != children.cend());
        ChildProcesses::Process listed = *it;
        QVERIFY(listed.started > 0);
        if (!sameProcess) {
            // As a process started later under the same id would show.
            ++listed.started;
        }

        // The result holds the processes that were ended: one when the start time fits, none when
        // it differs. The next line checks the same from outside.
        QCOMPARE(ChildProcesses::end({listed}, std::chrono::milliseconds(1500)).size(), sameProcess ? 1 : 0);
        QCOMPARE(ChildProcesses::isRunning(sleeper.processId()), !sameProcess);
        sleeper.kill();
        sleeper.waitForFinished();
    }

#if defined(Q_OS_LINUX)
    // An orphan that ended is collected after two checks that see it ended.
    void orphanReaperCollectsEndedOrphan()
    {
        QProcess parent;
        // The shell starts sleep in the background, prints its id and ends. The sleep loses its
        // parent and comes to the test program, which initTestCase() made the collector of
        // orphans. After 0.2 seconds it ends and stays a zombie until it is collected.
        parent.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.2 & echo $!")});
        QVERIFY(parent.waitForFinished(10000));
        const QString orphan = QString::fromLatin1(parent.readAllStandardOutput().trimmed());
        QVERIFY(!orphan.isEmpty());
        const QString stat = QStringLiteral("/proc/") + orphan + QStringLiteral("/stat");
        const auto state = [&stat]() {
            QFile file(stat);
            if (!file.open(QIODevice::ReadOnly)) {
                return QByteArray();
            }
            const QByteArray text = file.readAll();
            // The program name in parentheses may itself hold spaces or brackets, so the state is
            // looked for behind the last closing one. In "4242 (sleep) Z 1" that bracket is at
            // index 11, and index 13 is the Z.
            return text.mid(text.lastIndexOf(')') + 2, 1);
        };
        QTRY_COMPARE_WITH_TIMEOUT(state(), QByteArray("Z"), 10000);
        ChildProcesses::OrphanReaper reaper;
        reaper.check();
        // The first check only notes the ended orphan. The entry in /proc disappears when the
        // second one collects it.
        QCOMPARE(state(), QByteArray("Z"));
        reaper.check();
        QVERIFY(!QFile::exists(stat));
    }
#endif

    void killallSweep_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("slow killall") << true;
        QTest::newRow("missing killall") << false;
    }

    void killallSweep()
    {
        QFETCH(bool, present);
        // Ten seconds is far more than the 1500 ms allowed below, so the stop passes only if it
        // does not wait for killall to finish.
        qputenv("FAKE_KILLALL_SLEEP", "10");
        if (!present) {
            ExternalPrograms::killall = scratch.filePath(QStringLiteral("no-killall"));
        }
        answer = QMessageBox::Yes;
        MainWindow &window = *mainWindow;
        const QString shutDown = QStringLiteral("INDI Web Manager Shut down successfully.");
        // What the sweep had recorded when the shut-down line appeared.
        bool logged = false;
        QStringList sweptBeforeLine;
        // The connection ends with this object. It is declared after the variables the lambda
        // writes to, so it is destroyed before them and the lambda cannot run on variables that
        // are gone.
        QObject watch;
        connect(MainWindowTestAccess::managerLog(window), &ManagerLog::entryAdded, &watch, [&] {
            // The signal comes for other entries too, so the record is read just once, at the
            // first moment the shut-down line is there.
            if (!logged && logHas(window, shutDown)) {
                logged = true;
                sweptBeforeLine = killallCalls();
            }
        });

        QElapsedTimer clock;
        clock.start();
        MainWindowTestAccess::stopWebManager(window);
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(logged);
        // The names must be on record before the line is logged, so success is not reported ahead
        // of the sweep. With killall missing nothing is recorded, yet the line still comes and the
        // stop still returns in time.
        QCOMPARE(sweptBeforeLine, present ? sweepArguments() : QStringList());
        QCOMPARE(TestHelpers::logTexts(window).count(shutDown), 1);
    }

    void updateWhileRunningRestarts()
    {
        MainWindow &window = *mainWindow;
        QVERIFY(startWaitingWebManager(window));
        QPointer<QProcess> first = MainWindowTestAccess::webManagerProcess(window);
        const qint64 firstPid = first->processId();
        QFile::remove(webRecord);
        const QString gsc = scratch.filePath(QStringLiteral("gsc"));
        // The folder must exist, because only then is the export GSCDAT line logged that is
        // expected below.
        QVERIFY(QDir().mkpath(gsc));
        Options::setGSCPath(gsc);

        MainWindowTestAccess::updateSettings(window);

        QVERIFY(questions.isEmpty());
        QVERIFY(MainWindowTestAccess::webManagerStarted(window));
        QVERIFY(MainWindowTestAccess::webManagerProcess(window) != first);
        QTRY_VERIFY(QFile::exists(webRecord));
        // Ended, and its process object gone with it.
        QTRY_VERIFY(!first);
        QTRY_VERIFY(!ChildProcesses::isRunning(firstPid));

        const QStringList texts = TestHelpers::logTexts(window);
        const qsizetype stopped = texts.indexOf(QStringLiteral("INDI Web Manager Shut down successfully."));
        QVERIFY(stopped >= 0);
        // Thirteen entries in a row: the shut-down, eight welcome lines, two exports, the start
        // message and the command line. The old web manager is stopped before the settings are
        // applied, and the new one is started after them, so that it inherits the new environment.
        QStringList expected = welcomeLines();
        expected.prepend(QStringLiteral("INDI Web Manager Shut down successfully."));
        expected << QStringLiteral("export PATH=/bin/sh:/usr/local/bin/:/usr/local/share/indi:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin")
                 << QStringLiteral("export GSCDAT=") + gsc << QStringLiteral("INDI Web Manager Started.") << defaultCommandLine(fakeIndiWeb);
        QCOMPARE(texts.mid(stopped, expected.size()), expected);
    }

    void updateShowsNewCustomHost()
    {
        MainWindow &window = *mainWindow;
        Options::setCustomHostNameOrIP(QStringLiteral("127.0.0.3"));
        MainWindowTestAccess::updateSettings(window);
        auto *ui = MainWindowTestAccess::ui(window);
        QVERIFY(!ui->ipListDisplay->findItems(QStringLiteral("127.0.0.3"), Qt::MatchExactly).isEmpty());
        // The new host is added to the list without being selected. The selection stays at the
        // configured manager host, and the web manager address with it.
        QCOMPARE(ui->ipListDisplay->currentItem()->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(ui->displayWebManagerPath->text(), QStringLiteral("http://127.0.0.1:") + Options::managerPortNumber());
        // With the cursor at the start, a line edit shows the beginning of an address that is too
        // long for it.
        QCOMPARE(ui->displayWebManagerPath->cursorPosition(), 0);
    }

    void welcomeBlockLines()
    {
        const QStringList lines = welcomeBlock();
        QCOMPARE(lines, welcomeLines());
        // The comparison above uses the same build stamp on both sides, so it would not notice a
        // badly formed one. This checks its shape: date and time with a T between them and a Z at
        // the end.
        QVERIFY(QRegularExpression(QStringLiteral("^Build: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")).match(lines.at(1)).hasMatch());
    }

    void pathAndGsc_data()
    {
        QTest::addColumn<QString>("gscFolder");
        QTest::addColumn<bool>("gscExists");
        QTest::addColumn<QString>("gscLogged");
        // The log shows the space with a backslash before it, as a shell would need it, and leaves
        // other characters as they are. The missing folder has no logged form, since a different
        // message is expected for it.
        QTest::newRow("GSC with a space") << QStringLiteral("gsc data") << true << QStringLiteral("gsc\\ data");
        QTest::newRow("GSC outside Latin-1") << QStringLiteral("星表") << true << QStringLiteral("星表");
        QTest::newRow("missing GSC") << QStringLiteral("no gsc") << false << QString();
    }

    void pathAndGsc()
    {
        QFETCH(QString, gscFolder);
        QFETCH(bool, gscExists);
        QFETCH(QString, gscLogged);

        const QString gsc = scratch.filePath(gscFolder);
        if (gscExists) {
            QVERIFY(QDir().mkpath(gsc));
        }
        const QString server = scratch.filePath(QStringLiteral("my server"));
        Options::setGSCPath(gsc);
        Options::setSystemPython(QStringLiteral("/usr/bin/python3"));
        Options::setINDIServerDefault(false);
        Options::setINDIServerPath(server);
        Options::setINDIDriversPath(QStringLiteral("/elsewhere/indi"));
        Options::setINDIPrefix(QStringLiteral("/opt/indi"));
        // A marker that tells a variable left alone from one that was set. A missing folder must
        // leave "earlier" in place.
        qputenv("GSCDAT", "earlier");

        MainWindow &window = *mainWindow;
        MainWindowTestAccess::updateSettings(window);

        // Switched on, the prefix and the drivers go back to their defaults; the
        // custom server stays.
        QCOMPARE(Options::iNDIPrefix(), QStringLiteral("/usr/local/bin"));
        QCOMPARE(Options::iNDIDriversPath(), QStringLiteral("/usr/local/share/indi"));
        QCOMPARE(Options::iNDIServerPath(), server);
        const QString path
            = QStringLiteral("/usr/bin/python3:") + server + QStringLiteral(":/usr/local/share/indi:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
        // The same path is checked in three places: as computed, in the environment and in the
        // log. The first two hold the plain space of "my server"; only the log line escapes it.
        QCOMPARE(environmentPath(Options::systemPython(), Options::iNDIServerPath(), Options::iNDIDriversPath()), path);
        QCOMPARE(qgetenv("PATH"), QFile::encodeName(path));

        const QStringList texts = TestHelpers::logTexts(window);
        // The start-up in init() has already logged one welcome block, so the last one belongs to
        // this update. From there, entries 0 to 7 are the block, 8 is the PATH line and 9 the
        // GSCDAT line.
        const qsizetype welcome = texts.lastIndexOf(welcomeLines().first());
        QVERIFY(welcome >= 0);
        QCOMPARE(texts.mid(welcome, 8), welcomeLines());
        QCOMPARE(texts.value(welcome + 8),
                 QStringLiteral("export PATH=/usr/bin/python3:") + scratch.path()
                     + QStringLiteral("/my\\ server:/usr/local/share/indi:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
        if (gscExists) {
            QCOMPARE(texts.value(welcome + 9), QStringLiteral("export GSCDAT=") + scratch.path() + QLatin1Char('/') + gscLogged);
            QCOMPARE(qgetenv("GSCDAT"), QFile::encodeName(gsc));
            // Reading the name back shows that a folder with characters outside Latin-1 survives
            // the way into the environment and out again.
            QCOMPARE(QFile::decodeName(qgetenv("GSCDAT")), gsc);
        } else {
            QCOMPARE(texts.value(welcome + 9),
                     QStringLiteral(
                         "The Path for the GSCDAT environment variable does not exist on this system.  Please check your settings.  The stated path was: ")
                         + gsc);
            QCOMPARE(qgetenv("GSCDAT"), QByteArray("earlier"));
        }

        // The web manager inherits both.
        MainWindowTestAccess::startWebManager(window);
        QTRY_VERIFY(QFile::exists(webRecord));
        QCOMPARE(recorded(QStringLiteral("PATH")), path);
        QCOMPARE(recorded(QStringLiteral("GSCDAT")), gscExists ? gsc : QStringLiteral("earlier"));
    }

    void defaultGscFolder()
    {
        const QString gsc = QStringLiteral("/usr/local/share/gsc");
        // Makes sure the options are at the defaults this test is about, so a changed default is
        // reported here and not as a puzzling log entry.
        QVERIFY(Options::gSCPathDefault());
        QCOMPARE(Options::gSCPath(), gsc);
        MainWindow &window = *mainWindow;
        MainWindowTestAccess::ui(window)->webManagerLog->clear();

        MainWindowTestAccess::updateSettings(window);

        const QStringList texts = TestHelpers::logTexts(window);
        QCOMPARE(texts.mid(0, 8), welcomeLines());
        QCOMPARE(texts.value(8), QStringLiteral("export PATH=/bin/sh:/usr/local/bin/:/usr/local/share/indi:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
        // Whether this folder exists depends on the machine, so the expected entry is chosen by
        // looking.
        QCOMPARE(texts.value(9),
                 QFileInfo::exists(gsc) ? QStringLiteral("export GSCDAT=/usr/local/share/gsc")
                                        : QStringLiteral("The Path for the GSCDAT environment variable does not exist on this system.  Please check your "
                                                         "settings.  The stated path was: /usr/local/share/gsc"));
    }

    void logFileOnUpdate_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("usable");
        QTest::newRow("present") << true << QStringLiteral("logs") << true;
        // The log file path is then "old.txt/manager.txt", with .txt in it twice. Only the file
        // name may get the date, so the result must begin with "old.txt/manager_".
        QTest::newRow("folder named .txt") << true << QStringLiteral("old.txt") << true;
        QTest::newRow("missing folder") << true << QStringLiteral("missing") << false;
        QTest::newRow("switched off") << false << QStringLiteral("missing") << false;
    }

    void logFileOnUpdate()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, folder);
        QFETCH(bool, usable);

        const QString logFolder = scratch.filePath(folder);
        if (usable) {
            QVERIFY(QDir().mkpath(logFolder));
        }
        Options::setEnableWebManagerLogFile(enabled);
        Options::setLogFilePath(logFolder + QStringLiteral("/manager.txt"));

        MainWindow &window = *mainWindow;
        // The accessor gives a reference, so the test can plant a marker. It tells "not touched",
        // when the log file is switched off, from "emptied", when the folder is missing.
        MainWindowTestAccess::currentLogFile(window) = QStringLiteral("unchanged");
        // The file name depends on the time of the update. Taken before and after, the two times
        // cover an update during which the clock moves on; the name must fit one of them.
        const QDateTime before = QDateTime::currentDateTime();
        MainWindowTestAccess::updateSettings(window);
        const QDateTime after = QDateTime::currentDateTime();
        const QString logFile = MainWindowTestAccess::currentLogFile(window);

        if (!enabled) {
            QCOMPARE(logFile, QStringLiteral("unchanged"));
            QVERIFY(questions.isEmpty());
            return;
        }
        if (!usable) {
            QVERIFY(logFile.isEmpty());
            QCOMPARE(questions.size(), 1);
            QCOMPARE(questions.first().title, QStringLiteral("message"));
            QCOMPARE(questions.first().buttons, QMessageBox::Ok);
            QCOMPARE(questions.first().text,
                     QStringLiteral("The path for the selected log file does not exist or is not writeable.  Please create it or select another path.  The log "
                                    "file will not be saved until you do."));
            // The notice asks the user to create the folder, so the program must not have created
            // it by itself.
            QVERIFY(!QFileInfo::exists(logFolder));
            return;
        }
        QVERIFY(questions.isEmpty());
        QVERIFY(logFile == datedLogFileName(Options::logFilePath(), before) || logFile == datedLogFileName(Options::logFilePath(), after));
        QVERIFY(logFile.startsWith(logFolder + QStringLiteral("/manager_")));
        QFile file(logFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        // The file holds the entries of the update itself, from the welcome to the export lines,
        // so writing starts with that block and not just with later output.
        QVERIFY(written.contains(QStringLiteral("Welcome to Telvane 1.8")));
        QVERIFY(written.contains(QStringLiteral("export PATH=")));
    }

    void environmentExecutableWhenSystemMissing()
    {
        ExternalPrograms::systemIndiWeb = scratch.filePath(QStringLiteral("no-system-indi-web"));
        QTemporaryDir venv;
        QVERIFY(QDir().mkpath(venv.filePath(QStringLiteral("bin"))));
        const QString executable = venv.filePath(QStringLiteral("bin/indi-web"));
        // A link to the same fake script, so it writes the usual record although it is started
        // from the environment's bin folder.
        QVERIFY(QFile::link(fakeIndiWeb, executable));
        Options::setINDIWebVENVPath(venv.path());

        MainWindow &window = *mainWindow;
        MainWindowTestAccess::startWebManager(window);
        QTRY_VERIFY(QFile::exists(webRecord));
        // The logged command is the path inside the environment, not the target of the link.
        QVERIFY(logHas(window, defaultCommandLine(executable)));
        QTRY_VERIFY(logHas(window, QStringLiteral("INDI Web Manager ended unexpectedly with exit code 0")));
    }

    void missingExecutableShowsOffline()
    {
        ExternalPrograms::systemIndiWeb = scratch.filePath(QStringLiteral("no-system-indi-web"));
        Options::setINDIWebVENVPath(scratch.filePath(QStringLiteral("no-venv")));

        MainWindow &window = *mainWindow;
        MainWindowTestAccess::startWebManager(window);
        // Polled, because a program that cannot be started may be reported only through the event
        // loop.
        QTRY_VERIFY(!MainWindowTestAccess::webManagerStarted(window));
        // One entry, even though the failed start may be noticed in more than one place. Only the
        // fixed start of the message is compared, since the reason behind it comes from the
        // system.
        QVERIFY(TestHelpers::logTexts(window).filter(QStringLiteral("INDI Web Manager could not be started: ")).size() == 1);
        expectOffline(window);
        // Stopping afterwards is a stop of nothing of ours: the question comes.
        MainWindowTestAccess::stopWebManager(window);
        QCOMPARE(questions.size(), 1);
    }
};

// Makes the application object the window needs and runs the private slots in the order they are
// declared, with init() and cleanup() around each test and each data row.
QTEST_MAIN(WebManagerProcessTest)

#include "webmanagerprocesstest.moc"
