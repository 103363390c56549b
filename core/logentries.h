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

// A log entry made by the program: "yyyy-MM-ddThh:mm:ss:  " and the text, trimmed,
// on one line: a line break left inside (a path typed with one) is escaped.
QString stampedLogEntry(const QDateTime &time, const QString &text);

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

// A log entry made from the web manager's output: trimmed bytes decoded as UTF-8.
QString processOutputLogEntry(const QByteArray &output);

// Whether a line of the web manager's output is the access line of a status request
// answered 200 that this program's poll may have made: a GET of the server status,
// the profiles or the running drivers, as the Python standard library's HTTP server
// writes it for every request, from a loopback address or one of ownAddresses.
bool isStatusRequestLine(QStringView line, const QList<QHostAddress> &ownAddresses);

// Whether output of the web manager may hold a status request line: a quick look at
// its bytes before they are decoded. When not, withoutStatusRequestLines keeps it.
bool mayHoldStatusRequestLines(QByteArrayView output);

// The entry without its status request lines, trimmed again; nothing when it held
// only such lines. An entry without any comes back unchanged.
std::optional<QString> withoutStatusRequestLines(const QString &entry, const QList<QHostAddress> &ownAddresses);

// The output of a process, held back while it ends inside a line, so that the
// entries made from it hold whole lines.
class OutputLines
{
public:
    // An open line longer than this is passed on as it is.
    static constexpr qsizetype holdLimit = 64 * 1024;

    // What may be logged now: everything held up to its last line end.
    std::optional<QByteArray> add(const QByteArray &output);
    // Everything held, complete or not (the process ended, or it paused too long).
    std::optional<QByteArray> takeAll();
    bool isHolding() const
    {
        return !held.isEmpty();
    }

private:
    QByteArray held;
};

// The paragraphs that the log view has not been given yet, at most as many as it
// keeps, the newest ones, and at most byteLimit bytes of them but for the newest entry.
class LogViewBacklog
{
public:
    explicit LogViewBacklog(qsizetype limit = maximumLogViewParagraphs, qsizetype byteLimit = maximumLogBacklogBytes);

    void append(const QString &entry);
    bool isEmpty() const
    {
        return entries.empty();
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

    // Writes the entry and a line end to the file at path, after whatever waits.
    Change write(const QString &path, const QString &entry);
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
    qint64 droppedEntries = 0;
    qint64 droppedSinceFailure = 0;
    QString lastError;
};
