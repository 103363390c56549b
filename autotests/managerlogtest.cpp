// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "managerlog.h"
#include "gapwatch.h"
#include "indiwebsample.h"
#include "mainwindowtestaccess.h"
#include "supervision.h"
#include "testenvironment.h"

#include <KConfigDialog>

#include <QAccessible>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

using namespace Qt::StringLiterals;

// The manager log without a window where it can be (whole lines from the web
// manager's output, the status request filter, the log file and its backlog, the
// view's buffer), and with one where the window feeds it.
class ManagerLogTest : public QObject
{
    Q_OBJECT

private:
    // Held by a raw pointer and owned by this class: initTestCase makes it once, init reads its
    // home folder before every test, and cleanupTestCase deletes it.
    TestEnvironment *environment = nullptr;

    // A file that cannot be opened gives the same empty array as an empty file, so the QTRY checks
    // can poll a log that does not exist yet.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Empty parts are kept: an empty view gives a list with one empty string, not an empty list.
    static QStringList viewLines(QPlainTextEdit *view)
    {
        return view->toPlainText().split(QLatin1Char('\n'));
    }

    // The web manager is a shell script that runs these commands, then waits.
    static void useWebManagerScript(const QTemporaryDir &folder, const QByteArray &commands)
    {
        const QString script = folder.filePath(u"indi-web"_s);
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The exec replaces the shell with sleep, so killing the process ends the sleep itself and
        // leaves no child behind. Commands that finish with an exit never get that far.
        file.write("#!/bin/sh\n" + commands + "exec sleep 60\n");
        // Closing flushes the buffered text and leaves no handle open for writing by the time the
        // script is run.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // This is a setting for the whole program; init points it elsewhere again before the next
        // test.
        ExternalPrograms::systemIndiWeb = script;
    }

    // The window's log file, in a folder removed after a first entry; empty if that
    // could not be arranged.
    static QString logFileInRemovedFolder(MainWindow &window, const QTemporaryDir &folder)
    {
        const QString logFolder = folder.filePath(u"logs"_s);
        const QString path = logFolder + u"/log.txt"_s;
        // With the poll's timer stopped, it does not put entries of its own among those the test
        // makes.
        MainWindowTestAccess::statusTimer(window).stop();
        Options::setEnableWebManagerLogFile(true);
        MainWindowTestAccess::currentLogFile(window) = path;
        if (!QDir().mkpath(logFolder)) {
            return QString();
        }
        // This entry creates the file, which shows that writing worked before the folder goes.
        // What follows is then a change from working to failing.
        MainWindowTestAccess::createManagerLogEntry(window, u"before"_s);
        // The order of the two conditions matters: the file has to be seen before its folder is
        // removed. If either fails, the caller gets an empty path and checks for that.
        return QFile::exists(path) && QDir(logFolder).removeRecursively() ? path : QString();
    }

    // The log as the window wires it: every entry made from the output goes to the
    // view, the file and the last lines.
    struct WiredLog
    {
        LogView view;
        // Declared after the view whose address it takes, so it is destroyed before the view.
        ManagerLog log{&view};
        OutputTail tail;
        WiredLog(const QString &path)
        {
            // The path is captured by value because the constructor's argument may be gone when an
            // entry arrives. The captured this ties the connection to this one object, which has
            // to stay where it was built.
            QObject::connect(&log, &ManagerLog::processOutputEntry, &log, [this, path](const QString &entry) {
                log.show(entry);
                log.write(path, entry);
                tail.add(entry);
            });
        }
    };

    // An access log line from the loopback client with a fixed time stamp. The request goes in
    // first and the code second, so the request must not contain a place marker such as %2 itself.
    static QString accessLine(const QString &request, int code)
    {
        return u"127.0.0.1 - - [18/Dec/2026 19:50:09] \"%1\" %2 37"_s.arg(request).arg(code);
    }

private Q_SLOTS:
    void initTestCase()
    {
        environment = new TestEnvironment;
    }

    void cleanupTestCase()
    {
        delete environment;
    }

    // Runs before every test and every data row, so options and program paths changed by one do
    // not reach the next.
    void init()
    {
        Options::self()->setDefaults();
        Options::setManagerHostNameOrIP(u"127.0.0.1"_s);
        Options::setManagerPortNumber(QString::number(TestEnvironment::closedPort()));
        // Keeps a web manager installed on the machine out of the tests; those that need one put
        // their script here.
        ExternalPrograms::systemIndiWeb = environment->home.filePath(u"no-system-indi-web"_s);
    }

