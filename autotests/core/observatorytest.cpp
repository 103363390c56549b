// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The supervisor of the own web manager, without a window.
#include "observatory.h"
#include "childprocesses.h"
#include "coretestenvironment.h"
#include "observatorytestaccess.h"
#include "supervision.h"

#include <memory>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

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

private Q_SLOTS:
    void initTestCase()
    {
        environment = std::make_unique<CoreTestEnvironment>();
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
        QTRY_VERIFY(ChildProcesses::isRunning(left));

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
};

QTEST_GUILESS_MAIN(ObservatoryTest)
#include "observatorytest.moc"
