// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The supervisor's and the poll's rules that need no process, network or window.
#include "supervision.h"
#include "logentries.h"
#include "webmanagerclient.h"
#include "webmanagerlaunch.h"

#include <QDateTime>
#include <QTest>

// Drives the small rule-keeping classes and text helpers of the supervision with made-up moments,
// pieces of output and events, and compares what they answer at each step. Moments are passed in
// instead of being read from a clock, so ten minutes or thirty seconds pass at once and the exact
// limits can be tested. Each row or test builds its own object, so nothing carries over between
// them. Within one, the order of the calls is the point, since these objects answer from what they
// were told before.
class SupervisionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Moments of unexpected ends in seconds; -1 is a start the user asked for.
    void restartPolicy_data()
    {
        // A moment of -1 gives no answer, so a row that has one lists one entry fewer under
        // "allowed": eight moments and seven answers in the last row.
        QTest::addColumn<QList<int>>("moments");
        QTest::addColumn<QList<bool>>("allowed");
        // Three restarts are allowed within the window. At 180 the ends at 0, 60 and 120 all still
        // count, so the fourth is refused.
        QTest::newRow("three within ten minutes") << QList<int>{0, 60, 120, 180} << QList<bool>{true, true, true, false};
        // At 600 the end at 0 is exactly ten minutes old and has dropped out, which leaves 60 and
        // 120 and room for one more. At 601 the ends at 60, 120 and 600 count, so the answer is
        // no.
        QTest::newRow("an old end no longer counts") << QList<int>{0, 60, 120, 600, 601} << QList<bool>{true, true, true, true, false};
        // The reset drops the ends at 0, 1 and 2. The ends at 3, 4 and 5 then use up a fresh
        // allowance, and the one at 6 is refused.
        QTest::newRow("the user's start forgets") << QList<int>{0, 1, 2, -1, 3, 4, 5, 6} << QList<bool>{true, true, true, true, true, true, false};
    }

    void restartPolicy()
    {
        QFETCH(QList<int>, moments);
        QFETCH(QList<bool>, allowed);
        RestartPolicy policy;
        QList<bool> answers;
        for (const int moment : std::as_const(moments)) {
            if (moment < 0) {
                policy.reset();
            } else {
                // The question is also the record: nothing else tells the policy about an end, so
                // it has to be asked exactly once for each.
                answers << policy.allowRestart(std::chrono::seconds(moment));
            }
        }
        QCOMPARE(answers, allowed);
    }

    // Pieces of output separated by "|"; the tail keeps the newest three lines.
    void outputTail_data()
    {
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("fewer lines than kept") << QStringLiteral("a\nb") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("the newest of one long piece") << QStringLiteral("1\n2\n3\n4\n5")
                                                      << QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
        // Lines of nothing but blanks or a carriage return are dropped before counting. Otherwise
        // the trailing ones would push 1, 2 and 3 out of the tail.
        QTest::newRow("blank lines do not count") << QStringLiteral("1\n2\n3\n \n\r\n\n")
                                                  << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        // The newest piece yields only 4, so 3 and 2 come from the pieces before it. The pieces
        // "1\n2" and "3" are not joined to "23": each piece starts a new line, even where the one
        // before had no line end.
        QTest::newRow("older pieces fill up") << QStringLiteral("1\n2|3|\n4\n") << QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
        QTest::newRow("lines keep their blanks") << QStringLiteral("  a \n\tb") << QStringList{QStringLiteral("  a "), QStringLiteral("\tb")};
        QTest::newRow("only blanks") << QStringLiteral("\n\n|") << QStringList();
        // Ten characters over the limit. The ellipsis is added after the cut, so the kept line is
        // one character longer than maximumLineLength.
        const QString longLine(OutputTail::maximumLineLength + 10, QLatin1Char('x'));
        QTest::newRow("a long line, cut") << longLine << QStringList{longLine.left(OutputTail::maximumLineLength) + QStringLiteral("…")};
    }

    void outputTail()
    {
        QFETCH(QString, pieces);
        QFETCH(QStringList, kept);
        // The expected lists of all rows assume this limit of three.
        OutputTail tail(3);
        for (const QString &piece : pieces.split(QLatin1Char('|'))) {
            tail.add(piece);
        }
        QCOMPARE(tail.lines(), kept);
    }

    // Polls: R running, S stopped; a: the program asked for a stop, b: for a start.
    // pending: p where a stop of the program's own is pending after the event.
    void serverWatch_data()
    {
        // One character for each event. "pending" has as many characters as "events", but
        // "reports" only has one for each R or S, because a request reports nothing.
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("reports");
        QTest::addColumn<QString>("pending");
        QTest::newRow("stopped by itself, reported once") << QStringLiteral("RSS") << QStringLiteral(".x.") << QStringLiteral("...");
        QTest::newRow("stopped when asked") << QStringLiteral("RaS") << QStringLiteral("..") << QStringLiteral(".p.");
        // The poll after the request can still find the server running. That must not use up the
        // request, or the stop seen one poll later would be reported as unexpected.
        QTest::newRow("asked, stopped a poll later") << QStringLiteral("RaRS") << QStringLiteral("...") << QStringLiteral(".pp.");
        // The first S answers the request and clears it, so the second S is a stop nobody asked
        // for and is reported.
        QTest::newRow("asked, started again, then stopped by itself") << QStringLiteral("RaSRS") << QStringLiteral("...x") << QStringLiteral(".p...");
        // Only a change from running to stopped is a stop; a server that was never seen running
        // has none to report.
        QTest::newRow("never ran") << QStringLiteral("SS") << QStringLiteral("..") << QStringLiteral("..");
        // No poll saw the stop here. The start request has to withdraw the pending stop, otherwise
        // the final S would pass for the requested one and go unreported.
        QTest::newRow("stopped and started between polls, then stopped by itself")
            << QStringLiteral("RabRS") << QStringLiteral("..x") << QStringLiteral(".p...");
    }

    void serverWatch()
    {
        QFETCH(QString, events);
        QFETCH(QString, reports);
        QFETCH(QString, pending);
        ServerWatch watch;
        QString seen;
        QString pendingSeen;
        for (const QChar event : std::as_const(events)) {
            if (event == QLatin1Char('a')) {
                watch.stopRequested();
            } else if (event == QLatin1Char('b')) {
                watch.startRequested();
            } else {
                const bool running = event == QLatin1Char('R');
                seen += watch.noteStatus(running, QStringLiteral("Simulators")) ? QLatin1Char('x') : QLatin1Char('.');
                // The profile name is passed with stopped polls too, so this also checks that a
                // stopped poll clears the remembered name.
                QCOMPARE(watch.runningProfile(), running ? QStringLiteral("Simulators") : QString());
            }
            pendingSeen += watch.stopPending() ? QLatin1Char('p') : QLatin1Char('.');
        }
        QCOMPARE(seen, reports);
        QCOMPARE(pendingSeen, pending);
    }

    void exportLineEscapesSpaces()
    {
        QCOMPARE(exportLine(QStringLiteral("GSCDAT"), QStringLiteral("/a b/c  d")), QStringLiteral("export GSCDAT=/a\\ b/c\\ \\ d"));
        QCOMPARE(exportLine(QStringLiteral("PATH"), QStringLiteral("/x:/y")), QStringLiteral("export PATH=/x:/y"));
    }

    void datedLogFileNames_data()
    {
        QTest::addColumn<QString>("logFilePath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default") << QStringLiteral("/home/u/.indi/webmanagerlog.txt") << QStringLiteral("/home/u/.indi/webmanagerlog_2026-01-05T14-03.txt");
        // Only a ".txt" at the very end is taken off before the date goes in. Any other ending,
        // ".TXT" included, stays part of the name, and the date and ".txt" are added after it.
        QTest::newRow("no extension") << QStringLiteral("/var/log/indi") << QStringLiteral("/var/log/indi_2026-01-05T14-03.txt");
        QTest::newRow("other extension") << QStringLiteral("/var/log/indi.log") << QStringLiteral("/var/log/indi.log_2026-01-05T14-03.txt");
        QTest::newRow(".txt in a folder") << QStringLiteral("/data/notes.txt/manager.txt") << QStringLiteral("/data/notes.txt/manager_2026-01-05T14-03.txt");
        QTest::newRow(".txt in a folder, none at the end")
            << QStringLiteral("/data/notes.txt/manager") << QStringLiteral("/data/notes.txt/manager_2026-01-05T14-03.txt");
        QTest::newRow(".txt inside the name") << QStringLiteral("/data/a.txt.txt") << QStringLiteral("/data/a.txt_2026-01-05T14-03.txt");
        QTest::newRow("upper case") << QStringLiteral("/data/log.TXT") << QStringLiteral("/data/log.TXT_2026-01-05T14-03.txt");
    }

    void datedLogFileNames()
    {
        QFETCH(QString, logFilePath);
        QFETCH(QString, expected);
        // The nine seconds do not appear in the expected names, so two calls within the same
        // minute give the same name.
        QCOMPARE(datedLogFileName(logFilePath, QDateTime(QDate(2026, 1, 5), QTime(14, 3, 9))), expected);
    }

    void errorLog()
    {
        WebManagerClient::RequestErrorLog errors;
        const QString refused = QStringLiteral("refused");
        const QString tooLarge = QStringLiteral("too large");
        // failed() answers whether the text is new and so worth logging. A repeat is quiet within
        // the tick and also in the next one, but a different text is still logged.
        QVERIFY(errors.failed(refused));
        QVERIFY(!errors.failed(refused));
        QVERIFY(!errors.endTick());
        QVERIFY(!errors.failed(refused));
        QVERIFY(errors.failed(tooLarge));
        QVERIFY(!errors.endTick());
        QVERIFY(!errors.failed(tooLarge));
        // A tick without the first failure, then one without any.
        QVERIFY(!errors.endTick());
        // True once, for the first tick without any failure. After it the log starts afresh, so
        // "refused" counts as new again in the last check.
        QVERIFY(errors.endTick());
        QVERIFY(!errors.endTick());
        QVERIFY(errors.failed(refused));
    }

    void silenceWatch()
    {
        using namespace std::chrono;
        WebManagerClient::SilenceWatch watch;
        const auto start = steady_clock::time_point{};
        QVERIFY(!watch.note(true, false, start));
        QVERIFY(!watch.note(true, false, start + 29s));
        // Without any answer yet, the count runs from the first note: 29 seconds are too few, 30
        // are enough. True comes once for each silence, which is why the note at 60 seconds is
        // false again.
        QVERIFY(watch.note(true, false, start + 30s));
        QVERIFY(!watch.note(true, false, start + 60s));
        // An answer ends the silence; so does a web manager that is not ours.
        QVERIFY(!watch.note(true, true, start + 61s));
        QVERIFY(!watch.note(true, false, start + 62s));
        QVERIFY(watch.note(true, false, start + 92s));
        QVERIFY(!watch.note(false, false, start + 93s));
        // The count starts over at 94, so 123 is 29 seconds into it and 124 is 30.
        QVERIFY(!watch.note(true, false, start + 94s));
        QVERIFY(!watch.note(true, false, start + 123s));
        QVERIFY(watch.note(true, false, start + 124s));

        // The silence counts from the last answer: a request that waits its whole
        // time-out before it fails is part of it.
        WebManagerClient::SilenceWatch indicator(10s);
        QVERIFY(!indicator.note(true, true, start));
        QVERIFY(!indicator.note(true, false, start + 6s));
        // Twelve seconds after the last answer but only six after the first failure. Counting from
        // the failure would miss the ten-second limit here.
        QVERIFY(indicator.note(true, false, start + 12s));
        // note() tells of the moment the silence sets in; silent() tells that it lasts.
        QVERIFY(indicator.silent());
    }
};

QTEST_GUILESS_MAIN(SupervisionTest)
#include "supervisiontest.moc"