    // Each piece is one call of OutputLines::add, and the entries are what those calls yield
    // together. Every row ends with a line end, so nothing may be held afterwards.
    void wholeLines_data()
    {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("a line in two pieces") << QByteArrayList{"first half", " second half\n"} << QStringList{u"first half second half"_s};
        // The first piece yields its two finished lines as one entry and holds "thr", which the
        // second completes to "three". White space goes only from the ends of an entry: the spaces
        // around the inner line break stay.
        QTest::newRow("lines and an open one") << QByteArrayList{"  one  \n  two  \nthr", "ee\n"} << QStringList{u"one  \n  two"_s, u"three"_s};
        QTest::newRow("each piece ends its lines") << QByteArrayList{"one\n", "two\n"} << QStringList{u"one"_s, u"two"_s};
        // Output of nothing but white space still makes an entry, an empty one.
        QTest::newRow("only white space") << QByteArrayList{" \n\t \n"} << QStringList{QString()};
        // The cut falls between the two bytes of "ü" (c3 bc). Decoding each piece by itself would
        // give replacement characters, so the bytes have to be joined before they are decoded.
        QTest::newRow("split inside a character") << QByteArrayList{"Gr\xc3",
                                                                    "\xbc\xc3\x9f"
                                                                    "e\n"}
                                                  << QStringList{u"Grüße"_s};
        // Beyond the hold limit, the lines go on without the open one.
        QTest::newRow("a long burst") << QByteArrayList{QByteArray(OutputLines::holdLimit, 'x') + "\nope", "n\n"}
                                      << QStringList{QString(OutputLines::holdLimit, u'x'), u"open"_s};
    }

