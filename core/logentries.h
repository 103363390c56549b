// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The log's entries, its view backlog and its file, none of which needs a widget.

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <deque>
#include <optional>

// How many paragraphs the log view keeps; the log file keeps everything.
inline constexpr int maximumLogViewParagraphs = 20000;
// How many entries wait in memory while the log file cannot be written.
inline constexpr int maximumLogFileBacklog = 20000;
// How many bytes each of the two backlogs (the file's, the hidden view's) holds at
// most: an entry can be long.
inline constexpr qsizetype maximumLogBacklogBytes = 16 * 1024 * 1024;
// How many characters of one paragraph the view shows; the file has the rest.
inline constexpr qsizetype maximumLogViewParagraphLength = 16 * 1024;
// How many characters the view holds, however long its paragraphs: as many bytes as
// its backlog. Its paragraphs alone would allow 20,000 of 16 KiB.
inline constexpr qsizetype maximumLogViewCharacters = maximumLogBacklogBytes / qsizetype(sizeof(QChar));

// How often the web manager's output is taken in at most while it goes on (ms): each
// piece taken in becomes an entry that is written, sent to scripts and shown on its
// own, which costs more than its lines.
inline constexpr qint64 outputGatherInterval = 500;

// A log entry made by the program: "yyyy-MM-ddThh:mm:ss:  " and the text, trimmed,
// on one line: a line break left inside (a path typed with one) is escaped.
QString stampedLogEntry(const QDateTime &time, const QString &text);

// How many "\n" the text holds.
qsizetype lineBreakCount(QStringView text);
// How many paragraphs the text makes in the log view.
qsizetype paragraphCount(QStringView text);

// The entry on the debug output, as qDebug().noquote() writes it, when debug output
// is on.
void debugLogEntry(const QString &entry);

// The log file actually written: a final ".txt" of the file name is dropped, then
// "_", the time to the minute and ".txt" are added. Folders keep their names.
QString datedLogFileName(const QString &logFilePath, const QDateTime &time);

// Whether the folder of the log file exists and can be written to.
bool logFolderUsable(const QString &logFilePath);

// The text with every line break written as an escape ("\n", "\r", ...).
QString escapedLineBreaks(const QString &text);

// The entry as the log file has it: UTF-8, with the control characters but tab and
// line end written as escapes ("\x1b", "\x00", "\x7f", "\u009b"), so that the file is
// plain text that no terminal takes for commands.
QByteArray logFileText(const QString &entry);

// A log entry made from the web manager's output: trimmed bytes decoded as UTF-8.
QString processOutputLogEntry(const QByteArray &output);

// Whether a line of the web manager's output is the access line of a status request
// answered 200 that this program's poll may have made: a GET of the server status,
// the profiles or the running drivers, as uvicorn (web manager 1.x) or the Python
// standard library's HTTP server (older ones) writes it for every request, from
// 127.0.0.1, ::1 or one of ownAddresses.
bool isStatusRequestLine(QStringView line, const QList<QHostAddress> &ownAddresses);

// Whether output of the web manager may hold a status request line: a quick look at
// its bytes before they are decoded. When not, withoutStatusRequestLines keeps it.
bool mayHoldStatusRequestLines(QByteArrayView output);

// The entry without its status request lines, trimmed again; nothing when it held
// only such lines. An entry without any comes back unchanged. The first line of a
// piece that startsInsideLine, and the last of one that endsInsideLine, belong to a
// long line: they are kept, and no white space next to them is trimmed.
std::optional<QString> withoutStatusRequestLines(const QString &entry,
                                                 const QList<QHostAddress> &ownAddresses,
                                                 bool startsInsideLine = false,
                                                 bool endsInsideLine = false);

// The output of a process, held back while it ends inside a line, so that the
// entries made from it hold whole lines, but for a line too long to hold.
class OutputLines
{
public:
    // An open line longer than this is passed on in pieces.
    static constexpr qsizetype holdLimit = 64 * 1024;

    struct Piece
    {
        QByteArray bytes;
        // It goes on with the line that the one before left open.
        bool startsInsideLine = false;
        // Its last line goes on in the next one.
        bool endsInsideLine = false;
    };

    // What may be logged now: everything held up to its last line end, or up to its
    // last whole character when the open line is too long.
    std::optional<Piece> add(const QByteArray &output);
    // Everything held, complete or not (the process ended, or it paused too long):
    // an open line ends here.
    std::optional<Piece> takeAll();
    bool isHolding() const
    {
        return !held.isEmpty();
    }

private:
    QByteArray held;
    bool lineOpen = false;
};

