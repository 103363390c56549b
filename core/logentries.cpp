// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "logentries.h"
#include "webmanagerapi.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringTokenizer>

#include <algorithm>
#include <cstdio>

namespace
{
// A burst from the web manager makes entries of up to a mebibyte, and the C library
// writes a message to the unbuffered stderr in small pieces (glibc 2.37 and later:
// 128 bytes), each a system call. So stderr has a buffer while an entry is written,
// and none again afterwards: what other code writes to it without a flush (a crash
// handler's messages) goes out at once, as before, except while an entry is being
// written. glibc and the BSD C libraries allow setvbuf on a stream in use and write
// out what is pending first; elsewhere stderr stays as it is.
struct StderrBufferedMeanwhile
{
#if defined(__GLIBC__) || defined(__FreeBSD__) || defined(__APPLE__)
    StderrBufferedMeanwhile()
    {
        static char buffer[64 * 1024];
        std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
    }
    ~StderrBufferedMeanwhile()
    {
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
#endif
};

// What every status request line holds: a cheap test before the line-by-line one.
constexpr char statusRequestMark[] = "\"GET /api/";

// Where the paragraph after the one starting at `from` starts, or -1 after the last
// one. The view starts a new paragraph at each of these ("\r\n" counts once).
qsizetype nextParagraph(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) {
            return i + 1;
        }
        if (c == QLatin1Char('\r')) {
            return i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? i + 2 : i + 1;
        }
    }
    return -1;
}

// Counted with the library's searches, which are much faster over a burst of output
// than a loop (its count of a character is one); the rare breaks are counted only
// where there are any.
qsizetype paragraphCount(QStringView text)
{
    qsizetype count = 1;
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0; at = text.indexOf(QLatin1Char('\n'), at + 1)) {
        ++count;
    }
    if (text.contains(QLatin1Char('\r'))) {
        count += text.count(QLatin1Char('\r')) - text.count(u"\r\n");
    }
    if (text.contains(QChar::ParagraphSeparator)) {
        count += text.count(QChar::ParagraphSeparator);
    }
    return count;
}

// Where the paragraph after the first `count` ones starts.
qsizetype afterParagraphs(QStringView text, qsizetype count)
{
    qsizetype at = 0;
    while (count-- > 0 && at >= 0) {
        at = nextParagraph(text, at);
    }
    return at < 0 ? text.size() : at;
}
}

