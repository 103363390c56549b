// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "childprocesses.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <csignal>

using namespace std::chrono_literals;

namespace
{
// Starts script in the background of a shell that ends at once, so that it becomes
// an orphan and, the test being a subreaper, a child of the test's own.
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
        if (it != ours.cend()) {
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

        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, this, [&]() {
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        ticker.start();
        QPointer<ChildProcesses::Ending> ending = ChildProcesses::Ending::start({process}, std::chrono::milliseconds(grace), this);
        QSignalSpy finished(ending.data(), &ChildProcesses::Ending::finished);
        QVERIFY(finished.wait(grace + 2000));
        const qint64 took = clock.elapsed();
        ticker.stop();

        const auto ended = finished.at(0).at(0).value<QList<ChildProcesses::Process>>();
        QCOMPARE(ended.size(), sameProcess ? 1 : 0);
        QCOMPARE(ChildProcesses::isRunning(pid), !sameProcess);
        if (sameProcess) {
            QCOMPARE(ended.at(0).pid, pid);
            QVERIFY(gone(pid));
            QVERIFY2(took >= atLeast, qPrintable(QString::number(took)));
            QVERIFY2(took < grace + 500, qPrintable(QString::number(took)));
        }
        QVERIFY2(longestGap < 100, qPrintable(QString::number(longestGap)));
        QTRY_VERIFY(!ending);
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