// A piece of output as an entry: trimmed where a line ends, not inside a long one.
QString processOutputLogEntry(const OutputLines::Piece &piece);

// The view's text of log entries: control characters but tab and line end as U+FFFD
// (a screen reader reads the whole text, a NUL ends nothing), and each paragraph
// shown up to maximumLogViewParagraphLength characters, then how many more bytes the
// log file has. A long line can come in pieces, each joining the paragraph that the
// one before left open.
class LogViewParagraphs
{
public:
    explicit LogViewParagraphs(qsizetype maximumLength = maximumLogViewParagraphLength);

    struct Part
    {
        QString text;
        // Its first paragraph goes on with the one shown last.
        bool joins = false;
    };
    Part add(const QString &entry, bool joinsOpenParagraph = false, bool leavesParagraphOpen = false);
    // Forgets an open paragraph (the view was cleared).
    void clear();

private:
    QString note() const;

    qsizetype maximumLength;
    bool open = false;
    qsizetype shown = 0;
    qint64 hiddenBytes = 0;
};

// The paragraphs that the log view has not been given yet, at most as many as it
// keeps, the newest ones, and at most byteLimit bytes of them but for the newest entry.
class LogViewBacklog
{
public:
    explicit LogViewBacklog(qsizetype limit = maximumLogViewParagraphs, qsizetype byteLimit = maximumLogBacklogBytes);

    // With joins, the entry's first paragraph goes on with the last one.
    void append(const QString &entry, bool joins = false);
    bool isEmpty() const
    {
        return entries.empty() && viewJoin.isEmpty();
    }
    qsizetype paragraphs() const
    {
        return total;
    }

    struct Text
    {
        // The paragraphs, one per line.
        QString text;
        // Older paragraphs were dropped: what the view shows is older still and goes.
        bool replacesView = false;
        // Goes on with the view's last paragraph, before the paragraphs of text.
        QString join;
        bool hasParagraphs = false;
    };
    Text take();
    void clear();

private:
    struct Entry
    {
        QString text;
        qsizetype paragraphs;
    };
    std::deque<Entry> entries;
    qsizetype total = 0;
    // Paragraphs at the start of the oldest entry that no longer count.
    qsizetype oldestSkipped = 0;
    qsizetype limit;
    qsizetype bytes = 0;
    qsizetype byteLimit;
    bool dropped = false;
    QString viewJoin;
};

// The log file, kept open while its name stays the same, each entry written at once.
// Entries that cannot be written wait, the newest ones (at most backlogLimit of them,
// and backlogByteLimit bytes but for the newest), until the file can be written
// again, and go into it first, in order.
class LogFileWriter
{
public:
    enum class Change {
        None,
        // The file cannot be written any more: error() says why.
        Failed,
        // It can again; what waited is in it, but for dropped() entries.
        Recovered,
    };

    explicit LogFileWriter(qsizetype backlogLimit = maximumLogFileBacklog, int retryInterval = 1000, qsizetype backlogByteLimit = maximumLogBacklogBytes);

    // Writes the entry and a line end to the file at path, after whatever waits. A
    // piece of a long line joins the line that the one before left open, and leaves
    // it open without its line end; any other entry ends an open line first.
    Change write(const QString &path, const QString &entry, bool joinsOpenLine = false, bool leavesLineOpen = false);
    // Closes the file and stops trying it; the next write opens a file again and
    // puts what waits into it first.
    void close();
    // Tries again to write what waits. Between retries, write() only keeps entries
    // for a retry interval after a failure.
    Change retry();

    QString path() const
    {
        return currentPath;
    }
    QString error() const
    {
        return lastError;
    }
    bool isWaiting() const
    {
        return failing;
    }
    qsizetype waiting() const
    {
        return qsizetype(backlog.size());
    }
    // Entries dropped from the backlog before the last recovery.
    qint64 dropped() const
    {
        return droppedEntries;
    }

private:
    bool open();
    // Ends a line left open in the file before it is left.
    void endOpenLine();
    bool writeBacklog();
    void keep(QByteArray line);
    Change fail();
    // Written again: what was dropped meanwhile is counted for the message.
    Change recover();

    QFile file;
    QString currentPath;
    std::deque<QByteArray> backlog;
    qsizetype backlogLimit;
    qsizetype backlogBytes = 0;
    qsizetype backlogByteLimit;
    int retryInterval;
    QElapsedTimer sinceFailure;
    bool failing = false;
    // What was last written or kept ends inside a line.
    bool lineOpen = false;
    qint64 droppedEntries = 0;
    qint64 droppedSinceFailure = 0;
    QString lastError;
};
