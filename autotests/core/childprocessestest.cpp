// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "childprocesses.h"
#include "gapwatch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/").arg(pid) + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts script, which ends in "exec sleep", in the background of a shell that ends at
// once, so that it becomes an orphan and, the test being a subreaper, a child of the
// test's own. Returns once it runs sleep, after what the script set up.
ChildProcesses::Process startOrphan(const QString &script)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("(%1) </dev/null >/dev/null 2>&1 & echo $!").arg(script)});
    if (!shell.waitForFinished(10000)) {
        return {};
    }
    const qint64 pid = shell.readAllStandardOutput().trimmed().toLongLong();
    // Until the kernel has re-parented it.
    for (int i = 0; i < 100; ++i) {
        const QList<ChildProcesses::Process> ours = ChildProcesses::descendants(QCoreApplication::applicationPid());
        const auto it = std::find_if(ours.cbegin(), ours.cend(), [pid](const ChildProcesses::Process &process) {
            return process.pid == pid;
        });
        if (it != ours.cend() && procFile(pid, "comm").trimmed() == "sleep") {
            return *it;
        }
        QTest::qWait(20);
    }
    return {};
}

bool gone(qint64 pid)
{
    return !QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

// The state letter in /proc/PID/stat; empty once the process is reaped.
QByteArray state(qint64 pid)
{
    const QByteArray stat = procFile(pid, "stat");
    return stat.isEmpty() ? QByteArray() : stat.mid(stat.lastIndexOf(')') + 2, 1);
}

bool listed(const QList<ChildProcesses::Process> &processes, qint64 pid)
{
    return std::any_of(processes.cbegin(), processes.cend(), [pid](const ChildProcesses::Process &process) {
        return process.pid == pid;
    });
}

// A pid that no process has: one of an ended and reaped child.
qint64 endedPid()
{
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    if (!ended.waitForStarted()) {
        return 0;
    }
    const qint64 pid = ended.processId();
    return ended.waitForFinished() ? pid : qint64(0);
}
}

class ChildProcessesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
#if !defined(Q_OS_LINUX)
        QSKIP("reads /proc");
