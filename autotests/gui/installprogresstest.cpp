// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "gapwatch.h"
#include "installprogressdialog.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

#include <signal.h>

using namespace std::chrono_literals;

namespace
{
// The script goes through sh -c, so a test can use traps, background children and $$. Input,
// environment and timeout keep their defaults, and the caller sets them on the returned step.
InstallStep shellStep(const QByteArray &script)
{
    InstallStep step;
    step.description = QStringLiteral("step");
    step.program = QStringLiteral("/bin/sh");
    step.arguments = {QStringLiteral("-c"), QString::fromUtf8(script)};
    return step;
}

// Neither gone nor a zombie that nobody reaps (its parent was killed with it).
bool running(qint64 pid)
{
    // Signal 0 sends nothing and only asks whether the process exists. Zero and negative ids are
    // turned away first, since kill() takes them for process groups, and a failed toLongLong()
    // gives 0.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0) {
        return false;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process can end between kill() and this open, which counts as gone.
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    // The state letter follows the program name, which stands in parentheses and may hold spaces
    // or a ')' itself, hence the search from the end. In "812 (sh) S 1" the last ')' is at 7 and
    // the state at 9.
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}
}

// Drives the window with real processes and waits in QTRY loops, which keep the event loop
// turning. The windows are made with new and left to delete themselves after reporting; only
// destroyedWindowEndsStep() deletes its own.
class InstallProgressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The window runs its steps and ends a cancelled one that ignores SIGTERM, its
    // child with it, while the event loop goes on.
    void eventLoopRunsThroughStepsAndCancel()
    {
        auto *dialog = new InstallProgressDialog;
        QPointer<InstallProgressDialog> watched(dialog);
        std::optional<InstallOutcome> outcome;
        // Both the shell and its child ignore SIGTERM, so neither ends before its time unless it
        // is killed outright. The child's pid is printed for the test to follow it.
        QList<InstallStep> steps{shellStep("sleep 0.3; echo first"), shellStep("trap '' TERM; sh -c 'trap \"\" TERM; sleep 30' & echo \"child $!\"; wait")};
        GapWatch gaps;
        dialog->run(steps, [&outcome](const InstallOutcome &result) {
            outcome = result;
        });
        // With the multiline option ^ and $ match at every line of the output. The script's own
        // text, with $! in place of digits, cannot match.
        const QRegularExpression childLine(QStringLiteral("^child (\\d+)$"), QRegularExpression::MultilineOption);
        QTRY_VERIFY_WITH_TIMEOUT(childLine.match(dialog->output()).hasMatch(), 10000);
        const qint64 child = childLine.match(dialog->output()).captured(1).toLongLong();
        // Without this check, a child that had never run would pass for one that the cancel ended.
        QVERIFY(running(child));
        QCOMPARE(gaps.longest < 250, true);

        QElapsedTimer sinceCancel;
        sinceCancel.start();
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        // The click only begins the ending; the outcome must come later, from the event loop.
        QVERIFY(!outcome);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        // The grace of two seconds, and not much more.
        QVERIFY2(sinceCancel.elapsed() >= 1900 && sinceCancel.elapsed() < 3000, qPrintable(QString::number(sinceCancel.elapsed())));
        QVERIFY2(gaps.longest < 250, qPrintable(QString::number(gaps.longest)));
        QCOMPARE(outcome->kind, InstallOutcome::Cancelled);
        // Steps count from 0, so 1 is the second one, the step that was running at the cancel.
        QCOMPARE(outcome->step, 1);
        // The outcome's output opens with the command line of the step that ended the run, not
        // with that of the first step, which would read "sleep 0.3".
        QVERIFY(outcome->output.startsWith(QLatin1String("$ /bin/sh -c trap")));
        QTRY_VERIFY(!running(child));
        // The window deletes itself after reporting, and the QPointer then turns null.
        QTRY_VERIFY(!watched);
    }

    // A window that goes away mid-step still ends the step, on a timer, and reports
    // nothing.
    void destroyedWindowEndsStep()
    {
        auto *dialog = new InstallProgressDialog;
        bool reported = false;
        GapWatch gaps;
        // $$ is the shell's own pid. As the shell ignores SIGTERM and waits for its sleep, a
        // polite request alone does not end it.
        dialog->run({shellStep("trap '' TERM; echo \"shell $$\"; sleep 30 & wait")}, [&reported](const InstallOutcome &) {
            reported = true;
        });
        const QRegularExpression shellLine(QStringLiteral("^shell (\\d+)$"), QRegularExpression::MultilineOption);
        QTRY_VERIFY_WITH_TIMEOUT(shellLine.match(dialog->output()).hasMatch(), 10000);
        const qint64 shell = shellLine.match(dialog->output()).captured(1).toLongLong();
        QVERIFY(running(shell));

        QElapsedTimer sinceDelete;
        sinceDelete.start();
        delete dialog;
        // The shell is still ignoring SIGTERM here, so a destructor that waited out the grace
        // would take far longer than 100 ms.
        QVERIFY2(sinceDelete.elapsed() < 100, qPrintable(QString::number(sinceDelete.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(!running(shell), 3000);
        QVERIFY2(gaps.longest < 250, qPrintable(QString::number(gaps.longest)));
        // Checked last, once the shell has gone, so that a report made as the step ended would
        // show as well.
        QVERIFY(!reported);
    }

    // A timeout of 0 sets no limit. "step" is the index at which the run ended, and "output" a
    // piece of text that the outcome must contain; cat brings the step's input back as "given".
    void outcome_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("output");
        QTest::newRow("both succeed") << QByteArray("cat; echo \" $STEP_VALUE\"") << 0 << int(InstallOutcome::Done) << 1 << QStringLiteral("second");
        QTest::newRow("first fails") << QByteArray("cat; exit 3") << 0 << int(InstallOutcome::Failed) << 0 << QStringLiteral("given");
        QTest::newRow("first past its limit") << QByteArray("trap '' TERM; cat; sleep 30") << 300 << int(InstallOutcome::TimedOut) << 0
                                              << QStringLiteral("given");
    }

    // Each step gets its input and environment; the run stops at the first step that
    // fails or overruns, and the second never starts then.
    void outcome()
    {
        QFETCH(QByteArray, first);
        QFETCH(int, timeout);
        QFETCH(int, kind);
        QFETCH(int, step);
        QFETCH(QString, output);
        QTemporaryDir scratch;
        const QString marker = scratch.filePath(QStringLiteral("second-ran"));

        // The marker file shows whether the second step ran at all. The single quotes keep its
        // path one word for the shell.
        QList<InstallStep> steps{shellStep(first), shellStep("touch '" + QFile::encodeName(marker) + "'; echo second")};
        steps[0].input = "given";
        steps[0].timeout = std::chrono::milliseconds(timeout);
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("STEP_VALUE"), QStringLiteral("set"));
        steps[0].environment = environment;

        auto *dialog = new InstallProgressDialog;
        std::optional<InstallOutcome> outcome;
        QString shown;
        QElapsedTimer clock;
        clock.start();
        // The text is copied inside the callback because the window may already have deleted
        // itself when the wait below returns.
        dialog->run(steps, [&outcome, &shown, dialog](const InstallOutcome &result) {
            outcome = result;
            shown = dialog->output();
        });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(int(outcome->kind), kind);
        QCOMPARE(outcome->step, step);
        QVERIFY2(outcome->output.contains(output), qPrintable(outcome->output));
        QCOMPARE(QFile::exists(marker), kind == InstallOutcome::Done);
        if (kind == InstallOutcome::Done) {
            // cat writes "given" with no line end and echo adds " set", so the joined text proves
            // that both input and environment arrived.
            QVERIFY2(shown.contains(QLatin1String("given set")), qPrintable(shown));
        }
        if (timeout > 0) {
            // With the 300 ms limit this allows 3300 ms: the limit, the grace for a step that
            // ignores SIGTERM, and some margin, well short of the script's 30 second sleep.
            QVERIFY2(clock.elapsed() < timeout + 3000, qPrintable(QString::number(clock.elapsed())));
        }
    }

    // A program that cannot start fails its step with the process's word on it.
    void missingProgramFails()
    {
        InstallStep step;
        step.program = QStringLiteral("/nonexistent/program");
        auto *dialog = new InstallProgressDialog;
        std::optional<InstallOutcome> outcome;
        dialog->run({step}, [&outcome](const InstallOutcome &result) {
            outcome = result;
        });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 10000);
        QCOMPARE(outcome->kind, InstallOutcome::Failed);
        QVERIFY(!outcome->errorString.isEmpty());
    }
};

QTEST_MAIN(InstallProgressTest)
#include "installprogresstest.moc"
