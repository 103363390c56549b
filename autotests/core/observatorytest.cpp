// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The supervisor of the own web manager, without a window.
#include "observatory.h"
#include "childprocesses.h"
#include "coretestenvironment.h"
#include "gapwatch.h"
#include "observatorytestaccess.h"
#include "options.h"
#include "supervision.h"

#include <memory>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <csignal>

class ObservatoryTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CoreTestEnvironment> environment;

    static QStringList texts(const QSignalSpy &entries)
    {
        QStringList lines;
        for (const QList<QVariant> &entry : entries) {
            lines << entry.first().toString();
        }
        return lines;
    }

    // The fake web manager behaves as the mode says until the guard goes; then it waits
    // to be ended again, as by default.
    [[nodiscard]] static auto fakeWebManagerMode(const char *mode)
    {
        qputenv("FAKE_INDI_WEB_EXIT", mode);
        return qScopeGuard([]() {
            qputenv("FAKE_INDI_WEB_EXIT", "wait");
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        environment = std::make_unique<CoreTestEnvironment>();
        // As the program is: what the web manager leaves becomes its own.
        QVERIFY(ChildProcesses::becomeSubreaper());
        environment->replace(ExternalPrograms::systemIndiWeb, QStringLiteral(AUTOTESTS_SOURCE_DIR "/fakes/fake-indi-web.sh"));
        qputenv("FAKE_INDI_WEB_EXIT", "wait");
    }

    // A killed instance left a process whose marker names it: it is ended, and said so,
    // before the own web manager starts.
    void deadInstanceLeftOversGoFirst()
    {
        environment->replace(Supervision::endWhatDeadInstancesLeft, true);
        QProcess gone;
        gone.start(QStringLiteral("/bin/true"));
        QVERIFY(gone.waitForStarted());
        const qint64 deadSupervisor = gone.processId();
        QVERIFY(gone.waitForFinished());
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("(%1=%2 exec sleep 30) </dev/null >/dev/null 2>&1 & echo $!")
                         .arg(QLatin1String(ChildProcesses::familyVariable))
                         .arg(deadSupervisor)});
        QVERIFY(shell.waitForFinished());
        const qint64 left = shell.readAllStandardOutput().trimmed().toLongLong();
        QVERIFY(left > 0);
        // The marker is in its environment once it runs sleep, not before.
        const auto comm = [left]() {
            QFile file(QStringLiteral("/proc/%1/comm").arg(left));
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        };
        QTRY_COMPARE(comm(), QByteArray("sleep"));

        Observatory core;
        QSignalSpy entries(&core, &Observatory::logEntry);
        core.startWebManager();
        QTRY_VERIFY(core.webManagerStarted());
        const QStringList lines = texts(entries);
        QVERIFY2(!ChildProcesses::isRunning(left), qPrintable(lines.join(QLatin1Char('\n'))));
        const qsizetype ended = lines.indexOf(leftOverEndedText(left, QStringLiteral("sleep")));
        QVERIFY2(ended >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE_LT(ended, lines.indexOf(QStringLiteral("INDI Web Manager Started.")));

        core.stopWebManager();
        QVERIFY(ObservatoryTestAccess::settle(core));
        QVERIFY(!core.webManagerStarted());
        ::kill(pid_t(left), SIGKILL);
    }
    // Output that trickles is passed on a few lines at a time, the first at once, and
    // what came last before the end comes before the news of the end.
    void tricklingOutputIsGathered()
    {
        const auto restore = fakeWebManagerMode("trickle");
        Observatory core;
        QStringList events;
        QByteArray output;
        connect(&core, &Observatory::outputReceived, &core, [&](QProcess *, const QByteArray &bytes) {
            events.append(QStringLiteral("output"));
            output += bytes;
        });
        connect(&core, &Observatory::managerEnded, &core, [&]() {
            events.append(QStringLiteral("ended"));
        });
        core.startWebManager();
        QTRY_COMPARE_WITH_TIMEOUT(events.count(QStringLiteral("ended")), 1, 10000);
        QCOMPARE(events.constLast(), QStringLiteral("ended"));
        QVERIFY2(output.endsWith("line 7\nline 8\n"), output.constData());
        for (int line = 1; line <= 8; ++line) {
            QVERIFY2(output.contains(QByteArray("line " + QByteArray::number(line) + '\n')), output.constData());
        }
        // Eight lines over 400 ms, besides the first words: in two or three pieces.
        QCOMPARE_LE(events.count(QStringLiteral("output")), 5);
        QVERIFY(ObservatoryTestAccess::settle(core));
    }

    // What the web manager writes as it is stopped, a moment after what it wrote before,
    // is logged before the stop is: taken in as it ends, not left waiting to be.
    void lastWordsComeBeforeTheStop()
    {
        const auto restore = fakeWebManagerMode("farewell");
        Observatory core;
        QStringList events;
        connect(&core, &Observatory::outputReceived, &core, [&](QProcess *, const QByteArray &bytes) {
            events.append(QString::fromUtf8(bytes));
        });
        connect(&core, &Observatory::logEntry, &core, [&](const QString &entry) {
            events.append(entry);
        });
        core.startWebManager();
        QTRY_VERIFY(events.join(QString()).contains(QStringLiteral("fake web manager ready")));
        bool stopped = false;
        core.stopWebManager([&stopped]() {
            stopped = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(stopped, 10000);
        const QString all = events.join(QLatin1Char('\n'));
        const qsizetype farewell = all.indexOf(QStringLiteral("INFO:     Finished server process ["));
        QVERIFY2(farewell >= 0, qPrintable(all));
        QCOMPARE_LT(farewell, all.indexOf(QStringLiteral("INDI Web Manager Shut down successfully.")));
        QVERIFY(ObservatoryTestAccess::settle(core));
    }

    // A web manager and the child it left both ignore SIGTERM: the stop ends both within
    // the grace and a second, the event loop runs all along, and the state follows.
    void stubbornWebManagerStops()
    {
        const auto restore = fakeWebManagerMode("stubborn");
        Observatory core;
        QSignalSpy entries(&core, &Observatory::logEntry);
        QSignalSpy outputs(&core, &Observatory::outputReceived);
        QSignalSpy changes(&core, &Observatory::stateChanged);
        core.startWebManager();
        QTRY_VERIFY(core.webManagerStarted());
        QVERIFY(core.state().managerStarted);
        QCOMPARE(changes.size(), 1);
        const QString childLine = QStringLiteral("fake web manager child ");
        qint64 child = 0;
        QTRY_VERIFY([&]() {
            for (const QList<QVariant> &output : std::as_const(outputs)) {
                const QString text = QString::fromUtf8(output.at(1).toByteArray());
                if (const qsizetype at = text.indexOf(childLine); at >= 0) {
                    child = text.mid(at + childLine.size()).section(QLatin1Char('\n'), 0, 0).toLongLong();
                }
            }
            return child > 0;
        }());
        const qint64 manager = core.webManagerProcess()->processId();

        QElapsedTimer clock;
        clock.start();
        GapWatch gaps;
        bool stopped = false;
        core.stopWebManager([&stopped]() {
            stopped = true;
        });
        QVERIFY(!stopped);
        QTRY_VERIFY_WITH_TIMEOUT(stopped, 5000);
        const qint64 took = clock.elapsed();
        gaps.stop();

        QCOMPARE_LE(took, 1500 + 1000);
        QCOMPARE_LT(gaps.longest, 500);
        QVERIFY(!ChildProcesses::isRunning(manager));
        QVERIFY(!ChildProcesses::isRunning(child));
        QVERIFY(!core.webManagerStarted());
        QCOMPARE(core.state(), ObservatoryState());
        const QStringList lines = texts(entries);
        QCOMPARE(lines.last(), QStringLiteral("INDI Web Manager Shut down successfully."));
        QVERIFY(lines.contains(leftOverEndedText(child, QStringLiteral("sleep"))));
    }
    // The web manager was killed and what it left is still being ended: a stop asked for
    // meanwhile is the last word, and no restart follows.
    void stopWhileLeftOversEndCancelsTheRestart()
    {
        const auto restoreMode = fakeWebManagerMode("stubborn");
        Options::setAutoLaunchManager(true);
        environment->replace(Supervision::restartDelay, std::chrono::milliseconds(100));
        const auto restore = qScopeGuard([]() {
            Options::setAutoLaunchManager(false);
        });
        Observatory core;
        QSignalSpy entries(&core, &Observatory::logEntry);
        QSignalSpy outputs(&core, &Observatory::outputReceived);
        core.startWebManager();
        QTRY_VERIFY(core.webManagerStarted());
        // Its child, which ignores SIGTERM, runs.
        QTRY_VERIFY(!outputs.isEmpty() && QString::fromUtf8(outputs.last().at(1).toByteArray()).contains(QStringLiteral("fake web manager child")));
        QSignalSpy ended(&core, &Observatory::managerEnded);
        QVERIFY(::kill(pid_t(core.webManagerProcess()->processId()), SIGKILL) == 0);
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(!core.webManagerStarted());

        core.stopWebManager();
        QVERIFY(ObservatoryTestAccess::settle(core));
        QTest::qWait(300);
        QVERIFY(!core.webManagerStarted());
        QVERIFY2(texts(entries).filter(QStringLiteral("will be started again")).isEmpty(), qPrintable(texts(entries).join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(ObservatoryTest)
#include "observatorytest.moc"