#endif
        QVERIFY(ChildProcesses::becomeSubreaper());
    }

    // sameProcess false: the id is listed with another start time, as when the listed
    // process ended and its id went to a stranger.
    void ending_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("sameProcess");
        QTest::addColumn<int>("grace");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("ends on SIGTERM") << QStringLiteral("exec sleep 30") << true << 5000 << 0;
        QTest::newRow("ignores SIGTERM") << QStringLiteral("trap '' TERM; exec sleep 30") << true << 400 << 400;
        QTest::newRow("a stranger with the listed id") << QStringLiteral("exec sleep 30") << false << 400 << 0;
    }

    // The event loop keeps running while the processes end, and the stubborn one is
    // gone and reaped within grace and half a second.
    void ending()
    {
        QFETCH(QString, script);
        QFETCH(bool, sameProcess);
        QFETCH(int, grace);
        QFETCH(int, atLeast);
        ChildProcesses::Process process = startOrphan(script);
        QVERIFY(process.pid > 0);
        const qint64 pid = process.pid;
        auto cleanUp = qScopeGuard([pid]() {
            ::kill(pid_t(pid), SIGKILL);
        });
        if (!sameProcess) {
            process.started += 1;
        }

        QElapsedTimer clock;
        clock.start();
        GapWatch gaps;
        QPointer<ChildProcesses::Ending> ending = ChildProcesses::Ending::start({process}, std::chrono::milliseconds(grace), this);
        QSignalSpy finished(ending.data(), &ChildProcesses::Ending::finished);
        QVERIFY(finished.wait(grace + 2000));
        const qint64 took = clock.elapsed();
        gaps.stop();

        const auto ended = finished.at(0).at(0).value<QList<ChildProcesses::Process>>();
        QCOMPARE(ended.size(), sameProcess ? 1 : 0);
        QCOMPARE(ChildProcesses::isRunning(pid), !sameProcess);
        if (sameProcess) {
            QCOMPARE(ended.at(0).pid, pid);
            QVERIFY(gone(pid));
            QVERIFY2(took >= atLeast, qPrintable(QString::number(took)));
            QVERIFY2(took < grace + 500, qPrintable(QString::number(took)));
        }
        // Far below the grace that a blocking end would hold it for, with room for a
        // machine busy with the other tests.
        QVERIFY2(gaps.longest < 250, qPrintable(QString::number(gaps.longest)));
        QTRY_VERIFY(!ending);
    }

    // A descendant that double-forked, left the session and dropped the marker is
    // still ours, while it runs and after the web manager died; a child that a
    // QProcess waits for is not, nor an orphan that the program started for the user.
    void escapedDescendantIsFamily_data()
    {
        QTest::addColumn<bool>("webManagerDies");
        QTest::newRow("while the web manager runs") << false;
        QTest::newRow("after the web manager died") << true;
    }

    void escapedDescendantIsFamily()
    {
        QFETCH(bool, webManagerDies);
        if (!ChildProcesses::knowsWaitedForChildren()) {
            QSKIP("the children that a QProcess waits for cannot be told apart here");
        }
        // As the program's environment is once it supervises its children.
        qputenv(ChildProcesses::launcherVariable, QByteArray::number(QCoreApplication::applicationPid()));
        auto unmark = qScopeGuard([]() {
            qunsetenv(ChildProcesses::launcherVariable);
        });
        const ChildProcesses::Process launched = startOrphan(QStringLiteral("exec sleep 30"));
        QVERIFY(launched.pid > 0);
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("escapee"));
        QProcess step;
        step.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(step.waitForStarted());
        QProcess webManager;
        QProcessEnvironment environment = ChildProcesses::familyEnvironment();
        environment.insert(QStringLiteral("FAKE_ESCAPEE_PID_FILE"), pidFile);
        webManager.setProcessEnvironment(environment);
        webManager.start(QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/fake-indi-web-escapee.py"));
        QVERIFY(webManager.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile), 10000);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 escapee = file.readAll().trimmed().toLongLong();
        QVERIFY(escapee > 0);
        auto cleanUp = qScopeGuard([escapee, &launched]() {
            ::kill(pid_t(escapee), SIGKILL);
            ::kill(pid_t(launched.pid), SIGKILL);
        });
        // Re-executed without the marker.
        QTRY_COMPARE(procFile(escapee, "comm").trimmed(), QByteArray("sleep"));
        QVERIFY(!procFile(escapee, "environ").contains(QByteArray(ChildProcesses::familyVariable).append('=')));
        QVERIFY(!procFile(webManager.processId(), "environ").contains(QByteArray(ChildProcesses::launcherVariable).append('=')));
        QCOMPARE(::getsid(pid_t(escapee)), pid_t(escapee));
        QTRY_VERIFY(listed(ChildProcesses::descendants(QCoreApplication::applicationPid()), escapee));

        QList<ChildProcesses::Process> members;
        if (webManagerDies) {
            webManager.kill();
            QVERIFY(webManager.waitForFinished());
            members = ChildProcesses::family(0);
        } else {
            members = ChildProcesses::family(webManager.processId());
            QVERIFY(!listed(members, webManager.processId()));
        }
        QVERIFY(listed(members, escapee));
        QVERIFY(!listed(members, step.processId()));
        QVERIFY(!listed(members, launched.pid));
        QVERIFY(!listed(members, QCoreApplication::applicationPid()));

        auto *ending = ChildProcesses::Ending::start(members, 1s, this);
        QSignalSpy finished(ending, &ChildProcesses::Ending::finished);
        QVERIFY(finished.wait(5000));
        QVERIFY(gone(escapee));
        QCOMPARE(step.state(), QProcess::Running);
        QVERIFY(ChildProcesses::isRunning(launched.pid));
        step.kill();
        step.waitForFinished();
        webManager.kill();
        webManager.waitForFinished();
    }

    // The marker names: dead, an ended process; older, a live process that started
    // before the marked one (another instance, of whatever build); ancestor, the live
    // parent of the marked process; self, this program, whose own family is not a dead
    // instance's.
    void leftByDeadInstances_data()
    {
        QTest::addColumn<QString>("supervisor");
        QTest::addColumn<bool>("found");
        QTest::newRow("a dead supervisor") << QStringLiteral("dead") << true;
        QTest::newRow("an older live process") << QStringLiteral("stranger") << false;
        QTest::newRow("a live supervisor") << QStringLiteral("ancestor") << false;
        QTest::newRow("this program") << QStringLiteral("self") << false;
    }

    void leftByDeadInstances()
    {
        QFETCH(QString, supervisor);
        QFETCH(bool, found);
        QProcess stranger;
        QString marker;
        if (supervisor == QLatin1String("dead")) {
            const qint64 pid = endedPid();
            QVERIFY(pid > 0);
            QVERIFY(!ChildProcesses::isRunning(pid));
            marker = QString::number(pid);
        } else if (supervisor == QLatin1String("stranger")) {
            stranger.start(QStringLiteral("sleep"), {QStringLiteral("30")});
            QVERIFY(stranger.waitForStarted());
            marker = QString::number(stranger.processId());
        } else if (supervisor == QLatin1String("ancestor")) {
            marker = QStringLiteral("$$");
        } else {
            marker = QString::number(QCoreApplication::applicationPid());
        }
        // The marked process and a child of its that dropped the marker.
        const QString script
            = QStringLiteral("%1=%2 exec sh -c 'env -u %1 sleep 30 & exec sleep 30'").arg(QLatin1String(ChildProcesses::familyVariable), marker);
        QProcess parent;
        ChildProcesses::Process marked;
        if (supervisor == QLatin1String("ancestor")) {
            parent.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("(%1) & wait").arg(script)});
            QVERIFY(parent.waitForStarted());
            QTRY_COMPARE(ChildProcesses::descendants(parent.processId()).size(), 2);
            marked = ChildProcesses::descendants(parent.processId()).first();
        } else {
            marked = startOrphan(script);
        }
        QVERIFY(marked.pid > 0);
        QTRY_COMPARE(ChildProcesses::descendants(marked.pid).size(), 1);
        const qint64 unmarked = ChildProcesses::descendants(marked.pid).first().pid;
        auto cleanUp = qScopeGuard([&]() {
            ::kill(pid_t(unmarked), SIGKILL);
            ::kill(pid_t(marked.pid), SIGKILL);
            parent.kill();
            parent.waitForFinished();
            stranger.kill();
            stranger.waitForFinished();
        });

        const QList<ChildProcesses::Process> left = ChildProcesses::leftByDeadInstances();
        QCOMPARE(listed(left, marked.pid), found);
        QCOMPARE(listed(left, unmarked), found);
        QVERIFY(!listed(left, QCoreApplication::applicationPid()));
    }

    // What a dead instance left is no longer below the program: it is ended all the
    // same, the child that ignores SIGTERM too after its marked parent has gone.
    void endingWhatDeadInstancesLeft()
    {
        if (QCoreApplication::applicationPid() == 1) {
            QSKIP("the test is the init of its process namespace: every orphan comes to it");
        }
        const qint64 dead = endedPid();
        QVERIFY(dead > 0);
        // Not a subreaper for a moment, so that the orphans go elsewhere.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0), 0);
        auto subreaper = qScopeGuard([]() {
            ChildProcesses::becomeSubreaper();
        });
        QProcess shell;
        const QString script = QStringLiteral("%1=%2 exec sh -c \"(trap '' TERM; exec env -u %1 sleep 30) & exec sleep 30\"")
                                   .arg(QLatin1String(ChildProcesses::familyVariable), QString::number(dead));
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("(%1) </dev/null >/dev/null 2>&1 & echo $!").arg(script)});
        QVERIFY(shell.waitForFinished());
        const qint64 marked = shell.readAllStandardOutput().trimmed().toLongLong();
        QVERIFY(marked > 0);
        qint64 unmarked = 0;
        auto cleanUp = qScopeGuard([&]() {
            ::kill(pid_t(marked), SIGKILL);
            if (unmarked > 0) {
                ::kill(pid_t(unmarked), SIGKILL);
            }
        });
        QTRY_COMPARE(procFile(marked, "comm").trimmed(), QByteArray("sleep"));
        QTRY_COMPARE(ChildProcesses::descendants(marked).size(), 1);
        unmarked = ChildProcesses::descendants(marked).first().pid;
        QTRY_COMPARE(procFile(unmarked, "comm").trimmed(), QByteArray("sleep"));
        subreaper.dismiss();
        QVERIFY(ChildProcesses::becomeSubreaper());
        QVERIFY(!listed(ChildProcesses::descendants(QCoreApplication::applicationPid()), marked));

        QElapsedTimer clock;
        clock.start();
        auto *ending = ChildProcesses::Ending::startLeftByDeadInstances(300ms, this);
        QSignalSpy finished(ending, &ChildProcesses::Ending::finished);
        QVERIFY(finished.wait(3000));
        QVERIFY2(clock.elapsed() < 800, qPrintable(QString::number(clock.elapsed())));
        const auto ended = finished.at(0).at(0).value<QList<ChildProcesses::Process>>();
        QVERIFY(listed(ended, marked));
        QVERIFY(listed(ended, unmarked));
        QVERIFY(!ChildProcesses::isRunning(marked));
        QVERIFY(!ChildProcesses::isRunning(unmarked));
    }

    // On SIGCHLD, an orphan that ended is reaped at once; a QProcess that runs a
    // child meanwhile still gets its exit status, also where the system cannot tell
    // which children QProcess waits for.
    void endedOrphanIsReapedAtOnce_data()
    {
        QTest::addColumn<bool>("toldApart");
        QTest::newRow("children told apart") << true;
        QTest::newRow("children not told apart") << false;
    }

    void endedOrphanIsReapedAtOnce()
    {
        QFETCH(bool, toldApart);
        ChildProcesses::useWaitedForChildren = toldApart;
        auto restore = qScopeGuard([]() {
            ChildProcesses::useWaitedForChildren = true;
        });
        ChildProcesses::OrphanReaper reaper;
        QProcess step;
        step.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.3; exit 3")});
        const ChildProcesses::Process orphan = startOrphan(QStringLiteral("exec sleep 0.3"));
        QVERIFY(orphan.pid > 0);
        QElapsedTimer clock;
        clock.start();
        qint64 ended = -1;
        // It ends 0.3 s after it started.
        while (!state(orphan.pid).isEmpty() && clock.elapsed() < 1300) {
            if (ended < 0 && state(orphan.pid) == "Z") {
                ended = clock.nsecsElapsed();
            }
            QTest::qWait(1);
        }
        const qint64 reaped = clock.nsecsElapsed();
        QVERIFY(state(orphan.pid).isEmpty());
        if (ended >= 0) {
            qInfo("reaped %.1f ms after it ended", (reaped - ended) / 1e6);
            QVERIFY(reaped - ended < 1000000000);
        }
        QTRY_COMPARE(step.state(), QProcess::NotRunning);
        QCOMPARE(step.exitStatus(), QProcess::NormalExit);
        QCOMPARE(step.exitCode(), 3);
    }

    // The exit status of a QProcess's child is left to the QProcess, even when it
    // ended together with an orphan.
    void childOfQProcessIsLeftToIt()
    {
        if (!ChildProcesses::knowsWaitedForChildren()) {
            QSKIP("the children that a QProcess waits for cannot be told apart here");
        }
        ChildProcesses::OrphanReaper reaper;
        QProcess step;
        step.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.3; exit 3")});
        QVERIFY(step.waitForStarted());
        QVERIFY(ChildProcesses::waitedForChildren().contains(step.processId()));
        const ChildProcesses::Process orphan = startOrphan(QStringLiteral("exec sleep 0.3"));
        QVERIFY(orphan.pid > 0);
        // Without the event loop, so that the QProcess does not collect its child first.
        QElapsedTimer clock;
        clock.start();
        while ((state(step.processId()) != "Z" || state(orphan.pid) != "Z") && clock.elapsed() < 5000) {
            QThread::msleep(5);
        }
        QCOMPARE(state(step.processId()), QByteArray("Z"));
        QCOMPARE(state(orphan.pid), QByteArray("Z"));
        reaper.reapOrphans();
        QVERIFY(state(orphan.pid).isEmpty());
        QCOMPARE(state(step.processId()), QByteArray("Z"));
        QVERIFY(step.waitForFinished());
        QCOMPARE(step.exitStatus(), QProcess::NormalExit);
        QCOMPARE(step.exitCode(), 3);
    }

    void endingNothing()
    {
        bool emittedInside = false;
        QList<ChildProcesses::Process> ended{{1, QStringLiteral("x"), 1}};
        int emitted = 0;
        QPointer<ChildProcesses::Ending> ending = ChildProcesses::Ending::start({}, 1s, this);
        connect(ending.data(), &ChildProcesses::Ending::finished, this, [&](const QList<ChildProcesses::Process> &list) {
            ended = list;
            ++emitted;
        });
        emittedInside = emitted > 0;
        QVERIFY(!emittedInside);
        QTRY_COMPARE(emitted, 1);
        QVERIFY(ended.isEmpty());
        QTRY_VERIFY(!ending);
        QCOMPARE(emitted, 1);
    }
};

QTEST_GUILESS_MAIN(ChildProcessesTest)

#include "childprocessestest.moc"