QString stampedLogEntry(const QDateTime &time, const QString &text)
{
    return escapedLineBreaks(QString(time.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss:  ")) + text).trimmed());
}

void debugLogEntry(const QString &entry)
{
    if (!QLoggingCategory::defaultCategory()->isDebugEnabled()) {
        return;
    }
    [[maybe_unused]] const StderrBufferedMeanwhile buffered;
    // What qDebug().noquote() << entry gives, without copying a long entry into a
    // stream first: the text, less one trailing blank.
    const QMessageLogContext context(nullptr, 0, nullptr, "default");
    qt_message_output(QtDebugMsg, context, entry.endsWith(QLatin1Char(' ')) ? entry.chopped(1) : entry);
}

QString datedLogFileName(const QString &logFilePath, const QDateTime &time)
{
    const QLatin1StringView extension(".txt");
    // Only the file name's own extension goes: a folder named "notes.txt" keeps its
    // name, or the entries would go to a folder that does not exist.
    QString base = logFilePath;
    if (base.endsWith(extension)) {
        base.chop(extension.size());
    }
    return base + QLatin1Char('_') + time.toString(QStringLiteral("yyyy-MM-ddThh-mm")) + extension;
}

bool logFolderUsable(const QString &logFilePath)
{
    const QFileInfo folder(QFileInfo(logFilePath).absolutePath());
    return folder.isDir() && folder.isWritable();
}

QString escapedLineBreaks(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        case '\v':
            escaped += QLatin1String("\\v");
            break;
        case '\f':
            escaped += QLatin1String("\\f");
            break;
        case 0x85:
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString processOutputLogEntry(const QByteArray &output)
{
    return QString::fromUtf8(output.trimmed());
}

bool isStatusRequestLine(QStringView line, const QList<QHostAddress> &ownAddresses)
{
    // BaseHTTPRequestHandler.log_request: client - - [date] "request line" code size
    // The endpoints are the poll's own, so that the filter follows them.
    static const QRegularExpression access(QStringLiteral(R"(^(\S+) - - \[[^\]]*\] "GET (%1|%2|%3) HTTP/\d(\.\d)?" 200 \S+\s*$)")
                                               .arg(QRegularExpression::escape(QLatin1String(WebManagerClient::serverStatusPath)),
                                                    QRegularExpression::escape(QLatin1String(WebManagerClient::profilesPath)),
                                                    QRegularExpression::escape(QLatin1String(WebManagerClient::runningDriversPath))));
    const QRegularExpressionMatch match = access.matchView(line);
    if (!match.hasMatch()) {
        return false;
    }
    // Another machine polling the same endpoints is worth seeing.
    const QHostAddress client(match.captured(1));
    return client.isLoopback() || std::any_of(ownAddresses.cbegin(), ownAddresses.cend(), [&client](const QHostAddress &own) {
               return own.isEqual(client, QHostAddress::TolerantConversion);
           });
}

bool mayHoldStatusRequestLines(QByteArrayView output)
{
    return output.contains(statusRequestMark);
}

std::optional<QString> withoutStatusRequestLines(const QString &entry, const QList<QHostAddress> &ownAddresses)
{
    if (!entry.contains(QLatin1StringView(statusRequestMark))) {
        return entry;
    }
    QStringList kept;
    bool removed = false;
    for (const QStringView line : QStringTokenizer(entry, QLatin1Char('\n'))) {
        if (isStatusRequestLine(line, ownAddresses)) {
            removed = true;
        } else {
            kept.append(line.toString());
        }
    }
    if (!removed) {
        return entry;
    }
    // Only blanks left beside them are no entry either.
    QString rest = kept.join(QLatin1Char('\n')).trimmed();
    if (rest.isEmpty()) {
        return std::nullopt;
    }
    return rest;
}

std::optional<QByteArray> OutputLines::add(const QByteArray &output)
{
    held += output;
    qsizetype end = held.lastIndexOf('\n') + 1;
    if (held.size() - end > holdLimit) {
        // An open line this long goes as it is.
        end = held.size();
    }
    if (end == 0) {
        return std::nullopt;
    }
    if (end == held.size()) {
        return takeAll();
    }
    QByteArray lines = held.left(end);
    held.remove(0, end);
    return lines;
}

std::optional<QByteArray> OutputLines::takeAll()
{
    if (held.isEmpty()) {
        return std::nullopt;
    }
    return std::exchange(held, QByteArray());
}

LogViewBacklog::LogViewBacklog(qsizetype limit, qsizetype byteLimit)
    : limit(limit)
    , byteLimit(byteLimit)
{
}

void LogViewBacklog::append(const QString &entry)
{
    const qsizetype count = paragraphCount(entry);
    entries.push_back({entry, count});
    total += count;
    bytes += entry.size() * qsizetype(sizeof(QChar));
    while (bytes > byteLimit && entries.size() > 1) {
        dropped = true;
        total -= entries.front().paragraphs - oldestSkipped;
        bytes -= entries.front().text.size() * qsizetype(sizeof(QChar));
        entries.pop_front();
        oldestSkipped = 0;
    }
    while (total > limit) {
        dropped = true;
        const qsizetype oldest = entries.front().paragraphs - oldestSkipped;
        if (total - oldest >= limit) {
            total -= oldest;
            bytes -= entries.front().text.size() * qsizetype(sizeof(QChar));
            entries.pop_front();
            oldestSkipped = 0;
            continue;
        }
        // Cut from the text only when it is taken: a burst cuts the same entry often.
        const qsizetype surplus = total - limit;
        oldestSkipped += surplus;
        total -= surplus;
    }
}

LogViewBacklog::Text LogViewBacklog::take()
{
    Text result;
    result.replacesView = dropped;
    if (oldestSkipped > 0) {
        QString &oldest = entries.front().text;
        oldest.remove(0, afterParagraphs(oldest, oldestSkipped));
    }
    qsizetype size = 0;
    for (const Entry &entry : entries) {
        size += entry.text.size() + 1;
    }
    result.text.reserve(size);
    bool first = true;
    for (const Entry &entry : entries) {
        if (!std::exchange(first, false)) {
            result.text += QLatin1Char('\n');
        }
        result.text += entry.text;
    }
    clear();
    return result;
}

void LogViewBacklog::clear()
{
    entries.clear();
    total = 0;
    bytes = 0;
    oldestSkipped = 0;
    dropped = false;
}

LogFileWriter::LogFileWriter(qsizetype backlogLimit, int retryInterval, qsizetype backlogByteLimit)
    : backlogLimit(backlogLimit)
    , backlogByteLimit(backlogByteLimit)
    , retryInterval(retryInterval)
{
}

LogFileWriter::Change LogFileWriter::write(const QString &path, const QString &entry)
{
    // The converted text has room for the line end: no second copy.
    QByteArray line = entry.toUtf8();
    line.append('\n');
    if (path != currentPath) {
        file.close();
        currentPath = path;
        // A new file gets what waited for the old one at once.
        sinceFailure.invalidate();
    }
    if (failing && sinceFailure.isValid() && sinceFailure.elapsed() < retryInterval) {
        keep(std::move(line));
        return Change::None;
    }
    const bool wasFailing = failing;
    if (!open() || !writeBacklog()) {
        keep(std::move(line));
        if (wasFailing) {
            sinceFailure.start();
            return Change::None;
        }
        return fail();
    }
    const qint64 written = file.write(line);
    if (written != line.size()) {
        keep(line.mid(qMax<qint64>(written, 0)));
        return fail();
    }
    return wasFailing ? recover() : Change::None;
}

void LogFileWriter::close()
{
    file.close();
    failing = false;
}

LogFileWriter::Change LogFileWriter::retry()
{
    if (!failing) {
        return Change::None;
    }
    if (!open() || !writeBacklog()) {
        sinceFailure.start();
        return Change::None;
    }
    return recover();
}

bool LogFileWriter::open()
{
    // A file whose folder went is written into nothing: opened again, it fails.
    if (file.isOpen() && QFileInfo::exists(currentPath)) {
        return true;
    }
    file.close();
    file.setFileName(currentPath);
    // Unbuffered: each entry reaches the file in one write, or is known not to.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        lastError = file.errorString();
        return false;
    }
    return true;
}

bool LogFileWriter::writeBacklog()
{
    while (!backlog.empty()) {
        QByteArray &line = backlog.front();
        const qint64 written = file.write(line);
        if (written != line.size()) {
            lastError = file.errorString();
            if (written > 0) {
                line.remove(0, written);
                backlogBytes -= written;
            }
            file.close();
            return false;
        }
        backlogBytes -= line.size();
        backlog.pop_front();
    }
    return true;
}

void LogFileWriter::keep(QByteArray line)
{
    backlogBytes += line.size();
    backlog.push_back(std::move(line));
    while (qsizetype(backlog.size()) > backlogLimit || (backlogBytes > backlogByteLimit && backlog.size() > 1)) {
        backlogBytes -= backlog.front().size();
        backlog.pop_front();
        ++droppedSinceFailure;
    }
}

LogFileWriter::Change LogFileWriter::fail()
{
    if (file.isOpen()) {
        lastError = file.errorString();
        file.close();
    }
    failing = true;
    sinceFailure.start();
    return Change::Failed;
}

LogFileWriter::Change LogFileWriter::recover()
{
    failing = false;
    droppedEntries = std::exchange(droppedSinceFailure, 0);
    return Change::Recovered;
}
