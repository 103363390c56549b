// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "logentries.h"
#include "../indiwebsample.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The log's entries without a window: the poll's lines as the real web manager writes
// them, long lines in pieces, and the view's cap on a paragraph.
class LogEntriesTest : public QObject
{
    Q_OBJECT

private:
    static QList<QHostAddress> ownAddresses()
    {
        return {QHostAddress(u"192.168.1.5"_s), QHostAddress(u"fe80::1"_s)};
    }

    static QString moreBytes(qint64 count)
    {
        // Numbers as the language writes them, "123,626" in English.
        return u" … %1 more bytes in the log file"_s.arg(QLocale().toString(count));
    }

private Q_SLOTS:
    void statusRequestsInSample_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("hidden");
        const QStringList lines = indiWebSampleLines();
        QCOMPARE(lines.size(), 49);
        for (int i = 0; i < lines.size(); ++i) {
            QTest::addRow("sample line %d", i + 1) << lines.at(i) << indiWebSamplePollLines.contains(i + 1);
        }
        // Beyond the sample: the same request from other clients, failed, and in the
        // older web managers' form.
        const QString status = lines.at(5);
        QVERIFY(status.startsWith(u"INFO:     127.0.0.1:39368 - "_s));
        const auto from = [&status](const QString &client) {
            return QString(status).replace(u"127.0.0.1"_s, client);
        };
        QTest::newRow("IPv6 loopback") << from(u"::1"_s) << true;
        QTest::newRow("IPv6 loopback in brackets") << from(u"[::1]"_s) << true;
        QTest::newRow("loopback mapped to IPv6") << from(u"::ffff:127.0.0.1"_s) << true;
        QTest::newRow("own address") << from(u"192.168.1.5"_s) << true;
        QTest::newRow("own IPv6 address") << from(u"fe80::1"_s) << true;
        QTest::newRow("another computer") << from(u"192.168.1.20"_s) << false;
        QTest::newRow("another computer over IPv6") << from(u"fe80::2"_s) << false;
        QTest::newRow("failed") << QString(status).replace(u"200 OK"_s, u"500 Internal Server Error"_s) << false;
        QTest::newRow("older form") << u"127.0.0.1 - - [19/Dec/2026 07:40:09] \"GET /api/server/status HTTP/1.1\" 200 -"_s << true;
        QTest::newRow("older form, another computer") << u"192.168.1.20 - - [19/Dec/2026 07:40:09] \"GET /api/profiles HTTP/1.1\" 200 -"_s << false;
        QTest::newRow("older form, POST") << u"127.0.0.1 - - [19/Dec/2026 07:40:09] \"POST /api/server/stop HTTP/1.1\" 200 -"_s << false;
    }

    void statusRequestsInSample()
    {
        QFETCH(QString, line);
        QFETCH(bool, hidden);
        QCOMPARE(isStatusRequestLine(line, ownAddresses()), hidden);
    }

    // The whole sample as output comes, in pieces cut inside lines: only the poll's
    // lines go.
    void sampleWithoutPoll()
    {
        const QByteArray sample = indiWebSample();
        OutputLines lines;
        QStringList kept;
        for (qsizetype at = 0; at < sample.size(); at += 700) {
            if (const auto piece = lines.add(sample.mid(at, 700))) {
                if (const auto entry = withoutStatusRequestLines(processOutputLogEntry(*piece), ownAddresses())) {
                    kept += entry->split(QLatin1Char('\n'));
                }
            }
        }
        QVERIFY(!lines.isHolding());
        QCOMPARE(kept, indiWebSampleLinesKept());
    }

    void longLineInPieces_data()
    {
        QTest::addColumn<bool>("interrupted");
        QTest::newRow("one line") << false;
        // An entry of the program's own comes between two pieces.
        QTest::newRow("interrupted") << true;
    }

    // A line too long to hold goes on in pieces, cut between the halves of no
    // character, with the blanks at each cut: one line in the file, one paragraph of
    // 16 KiB and a note in the view.
    void longLineInPieces()
    {
        QFETCH(bool, interrupted);
        const QByteArray a(70000, 'a');
        const QByteArray b(70000, 'b');
        const QByteArrayList pieces{"first\n" + a + " \xc3", "\xbc " + b, " end  \nnext\n"};
        QTemporaryDir folder;
        const QString path = folder.filePath(u"log.txt"_s);
        OutputLines lines;
        LogFileWriter writer;
        LogViewParagraphs paragraphs;
        QString view;
        const auto log = [&](const QString &entry, bool joins, bool leavesOpen) {
            QCOMPARE(writer.write(path, entry, joins, leavesOpen), LogFileWriter::Change::None);
            const LogViewParagraphs::Part part = paragraphs.add(entry, joins, leavesOpen);
            view += (part.joins || view.isEmpty() ? QString() : u"\n"_s) + part.text;
        };
        for (const QByteArray &output : pieces) {
            if (output == pieces.last() && interrupted) {
                log(u"own"_s, false, false);
            }
            const auto piece = lines.add(output);
            QVERIFY(piece);
            log(processOutputLogEntry(*piece), piece->startsInsideLine, piece->endsInsideLine);
        }
        QVERIFY(!lines.isHolding());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray longLine = a + " ü " + b;
        const QString shown = u"first\n"_s + QString(maximumLogViewParagraphLength, u'a');
        const qint64 hidden = longLine.size() - maximumLogViewParagraphLength;
        if (interrupted) {
            QCOMPARE(file.readAll(), "first\n" + longLine + "\nown\n end  \nnext\n");
            QCOMPARE(view, shown + moreBytes(hidden) + u"\nown\n end  \nnext"_s);
        } else {
            QCOMPARE(file.readAll(), "first\n" + longLine + " end  \nnext\n");
            QCOMPARE(view, shown + moreBytes(hidden + 6) + u"\nnext"_s);
        }
    }

    void paragraphCap_data()
    {
        const qsizetype cap = maximumLogViewParagraphLength;
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("shown");
        QTest::newRow("at the cap") << QString(cap, u'x') << QString(cap, u'x');
        QTest::newRow("over the cap") << QString(cap + 10, u'x') << QString(cap, u'x') + moreBytes(10);
        QTest::newRow("one byte over") << QString(cap + 1, u'x') << QString(cap, u'x') + u" … 1 more byte in the log file"_s;
        QTest::newRow("two bytes a character") << QString(cap + 5, u'é') << QString(cap, u'é') + moreBytes(10);
        QTest::newRow("escaped beyond the cap") << QString(cap, u'x') + u"\x1b\t"_s + QChar(0) + QChar(0x9b) << QString(cap, u'x') + moreBytes(4 + 1 + 4 + 6);
        QTest::newRow("a pair at the cap") << QString(cap - 1, u'x') + u"😀y"_s << QString(cap - 1, u'x') + moreBytes(5);
        QTest::newRow("each line its own cap") << QString(cap + 1, u'x') + u"\n"_s + QString(cap + 2, u'y')
                                               << QString(cap, u'x') + u" … 1 more byte in the log file\n"_s + QString(cap, u'y') + moreBytes(2);
        QTest::newRow("a later line at the cap") << u"ab\n"_s + QString(cap, u'x') + u"\nc"_s << u"ab\n"_s + QString(cap, u'x') + u"\nc"_s;
        QTest::newRow("a later line over the cap") << u"ab\n"_s + QString(cap + 1, u'x') + u"\nc"_s
                                                   << u"ab\n"_s + QString(cap, u'x') + u" … 1 more byte in the log file\nc"_s;
        QTest::newRow("control characters") << u"a\x1b[2Jb"_s + QChar(0) + u"c\td\x7f"_s + QChar(0x9b) + u"e\r"_s
                                            << u"a\ufffd[2Jb\ufffdc\td\ufffd\ufffde\ufffd"_s;
    }

    void paragraphCap()
    {
        QFETCH(QString, entry);
        QFETCH(QString, shown);
        LogViewParagraphs paragraphs;
        const LogViewParagraphs::Part part = paragraphs.add(entry);
        QCOMPARE(part.text, shown);
        QVERIFY(!part.joins);
    }
    // Two failures of the file, each mended: the second keeps everything and does not
    // report the first one's losses again; a new path is written at once, while the
    // old one still fails.
    void fileFailsTwiceAndMends()
    {
        QTemporaryDir scratch;
        const QString folder = scratch.filePath(QStringLiteral("logs"));
        const QString path = folder + QStringLiteral("/log.txt");
        const auto readLines = [](const QString &file) {
            QFile log(file);
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
        };
        // Two entries wait at most; no retry comes by itself within the test.
        LogFileWriter writer(2, 60000);

        // First: three entries while it fails, one of them lost.
        QCOMPARE(writer.write(path, QStringLiteral("a1")), LogFileWriter::Change::Failed);
        QCOMPARE(writer.write(path, QStringLiteral("a2")), LogFileWriter::Change::None);
        QCOMPARE(writer.write(path, QStringLiteral("a3")), LogFileWriter::Change::None);
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(writer.retry(), LogFileWriter::Change::Recovered);
        QCOMPARE(writer.dropped(), 1);
        QCOMPARE(readLines(path), (QStringList{QStringLiteral("a2"), QStringLiteral("a3")}));

        // Second: within the limit, nothing lost and none reported.
        QVERIFY(QDir(folder).removeRecursively());
        QCOMPARE(writer.write(path, QStringLiteral("b1")), LogFileWriter::Change::Failed);
        QCOMPARE(writer.write(path, QStringLiteral("b2")), LogFileWriter::Change::None);
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(writer.retry(), LogFileWriter::Change::Recovered);
        QCOMPARE(writer.dropped(), 0);
        QCOMPARE(readLines(path), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));

        // A new path while the old one fails gets what waited, and the entry, at once.
        QVERIFY(QDir(folder).removeRecursively());
        QCOMPARE(writer.write(path, QStringLiteral("c1")), LogFileWriter::Change::Failed);
        const QString other = scratch.filePath(QStringLiteral("other.txt"));
        QCOMPARE(writer.write(other, QStringLiteral("c2")), LogFileWriter::Change::Recovered);
        QCOMPARE(readLines(other), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
    }
};

QTEST_GUILESS_MAIN(LogEntriesTest)

#include "logentriestest.moc"