    void wholeLines()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QStringList, entries);
        OutputLines lines;
        QStringList made;
        for (const QByteArray &piece : std::as_const(pieces)) {
            // A piece that completes no line, such as "first half", yields no value at all, which
            // differs from an entry that is empty.
            if (const auto output = lines.add(piece)) {
                made << processOutputLogEntry(*output);
            }
        }
        QCOMPARE(made, entries);
        QVERIFY(!lines.isHolding());
    }

    // An open line waits a second for its end, or for the process to end.
    void openLineIsLoggedLater()
    {
        LogView view;
        ManagerLog log(&view);
        QSignalSpy entries(&log, &ManagerLog::processOutputEntry);
        log.addProcessOutput(nullptr, "done\nno end", false, {});
        // The finished line is reported within the call, without the event loop; only "no end" is
        // held back.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().first().toString(), u"done"_s);
        // The wait runs the event loop, which the log's timer needs to fire. Five seconds leave
        // room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(entries.size(), 2, 5000);
        QCOMPARE(entries.at(1).first().toString(), u"no end"_s);

        log.addProcessOutput(nullptr, "last words", false, {});
        // The end of the output does not wait for the timer: the open line is an entry as soon as
        // this returns.
        log.endProcessOutput();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.last().first().toString(), u"last words"_s);
    }

    // The second counts from the open line's first piece: a trickle without a line
    // end is not held for as long as it goes on.
    void tricklingLineIsLoggedWithinASecond()
    {
        LogView view;
        ManagerLog log(&view);
        QSignalSpy entries(&log, &ManagerLog::processOutputEntry);
        // At most 16 pieces, 250 ms apart, take four seconds. If every piece started the second
        // anew, no entry would come within the loop.
        for (int i = 0; i < 16 && entries.isEmpty(); ++i) {
            log.addProcessOutput(nullptr, "x", false, {});
            QTest::qWait(250);
        }
        QVERIFY(!entries.isEmpty());
        // Fewer than 16 characters show that the entry was made while the line was still growing,
        // after about four or five pieces.
        QVERIFY(entries.first().first().toString().size() < 16);
    }

    // Only a successful request for one of the poll's three paths, made from this machine, is to
    // be filtered. Each row that expects false breaks one of these conditions or is no access
    // line.
    void statusRequestLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("filtered");
        QTest::newRow("status") << accessLine(u"GET /api/server/status HTTP/1.1"_s, 200) << true;
        QTest::newRow("profiles") << accessLine(u"GET /api/profiles HTTP/1.1"_s, 200) << true;
        QTest::newRow("drivers") << accessLine(u"GET /api/server/drivers HTTP/1.1"_s, 200) << true;
        QTest::newRow("HTTP/1.0") << accessLine(u"GET /api/server/status HTTP/1.0"_s, 200) << true;
        // Only the client is left open here, so that the following rows differ in nothing but the
        // address.
        const QString otherClient = u"%1 - - [18/Dec/2026 19:50:09] \"GET /api/profiles HTTP/1.1\" 200 2"_s;
        QTest::newRow("other client") << otherClient.arg(u"192.168.1.20"_s) << false;
        QTest::newRow("own address") << otherClient.arg(u"192.168.1.5"_s) << true;
        // A server listening on IPv6 can report an IPv4 client in this mapped form, which has to
        // count as the same address.
        QTest::newRow("own address mapped") << otherClient.arg(u"::ffff:192.168.1.5"_s) << true;
        QTest::newRow("IPv6 loopback") << otherClient.arg(u"::1"_s) << true;
        QTest::newRow("loopback mapped") << otherClient.arg(u"::ffff:127.0.0.1"_s) << true;
        QTest::newRow("not an address") << otherClient.arg(u"localhost"_s) << false;
        // A failed request stays in the log even though the poll made it, as the failure is worth
        // reading.
        QTest::newRow("failed status") << accessLine(u"GET /api/server/status HTTP/1.1"_s, 500) << false;
        QTest::newRow("not found") << accessLine(u"GET /api/server/drivers HTTP/1.1"_s, 404) << false;
        QTest::newRow("start") << accessLine(u"POST /api/server/start/Simulators HTTP/1.1"_s, 200) << false;
        // The path has to match as a whole: neither a longer path nor one with a query, as in the
        // next row, counts as the poll's.
        QTest::newRow("one profile") << accessLine(u"GET /api/profiles/Simulators HTTP/1.1"_s, 200) << false;
        QTest::newRow("query") << accessLine(u"GET /api/server/status?x=1 HTTP/1.1"_s, 200) << false;
        QTest::newRow("web page") << accessLine(u"GET / HTTP/1.1"_s, 200) << false;
        QTest::newRow("message") << u"INFO: Starting INDI server on port 7624"_s << false;
        // The quoted request alone is not enough: the line has to have the form of an access line
        // from its start to its end.
        QTest::newRow("quoted inside a message") << u"x - - [y] \"GET /api/profiles HTTP/1.1\" 200 2 and more"_s << false;
    }

    void statusRequestLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, filtered);
        // The list holds the machine's own addresses. Loopback is not in it, yet the loopback rows
        // expect to be filtered, so the function has to know it by itself.
        QCOMPARE(isStatusRequestLine(line, {QHostAddress(u"192.168.1.5"_s), QHostAddress(u"fe80::1"_s)}), filtered);
    }

    // The real web manager's output, in pieces cut inside lines: the view, the file
    // and the last lines that an early end reports leave the poll's lines out.
    void sampleOutputWithoutPoll()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"log.txt"_s);
        WiredLog wired(path);
        const QByteArray sample = indiWebSample();
        // Steps of 500 bytes take no account of line ends, and the last piece is just what
        // remains.
        for (qsizetype at = 0; at < sample.size(); at += 500) {
            wired.log.addProcessOutput(nullptr, sample.mid(at, 500), false, {QHostAddress(u"192.168.1.5"_s)});
        }
        // Has to come before the view is filled and the file is read, or a last line without an
        // end would be missing from both.
        wired.log.endProcessOutput();
        // This view is never shown, so its waiting text has to be put in by hand.
        wired.log.fillView();
        const QStringList kept = indiWebSampleLinesKept();
        QCOMPARE(viewLines(&wired.view), kept);
        // The file ends with a line end, which would otherwise add an empty string to the list.
        QCOMPARE(QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts), kept);
        // The tail keeps the newest 15 lines. It is fed with the filtered entries, so the poll's
        // lines take up none of those places.
        QCOMPARE(wired.tail.lines(), kept.mid(kept.size() - 15));
    }

    // The window's report of an early end quotes the output without the poll.
    void lastOutputWithoutPoll()
    {
        QTemporaryDir folder;
        // The script prints the recorded output and ends with code 1 before it reaches the sleep,
        // which the window sees as an early end.
        useWebManagerScript(folder, "cat '" AUTOTESTS_SOURCE_DIR "/data/indi-web-1.1.0-verbose.log'\nexit 1\n");
        const QString logFile = folder.filePath(u"log.txt"_s);
        Options::setEnableWebManagerLogFile(true);
        MainWindow window;
        MainWindowTestAccess::currentLogFile(window) = logFile;
        MainWindowTestAccess::startWebManager(window);
        MainWindowTestAccess::statusTimer(window).stop();
        const QByteArray heading = "Last output of the INDI Web Manager:\n";
        QTRY_VERIFY_WITH_TIMEOUT(readFile(logFile).contains(heading), 10000);
        const QByteArray written = readFile(logFile);
        // The quotation begins right after the heading and is cut to 15 lines, since other entries
        // may follow it in the file.
        const QStringList quoted = QString::fromUtf8(written.mid(written.indexOf(heading) + heading.size())).split(QLatin1Char('\n')).mid(0, 15);
        const QStringList kept = indiWebSampleLinesKept();
        QCOMPARE(quoted, kept.mid(kept.size() - 15));
        MainWindowTestAccess::stopWebManager(window);
        Options::setEnableWebManagerLogFile(false);
    }

    // Each row gives the raw output and what becomes of it in two places: the file spells a
    // control character out as an escape, the view shows one replacement character for it.
    void controlCharacters_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("view");
        // The escape byte becomes the four characters \x1b in the file, so a terminal that shows
        // the file does not clear its screen.
        QTest::newRow("terminal escape") << QByteArray("a\x1b[2Jb\n") << QByteArray("a\\x1b[2Jb\n") << u"a\ufffd[2Jb"_s;
        // The length is given because the text would otherwise end at the NUL: 6 + 1 + 5 + 1 = 13
        // bytes.
        QTest::newRow("NUL") << QByteArray("before\0after\n", 13) << QByteArray("before\\x00after\n") << u"before\ufffdafter"_s;
        QTest::newRow("DEL and bell") << QByteArray("x\x7fy\az\n") << QByteArray("x\\x7fy\\x07z\n") << u"x\ufffdy\ufffdz"_s;
        QTest::newRow("carriage return") << QByteArray("50%\r100%\n") << QByteArray("50%\\x0d100%\n") << u"50%\ufffd100%"_s;
        // The bytes c2 9b are the single character U+009B, so the file names the character and not
        // its bytes. The literal is split because the digits after \x9b would be read as part of
        // the escape.
        QTest::newRow("C1 introducer") << QByteArray("\xc2\x9b"
                                                     "31mred\n")
                                       << QByteArray("\\u009b31mred\n") << u"\ufffd31mred"_s;
        // The stray byte is lost in decoding already. The file therefore gets the replacement
        // character itself, as the bytes ef bf bd, and no escape.
        QTest::newRow("not UTF-8") << QByteArray("a\xff"
                                                 "b\n")
                                   << QByteArray("a\xef\xbf\xbd"
                                                 "b\n")
                                   << u"a\ufffdb"_s;
        QTest::newRow("tab and letters stay") << QByteArray("a\tGr\xc3\xbc\xc3\x9f"
                                                            "e\n")
                                              << QByteArray("a\tGr\xc3\xbc\xc3\x9f"
                                                            "e\n")
                                              << u"a\tGrüße"_s;
    }

    // The file is plain text that a terminal shows as it is; the view, and what a
    // screen reader reads of it, is whole.
    void controlCharacters()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, file);
        QFETCH(QString, view);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"log.txt"_s);
        WiredLog wired(path);
        // The line after it shows that nothing behind the control character is cut off. Both lines
        // arrive in one piece and so form one entry.
        wired.log.addProcessOutput(nullptr, output + "end\n", false, {});
        wired.log.fillView();
        QCOMPARE(readFile(path), file + "end\n");
        QCOMPARE(wired.view.toPlainText(), view + u"\nend"_s);
        // Qt keeps the interface in its own cache, so the test must not delete it.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&wired.view);
        QVERIFY(accessible && accessible->textInterface());
        QCOMPARE(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()), view + u"\nend"_s);
    }

    // A 50 MB line without a break until its end: every byte in the file, in one line,
    // soon; the view shows its first 16 KiB and answers meanwhile.
    void bigLineReachesFile()
    {
        QTemporaryDir folder;
        // The numbers are written without their line ends as one line; the printf then ends it and
        // adds a short line that marks the end of the output.
        useWebManagerScript(folder, "seq 1 7300000 | tr -d '\\n'\nprintf '\\nafter\\n'\n");
        QByteArray line;
        // The digits add up to 49988896 bytes, just under what is reserved, so the array does not
        // grow again while it is filled.
        line.reserve(50 * 1000 * 1000);
        for (int i = 1; i <= 7300000; ++i) {
            line += QByteArray::number(i);
        }
        const QString logFile = folder.filePath(u"log.txt"_s);
        Options::setEnableWebManagerLogFile(true);
        MainWindow window;
        // The other accessor, ui(), would fill the view at once; here the window has to do that by
        // itself while the burst comes in.
        auto *ui = MainWindowTestAccess::bareUi(window);
        ui->showLog->setChecked(true);
        MainWindowTestAccess::currentLogFile(window) = logFile;

        QElapsedTimer clock;
        clock.start();
        MainWindowTestAccess::startWebManager(window);
        MainWindowTestAccess::statusTimer(window).stop();
        GapWatch gaps;
        // Only the file's end is read meanwhile, so that the test holds up nothing.
        const auto fileEnd = [&logFile]() {
            // The marker is seven bytes long, so seven are read. A file shorter than that is read
            // from its start instead of from a negative position.
            QFile file(logFile);
            return file.open(QIODevice::ReadOnly) && file.seek(qMax<qint64>(0, file.size() - 7)) ? file.readAll() : QByteArray();
        };
        QTRY_COMPARE_WITH_TIMEOUT(fileEnd(), QByteArray("\nafter\n"), 30000);
        gaps.stop();
        qInfo() << line.size() << "bytes in the file after" << clock.elapsed() << "ms; longest wait of the event loop" << gaps.longest << "ms";
        const QByteArray written = readFile(logFile);
        // The line ends on both sides show that the digits stand in one line of their own, with
        // nothing in front of them and no break inside.
        QVERIFY(written.contains(QByteArray(QByteArray("\n") + line + "\nafter\n")));
        // A few tens of milliseconds on a busy machine, in a debug build.
        QVERIFY2(gaps.longest < 500, qPrintable(QString::number(gaps.longest)));

        // The view is filled a moment later.
        const auto lineAndNext = [ui]() {
            // The big line is found by its beginning, the numbers 1 to 10 run together, because
            // other entries may stand before it. Until it is there the list is empty and the
            // comparison is tried again.
            QTextBlock block = ui->webManagerLog->document()->firstBlock();
            while (block.isValid() && !block.text().startsWith(u"12345678910"_s)) {
                block = block.next();
            }
            return block.isValid() ? QStringList{block.text(), block.next().text()} : QStringList();
        };
        const QString shown = QString::fromLatin1(line.left(maximumLogViewParagraphLength));
        // The rest is counted in bytes and written in the locale's manner: with 16384 bytes shown,
        // 49988896 - 16384 = 49972512 remain. The next paragraph has to be the short line, so the
        // cut swallows nothing after it.
        QTRY_COMPARE(
            lineAndNext(),
            QStringList({shown + u" … %1 more bytes in the log file"_s.arg(QLocale().toString(line.size() - maximumLogViewParagraphLength)), u"after"_s}));
        MainWindowTestAccess::stopWebManager(window);
        Options::setEnableWebManagerLogFile(false);
    }

    void statusRequestsLeaveEntries_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<QStringList>("entries");
        const QString status = accessLine(u"GET /api/server/status HTTP/1.1"_s, 200);
        const QString start = accessLine(u"POST /api/server/start/Simulators HTTP/1.1"_s, 200);
        // The first piece is nothing but a status request and makes no entry at all, not even an
        // empty one. The second loses only its first line.
        QTest::newRow("kept out") << false << QStringList{u"INDI server started\n"_s + start};
        // Unfiltered, the pieces stay separate entries, the second with all its three lines.
        QTest::newRow("shown") << true << QStringList{status, status + u"\nINDI server started\n"_s + start};
    }

    // The web manager's output as the window gets it: the filter's setting decides.
    void statusRequestsLeaveEntries()
    {
        QFETCH(bool, show);
        QFETCH(QStringList, entries);
        const QByteArray status = accessLine(u"GET /api/server/status HTTP/1.1"_s, 200).toUtf8();
        const QByteArray start = accessLine(u"POST /api/server/start/Simulators HTTP/1.1"_s, 200).toUtf8();
        LogView view;
        ManagerLog log(&view);
        QSignalSpy spy(&log, &ManagerLog::processOutputEntry);
        log.addProcessOutput(nullptr, status + '\n', show, {});
        log.addProcessOutput(nullptr, status + "\nINDI server started\n" + start + '\n', show, {});
        QStringList made;
        for (const QList<QVariant> &arguments : std::as_const(spy)) {
            made << arguments.first().toString();
        }
        QCOMPARE(made, entries);
    }

    void statusRequestsOutOfViewAndFile_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::newRow("box unchecked") << false;
        QTest::newRow("box checked") << true;
    }

    // Neither the view nor the file get the poll's lines unless the box on the
    // manager page is checked.
    void statusRequestsOutOfViewAndFile()
    {
        QFETCH(bool, checked);
        QTemporaryDir folder;
        // One line goes to the standard error and one to the standard output, so the row with the
        // box checked also shows that both reach the log.
        useWebManagerScript(folder,
                            "echo '127.0.0.1 - - [18/Dec/2026 19:50:09] \"GET /api/server/status HTTP/1.1\" 200 37' >&2\n"
                            "echo 'INDI Web Manager ready'\n");
        const QString logFile = folder.filePath(u"log.txt"_s);
        Options::setEnableWebManagerLogFile(true);

        MainWindow window;

        // The window's own start-up check is over before the test changes settings or starts the
        // script.
        MainWindowTestAccess::settle(window);
        if (checked) {
            MainWindowTestAccess::showPreferences(window);
            auto *dialog = window.findChildren<KConfigDialog *>().last();
            // KConfigDialog ties a widget named kcfg_ plus a setting's name to that setting.
            // Clicking it, as a user would, also makes the dialog notice the change.
            dialog->findChild<QCheckBox *>(u"kcfg_ShowStatusRequestsInLog"_s)->click();
            dialog->button(QDialogButtonBox::Ok)->click();
            MainWindowTestAccess::settle(window);
        }
        // Makes sure that the dialog really changed the option, or left it alone, before the
        // outcome in the log is judged by it.
        QCOMPARE(Options::showStatusRequestsInLog(), checked);
        MainWindowTestAccess::currentLogFile(window) = logFile;
        MainWindowTestAccess::startWebManager(window);
        MainWindowTestAccess::statusTimer(window).stop();
        QTRY_VERIFY(readFile(logFile).contains("INDI Web Manager ready\n"));
        QCOMPARE(readFile(logFile).contains("\"GET /api/server/status HTTP/1.1\" 200 37\n"), checked);
        QCOMPARE(MainWindowTestAccess::ui(window)->webManagerLog->toPlainText().contains(u"GET /api"_s), checked);
        MainWindowTestAccess::webManagerProcess(window)->kill();
        // Waiting for the end leaves no process running when the folder with its script is
        // removed.
        MainWindowTestAccess::webManagerProcess(window)->waitForFinished();
        Options::setEnableWebManagerLogFile(false);
    }

    // A line that the web manager writes in two pieces, with a pause between them,
    // is one entry.
    void lineInTwoPiecesIsOneEntry()
    {
        QTemporaryDir folder;
        // The pause of 0.3 seconds is shorter than the second for which an open line is held, so
        // the halves still meet.
        useWebManagerScript(folder, "printf 'first half'\nsleep 0.3\nprintf ' second half\\n'\n");

        MainWindow window;

        MainWindowTestAccess::settle(window);
        MainWindowTestAccess::startWebManager(window);
        MainWindowTestAccess::statusTimer(window).stop();
        QTRY_VERIFY(viewLines(MainWindowTestAccess::ui(window)->webManagerLog).contains(u"first half second half"_s));
        // The comparison is with whole lines, so the joined line does not count as a match; only a
        // separate entry for the first half would.
        QVERIFY(!viewLines(MainWindowTestAccess::ui(window)->webManagerLog).contains(u"first half"_s));
        MainWindowTestAccess::webManagerProcess(window)->kill();
        MainWindowTestAccess::webManagerProcess(window)->waitForFinished();
    }

    // The limits are chosen so that in every row exactly one of the four entries that fail is
    // dropped, by count in the first two rows and by size in the last.
    void unwritableFile_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<int>("entryLimit");
        QTest::addColumn<int>("byteLimit");
        QTest::newRow("folder removed") << false << 3 << 1024;
        QTest::newRow("disk full") << true << 3 << 1024;
        // "two\n" is the oldest of 20 bytes kept.
        QTest::newRow("bytes") << false << 100 << 16;
    }

    // Entries that cannot be written wait, the newest ones, and go first into the
    // file once it can be written, in order.
    void unwritableFile()
    {
        QFETCH(bool, diskFull);
        QFETCH(int, entryLimit);
        QFETCH(int, byteLimit);
        // Writing to this Linux device always fails for lack of space. Systems without it skip the
        // row.
        if (diskFull && !QFile::exists(u"/dev/full"_s)) {
            QSKIP("no /dev/full");
        }
        QTemporaryDir folder;
        const QString logFolder = folder.filePath(u"logs"_s);
        QVERIFY(QDir().mkpath(logFolder));
        const QString path = logFolder + u"/log.txt"_s;
        LogFileWriter writer(entryLimit, 0, byteLimit);

        QCOMPARE(writer.write(path, u"one"_s), LogFileWriter::Change::None);
        QString unwritable = path;
        if (diskFull) {
            // Here the folder stays and only the path changes, so the row also shows that waiting
            // entries follow the writer from one path to another.
            unwritable = u"/dev/full"_s;
        } else {
            QVERIFY(QDir(logFolder).removeRecursively());
        }
        // Only the step from working to failing is reported. The next three entries fail as well
        // but return None, which lets the caller announce the failure once.
        QCOMPARE(writer.write(unwritable, u"two"_s), LogFileWriter::Change::Failed);
        QVERIFY(!writer.error().isEmpty());
        QCOMPARE(writer.path(), unwritable);
        for (const QString &entry : {u"three"_s, u"four"_s, u"five"_s}) {
            QCOMPARE(writer.write(unwritable, entry), LogFileWriter::Change::None);
        }
        // An attempt without a new entry that fails again is no change either, and it loses
        // nothing that waits.
        QCOMPARE(writer.retry(), LogFileWriter::Change::None);
        // In the last row "two", "three", "four" and "five" take 4 + 6 + 5 + 5 = 20 bytes with
        // their line ends; without "two" they are 16, which just fits.
        QCOMPARE(writer.waiting(), 3);

        if (!diskFull) {
            QVERIFY(QDir().mkpath(logFolder));
        }
        QCOMPARE(writer.write(path, u"six"_s), LogFileWriter::Change::Recovered);
        // The number of lost entries can still be read after the recovery, when nothing waits any
        // more.
        QCOMPARE(writer.dropped(), 1);
        QCOMPARE(writer.waiting(), 0);
        // With the full device, "one" is still in the file that was never touched. In the other
        // rows it went with the folder.
        QCOMPARE(readFile(path), QByteArray(diskFull ? "one\nthree\nfour\nfive\nsix\n" : "three\nfour\nfive\nsix\n"));
        // Once recovered, the writer simply appends: the kept entries are not written a second
        // time.
        QCOMPARE(writer.write(path, u"seven"_s), LogFileWriter::Change::None);
        QVERIFY(readFile(path).endsWith("six\nseven\n"));
    }

    // Through the window: one entry says which file and why, and once the folder is
    // back, the kept entries are written without a new one being needed.
    void logFileBecomesWritableAgain()
    {
        QTemporaryDir folder;
        MainWindow window;
        MainWindowTestAccess::settle(window);
        const QString path = logFileInRemovedFolder(window, folder);
        QVERIFY(!path.isEmpty());
        MainWindowTestAccess::createManagerLogEntry(window, u"kept 1"_s);
        MainWindowTestAccess::createManagerLogEntry(window, u"kept 2"_s);
        const QString failure = u"The log file %1 cannot be written: "_s.arg(path);
        // Two entries have failed by now, and the view still has the message just once.
        QTRY_COMPARE(MainWindowTestAccess::ui(window)->webManagerLog->toPlainText().count(failure), 1);
        MainWindowTestAccess::createManagerLogEntry(window, u"kept 3"_s);
        // Only the folder is made again. The file has to come from the log's own next attempt, as
        // no new entry follows.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));

        const QString recovered = u"The log file %1 can be written again; the entries kept meanwhile are in it."_s.arg(path);
        QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(readFile(path)).contains(recovered), 10000);
        QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Matches a stamp such as "2026-01-05T14:03:09:  " with its two spaces, so that the texts
        // can be compared without the time.
        static const QRegularExpression stamp(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d:  "_s);
        for (QString &line : lines) {
            line.remove(stamp);
        }
        // The message about the failure could not be written either, so it waited in its turn,
        // after the two entries made before it and ahead of "kept 3".
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), u"kept 1"_s);
        QCOMPARE(lines.at(1), u"kept 2"_s);
        QVERIFY(lines.at(2).startsWith(failure));
        QCOMPARE(lines.at(3), u"kept 3"_s);
        QCOMPARE(lines.at(4), recovered);
        // The entry before the folder went was in the file that went with it; the
        // view says once that the file works again.
        QTRY_COMPARE(MainWindowTestAccess::ui(window)->webManagerLog->toPlainText().count(recovered), 1);
        Options::setEnableWebManagerLogFile(false);
    }

    // Switched off while it fails, the old file is tried no more; what waited for it
    // goes into the next one.
    void logFileSwitchedOffWhileFailing()
    {
        QTemporaryDir folder;
        MainWindow window;
        MainWindowTestAccess::settle(window);
        const QString path = logFileInRemovedFolder(window, folder);
        QVERIFY(!path.isEmpty());
        MainWindowTestAccess::createManagerLogEntry(window, u"kept"_s);
        QTRY_VERIFY(MainWindowTestAccess::ui(window)->webManagerLog->toPlainText().contains(u"The log file %1 cannot be written: "_s.arg(path)));
        Options::setEnableWebManagerLogFile(false);
        MainWindowTestAccess::updateSettings(window);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // That nothing happens can only be shown by waiting. The folder is back, so a further
        // attempt would succeed and create the file.
        QTest::qWait(2500);
        QVERIFY(!QFile::exists(path));

        const QString next = folder.filePath(u"next.txt"_s);
        Options::setEnableWebManagerLogFile(true);
        MainWindowTestAccess::currentLogFile(window) = next;
        MainWindowTestAccess::createManagerLogEntry(window, u"next"_s);
        // Read at once: an entry is written, together with what waited, before the call that makes
        // it returns.
        const QByteArray written = readFile(next);
        // Needed besides the next check, because a missing text gives -1, which would count as
        // coming first.
        QVERIFY(written.indexOf("kept\n") >= 0);
        QVERIFY(written.indexOf("kept\n") < written.indexOf("next\n"));
        // The old file never recovered, so moving on to another one must not be announced as a
        // recovery.
        QVERIFY(!written.contains("can be written again;"));
        Options::setEnableWebManagerLogFile(false);
    }

    // The backlog under test holds three paragraphs. The flag replacesView is expected wherever
    // older text was dropped, that is, where the backlog no longer continues what the view has.
    void viewBacklog_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("replacesView");
        QTest::addColumn<int>("byteLimit");
        QTest::newRow("within the cap") << QStringList{u"a"_s, u"b\nc"_s} << u"a\nb\nc"_s << false << 1024;
        QTest::newRow("oldest entry dropped") << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << u"b\nc\nd"_s << true << 1024;
        // A carriage return with a line feed is one break and a lone carriage return is one too,
        // which makes a, b, c and d. Only "a" is dropped, and the break inside the second entry
        // stays as it was.
        QTest::newRow("cut inside an entry") << QStringList{u"a\r\nb"_s, u"c\rd"_s} << u"b\nc\rd"_s << true << 1024;
        // The separator U+2029 starts a new paragraph in the view, so this single entry counts as
        // four and loses its first.
        QTest::newRow("paragraph separator") << QStringList{u"a\u2029b\u2029c\nd"_s} << u"b\u2029c\nd"_s << true << 1024;
        // Two bytes a character: "abcd" and "ef" are more than 8.
        QTest::newRow("bytes") << QStringList{u"abcd"_s, u"ef"_s, u"g"_s} << u"ef\ng"_s << true << 8;
        // Sixteen bytes exceed the cap of eight, but the newest entry is kept whole. Nothing was
        // dropped, so the view is not replaced.
        QTest::newRow("one long entry") << QStringList{u"abcdefgh"_s} << u"abcdefgh"_s << false << 8;
    }

    // The newest three paragraphs, counted as the view counts them, within a byte cap.
    void viewBacklog()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, text);
        QFETCH(bool, replacesView);
        QFETCH(int, byteLimit);
        LogViewBacklog backlog(3, byteLimit);
        for (const QString &entry : std::as_const(entries)) {
            backlog.append(entry);
        }
        const LogViewBacklog::Text taken = backlog.take();
        QCOMPARE(taken.text, text);
        QCOMPARE(taken.replacesView, replacesView);
        // Taking the text also empties the backlog, so that nothing is put into the view twice.
        QVERIFY(backlog.isEmpty());
    }

    // Hidden, the view is given nothing; shown, it gets the newest paragraphs at once.
    void viewFilledWhenShownAfterHiddenBurst()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        // The accessor ui() would fill the view and spoil the check that a hidden one is given
        // nothing.
        auto *ui = MainWindowTestAccess::bareUi(window);
        QPlainTextEdit *view = ui->webManagerLog;
        QVERIFY(!view->isVisible());
        const int blocksBefore = view->blockCount();
        const QString textBefore = view->toPlainText();

        // Three paragraphs each, so that the view's cap falls inside an entry.
        const int entries = 7000;
        for (int i = 0; i < entries; ++i) {
            // Every %1 is replaced by the same number, so the first entry is "0.a", "0.b" and
            // "0.c" on three lines.
            MainWindowTestAccess::appendManagerLogEntry(window, u"%1.a\n%1.b\n%1.c"_s.arg(i));
        }
        // Gives a filling that was only queued the chance to run; without it, the unchanged view
        // would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(view->blockCount(), blocksBefore);
        QCOMPARE(view->toPlainText(), textBefore);

        ui->showLog->setChecked(true);
        QVERIFY(view->isVisible());
        // No event loop runs between the click and this check, so the view has to be filled while
        // it is being shown.
        QCOMPARE(view->blockCount(), maximumLogViewParagraphs);
        QStringList expected;
        for (int i = 0; i < entries; ++i) {
            expected << u"%1.a"_s.arg(i) << u"%1.b"_s.arg(i) << u"%1.c"_s.arg(i);
        }
        expected = expected.mid(expected.size() - maximumLogViewParagraphs);
        QCOMPARE(viewLines(view), expected);

        // Shown, what arrives in one pass of the event loop is added in one go.
        MainWindowTestAccess::appendManagerLogEntry(window, u"shown 1"_s);
        MainWindowTestAccess::appendManagerLogEntry(window, u"shown 2"_s);
        // Right after the two entries the view still ends with the old text, as they wait for the
        // event loop. The following checks find both there, in order.
        QCOMPARE(view->document()->lastBlock().text(), u"6999.c"_s);
        QTRY_COMPARE(view->document()->lastBlock().text(), u"shown 2"_s);
        QCOMPARE(view->document()->lastBlock().previous().text(), u"shown 1"_s);
        QCOMPARE(view->blockCount(), maximumLogViewParagraphs);

        // Cleared while hidden, nothing old comes back.
        ui->showLog->setChecked(false);
        MainWindowTestAccess::appendManagerLogEntry(window, u"cleared"_s);
        // Clearing has to discard the backlog as well as the view's text: "cleared" is still
        // waiting at this point and would appear when the view is shown again.
        ui->clearLog->click();
        ui->showLog->setChecked(true);
        QVERIFY(view->toPlainText().isEmpty());
    }

    // Long paragraphs fill the view to its size, not to its paragraph count; the
    // newest stay, in order.
    void viewHoldsBoundedText()
    {
        LogView view;
        // There is no window here, so the test sets the paragraph limit itself.
        view.setMaximumBlockCount(maximumLogViewParagraphs);
        ManagerLog log(&view);
        // Leaves room for the six characters of the number and its space, so each paragraph stays
        // four below the limit and is not shortened.
        const qsizetype length = maximumLogViewParagraphLength - 10;
        // Some 50 more than the view can hold, so the oldest have to go by size.
        const int entries = int(maximumLogViewCharacters / length) + 50;
        for (int i = 0; i < entries; ++i) {
            log.show(u"%1 "_s.arg(i, 5, 10, QLatin1Char('0')) + QString(length, u'x'));
            // As a shown view is filled, a few at a time.
            if (i % 25 == 0) {
                log.fillView();
            }
        }
        log.fillView();
        QTextDocument *document = view.document();
        QVERIFY(document->characterCount() <= maximumLogViewCharacters);
        // The lower bound catches a view that throws away too much: less than two paragraphs'
        // worth of room may stay unused.
        QVERIFY(document->characterCount() > maximumLogViewCharacters - 2 * maximumLogViewParagraphLength);
        const int first = document->firstBlock().text().left(5).toInt();
        QVERIFY(first > 0);
        // The numbers run from the first one left to entries - 1, so this count means that the
        // newest are all there.
        QCOMPARE(document->blockCount(), entries - first);
        for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
            // Each paragraph's number has to follow from its position, which rules out gaps,
            // repeats and a changed order.
            QCOMPARE(block.text().left(5).toInt(), first + block.blockNumber());
        }
    }

    void lineBreaksEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("entry");
        // The line break becomes a backslash and an "n" in the entry, so one message stays on one
        // line.
        QTest::newRow("line break") << u"export GSCDAT=/data/g\nsc"_s << u"2026-01-05T14:03:09:  export GSCDAT=/data/g\\nsc"_s;
        QTest::newRow("carriage return and line end") << u"a\r\nb"_s << u"2026-01-05T14:03:09:  a\\r\\nb"_s;
        QTest::newRow("separators") << u"a\u2028b\u2029c"_s << u"2026-01-05T14:03:09:  a\\u2028b\\u2029c"_s;
        // A line end at the very end is removed and not escaped, as it breaks nothing.
        QTest::newRow("trailing line end") << u"done\n"_s << u"2026-01-05T14:03:09:  done"_s;
    }

    void lineBreaksEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, entry);
        // The time is passed in and fixed, so the stamp can be compared as text. It is followed by
        // a colon and two spaces.
        QCOMPARE(stampedLogEntry(QDateTime(QDate(2026, 1, 5), QTime(14, 3, 9)), text), entry);
    }

    // A path typed with a line break gives no unstamped line.
    void settingWithLineBreakStaysOnOneLine()
    {
        MainWindow window;
        MainWindowTestAccess::settle(window);
        // What the start-up wrote is removed, so that only entries caused by the changed setting
        // are judged.
        MainWindowTestAccess::ui(window)->webManagerLog->clear();
        Options::setGSCPath(u"/no/such\ngsc"_s);
        MainWindowTestAccess::updateSettings(window);
        const QStringList lines = viewLines(MainWindowTestAccess::ui(window)->webManagerLog);
        static const QRegularExpression stamp(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d:"_s);
        for (const QString &line : lines) {
            // An empty line fails as well, so a view left without entries does not pass.
            QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
        }
        // Refused, in one stamped line, and not used.
        QCOMPARE(lines.filter(u"The setting GSCPath "_s).size(), 1);
        QVERIFY(Options::gSCPath() != u"/no/such\ngsc"_s);
    }
};

QTEST_MAIN(ManagerLogTest)

#include "managerlogtest.moc"
