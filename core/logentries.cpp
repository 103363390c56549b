// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "logentries.h"
#include "webmanagerapi.h"

#include <KLocalizedString>

#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringTokenizer>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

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

// Where the view's text document starts a new paragraph besides "\n" and "\r": the
// paragraph separator, and the two characters it takes for the edges of a frame.
constexpr QChar otherParagraphBreaks[] = {QChar(QChar::ParagraphSeparator), QChar(0xfdd0), QChar(0xfdd1)};

// Where the paragraph after the one starting at `from` starts, or -1 after the last
// one. The view starts a new paragraph at each of these ("\r\n" counts once).
qsizetype nextParagraph(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || std::find(std::begin(otherParagraphBreaks), std::end(otherParagraphBreaks), c) != std::end(otherParagraphBreaks)) {
            return i + 1;
        }
        if (c == QLatin1Char('\r')) {
            return i + 1 < text.size() && text[i + 1] == QLatin1Char('\n') ? i + 2 : i + 1;
        }
    }
    return -1;
}

// How many bytes at the end of the text begin a character that is not complete.
qsizetype incompleteCharacterAtEnd(const QByteArray &text)
{
    qsizetype start = text.size() - 1;
    while (start >= 0 && text.size() - start < 4 && (uchar(text.at(start)) & 0xc0) == 0x80) {
        --start;
    }
    if (start < 0) {
        return 0;
    }
    const uchar lead = uchar(text.at(start));
    const qsizetype length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    const qsizetype present = text.size() - start;
    return present < length ? present : 0;
}

// Whether test holds for any of the units: in blocks without branches, which the
// compiler makes into vector instructions, as a burst of output is long and holds
// none.
template<typename Unit, typename Test>
bool anyOf(const Unit *units, qsizetype size, Test test)
{
    constexpr qsizetype block = 64;
    qsizetype at = 0;
    for (; at + block <= size; at += block) {
        unsigned found = 0;
        for (qsizetype i = 0; i < block; ++i) {
            found |= test(units[at + i]);
        }
        if (found) {
            return true;
        }
    }
    for (; at < size; ++at) {
        if (test(units[at])) {
            return true;
        }
    }
    return false;
}

// Whether a line of the text, the first one going on after `column` characters, is
// longer than maximumLength. A line is, where no break falls within maximumLength
// characters of its start: each stretch is searched from its far end backwards, where
// the last break in it usually is, so that most of a burst is never read here.
bool hasLineLongerThan(const QString &text, qsizetype column, qsizetype maximumLength)
{
    for (qsizetype lineStart = -column;;) {
        const qsizetype stretchEnd = lineStart + maximumLength;
        if (stretchEnd >= text.size()) {
            return false;
        }
        const qsizetype lastBreak = text.lastIndexOf(QLatin1Char('\n'), stretchEnd);
        if (lastBreak < lineStart || lastBreak < 0) {
            return true;
        }
        lineStart = lastBreak + 1;
    }
}

// A control character that the view shows as U+FFFD: C0 but tab (line ends are
// paragraphs), DEL and C1.
bool isViewControl(char16_t c)
{
    return (c < 0x20 && c != u'\t') || (c >= 0x7f && c <= 0x9f);
}

// How many bytes the text takes in the log file (logFileText); each half of a pair
// takes two.
qsizetype logFileSize(QStringView text)
{
    qsizetype size = 0;
    for (const char16_t *at = text.utf16(), *end = at + text.size(); at != end; ++at) {
        const char16_t c = *at;
        if (c < 0x20 || c == 0x7f) {
            size += c == u'\t' || c == u'\n' ? 1 : 4;
        } else if (c < 0x80) {
            size += 1;
        } else if (c <= 0x9f) {
            size += 6;
        } else if (c < 0x800 || QChar::isSurrogate(c)) {
            size += 2;
        } else {
            size += 3;
        }
    }
    return size;
}

// Where the paragraph that goes on at `from` ends, as the view counts paragraphs.
qsizetype paragraphEnd(const QString &text, qsizetype from)
{
    qsizetype end = text.indexOf(QLatin1Char('\n'), from);
    if (end < 0) {
        end = text.size();
    }
    const qsizetype separator = text.indexOf(QChar::ParagraphSeparator, from);
    return separator >= 0 && separator < end ? separator : end;
}

// White space goes at both ends, but not where the text is inside a long line.
QString trimmedWhereLinesEnd(const QString &text, bool startsInsideLine, bool endsInsideLine)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    if (!startsInsideLine) {
        while (begin < end && text.at(begin).isSpace()) {
            ++begin;
        }
    }
    if (!endsInsideLine) {
        while (end > begin && text.at(end - 1).isSpace()) {
            --end;
        }
    }
    return begin == 0 && end == text.size() ? text : text.sliced(begin, end - begin);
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

qsizetype lineBreakCount(QStringView text)
{
    // In blocks without branches, which the compiler makes into vector instructions: a
    // burst of output is long, and the library's count of a character is a plain loop.
    const char16_t *const units = text.utf16();
    constexpr qsizetype block = 64;
    qsizetype count = 0;
    qsizetype at = 0;
    for (; at + block <= text.size(); at += block) {
        char16_t found = 0;
        for (qsizetype i = 0; i < block; ++i) {
            found += char16_t(units[at + i] == u'\n');
        }
        count += found;
    }
    for (; at < text.size(); ++at) {
        count += units[at] == u'\n';
    }
    return count;
}

qsizetype paragraphCount(QStringView text)
{
    qsizetype count = 1 + lineBreakCount(text);
    // "\r\n" is counted for its "\n" alone, only where there is any "\r".
    if (text.contains(QLatin1Char('\r'))) {
        count += text.count(QLatin1Char('\r')) - text.count(u"\r\n");
    }
    for (const QChar mark : otherParagraphBreaks) {
        count += text.count(mark);
    }
    return count;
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

QByteArray logFileText(const QString &entry)
{
    QByteArray text = entry.toUtf8();
    // C0 and DEL are single bytes in UTF-8, never part of another character; C1
    // control characters are 0xc2 and a byte from 0x80 to 0x9f.
    const uchar *const bytes = reinterpret_cast<const uchar *>(text.constData());
    const auto isC1 = [&text, bytes](qsizetype at) {
        return bytes[at] == 0xc2 && at + 1 < text.size() && bytes[at + 1] <= 0x9f;
    };
    const auto needsEscape = [bytes, &isC1](qsizetype at) {
        const uchar byte = bytes[at];
        return (byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7f || (byte == 0xc2 && isC1(at));
    };
    const auto mayNeedEscape = [](uchar byte) -> unsigned {
        return (unsigned(byte < 0x20) & unsigned(byte != '\t') & unsigned(byte != '\n')) | unsigned(byte == 0x7f) | unsigned(byte == 0xc2);
    };
    if (!anyOf(bytes, text.size(), mayNeedEscape)) {
        return text;
    }
    QByteArray escaped;
    escaped.reserve(text.size() + 64);
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!needsEscape(at)) {
            escaped.append(text.at(at));
        } else if (isC1(at)) {
            ++at;
            escaped.append("\\u00").append(QByteArray::number(uchar(text.at(at)), 16));
        } else {
            escaped.append("\\x").append(QByteArray::number(uchar(text.at(at)), 16).rightJustified(2, '0'));
        }
    }
    return escaped;
}

QString processOutputLogEntry(const QByteArray &output)
{
    return QString::fromUtf8(output.trimmed());
}

QString processOutputLogEntry(const OutputLines::Piece &piece)
{
    const QByteArray &bytes = piece.bytes;
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    if (!piece.startsInsideLine) {
        while (begin < end && std::isspace(uchar(bytes.at(begin)))) {
            ++begin;
        }
    }
    if (!piece.endsInsideLine) {
        while (end > begin && std::isspace(uchar(bytes.at(end - 1)))) {
            --end;
        }
    }
    return QString::fromUtf8(QByteArrayView(bytes).sliced(begin, end - begin));
}

bool isStatusRequestLine(QStringView line, const QList<QHostAddress> &ownAddresses)
{
    // uvicorn: INFO:     client:port - "request line" code reason
    // BaseHTTPRequestHandler.log_request: client - - [date] "request line" code size
    // The endpoints are the poll's own, so that the filter follows them.
    static const QRegularExpression access(
        QStringLiteral(R"re(^(?:INFO:\s+\[?(\S+?)\]?:\d+ - |(\S+) - - \[[^\]]*\] )"GET (?:%1|%2|%3) HTTP/\d(?:\.\d)?" 200 \S+\s*$)re")
            .arg(QRegularExpression::escape(QLatin1String(WebManagerClient::serverStatusPath)),
                 QRegularExpression::escape(QLatin1String(WebManagerClient::profilesPath)),
                 QRegularExpression::escape(QLatin1String(WebManagerClient::runningDriversPath))));
    const QRegularExpressionMatch match = access.matchView(line);
    if (!match.hasMatch()) {
        return false;
    }
    // The poll comes from the address it asks, or from the loopback one that a
    // "localhost" resolves to. Any other client is worth seeing, another loopback
    // address too: another program on this machine.
    const QHostAddress client(match.hasCaptured(1) ? match.captured(1) : match.captured(2));
    const auto isClient = [&client](const QHostAddress &address) {
        return address.isEqual(client, QHostAddress::TolerantConversion);
    };
    return isClient(QHostAddress(QHostAddress::LocalHost)) || isClient(QHostAddress(QHostAddress::LocalHostIPv6))
        || std::any_of(ownAddresses.cbegin(), ownAddresses.cend(), isClient);
}

bool mayHoldStatusRequestLines(QByteArrayView output)
{
    return output.contains(statusRequestMark);
}

std::optional<QString> withoutStatusRequestLines(const QString &entry, const QList<QHostAddress> &ownAddresses, bool startsInsideLine, bool endsInsideLine)
{
    if (!entry.contains(QLatin1StringView(statusRequestMark))) {
        return entry;
    }
    QStringList kept;
    bool removed = false;
    const qsizetype lastLine = entry.count(QLatin1Char('\n'));
    qsizetype index = 0;
    for (const QStringView line : QStringTokenizer(entry, QLatin1Char('\n'))) {
        const bool partOfLongLine = (index == 0 && startsInsideLine) || (index == lastLine && endsInsideLine);
        ++index;
        if (!partOfLongLine && isStatusRequestLine(line, ownAddresses)) {
            removed = true;
        } else {
            kept.append(line.toString());
        }
    }
    if (!removed) {
        return entry;
    }
    // Only blanks left beside them are no entry either; a piece of a long line is.
    const QString rest = trimmedWhereLinesEnd(kept.join(QLatin1Char('\n')), startsInsideLine, endsInsideLine);
    if (rest.isEmpty() && !startsInsideLine && !endsInsideLine) {
        return std::nullopt;
    }
    return rest;
}

std::optional<OutputLines::Piece> OutputLines::add(const QByteArray &output)
{
    held += output;
    qsizetype end = held.lastIndexOf('\n') + 1;
    bool endsInsideLine = false;
    if (held.size() - end > holdLimit) {
        // An open line this long goes on in pieces, cut between characters.
        end = held.size() - incompleteCharacterAtEnd(held);
        endsInsideLine = true;
    }
    if (end == 0) {
        return std::nullopt;
    }
    Piece piece;
    piece.startsInsideLine = lineOpen;
    piece.endsInsideLine = endsInsideLine;
    if (end == held.size()) {
        piece.bytes = std::exchange(held, QByteArray());
    } else {
        piece.bytes = held.left(end);
        held.remove(0, end);
    }
    lineOpen = endsInsideLine;
    return piece;
}

std::optional<OutputLines::Piece> OutputLines::takeAll()
{
    if (held.isEmpty()) {
        return std::nullopt;
    }
    Piece piece;
    piece.bytes = std::exchange(held, QByteArray());
    piece.startsInsideLine = std::exchange(lineOpen, false);
    return piece;
}

LogViewParagraphs::LogViewParagraphs(qsizetype maximumLength)
    : maximumLength(maximumLength)
{
}

LogViewParagraphs::Part LogViewParagraphs::add(const QString &entry, bool joinsOpenParagraph, bool leavesParagraphOpen)
{
    Part part;
    qsizetype column = 0;
    if (open && joinsOpenParagraph) {
        part.joins = true;
        column = shown;
    } else {
        if (open && hiddenBytes > 0) {
            // Another entry comes between the pieces of a long line: its paragraph ends.
            part.joins = true;
            part.text = note() + QLatin1Char('\n');
        }
        hiddenBytes = 0;
    }
    open = false;

    // Most entries are shown as they are: found in quick passes.
    const auto viewControl = [](char16_t c) -> unsigned {
        return (unsigned(c < 0x20) & unsigned(c != u'\t') & unsigned(c != u'\n')) | unsigned(char16_t(c - 0x7f) <= 0x20);
    };
    if (hiddenBytes == 0 && !anyOf(reinterpret_cast<const char16_t *>(entry.utf16()), entry.size(), viewControl)
        && !hasLineLongerThan(entry, column, maximumLength)) {
        part.text += entry;
        if (leavesParagraphOpen) {
            open = true;
            const qsizetype lastBreak = std::max(entry.lastIndexOf(QLatin1Char('\n')), entry.lastIndexOf(QChar::ParagraphSeparator));
            shown = lastBreak < 0 ? column + entry.size() : entry.size() - lastBreak - 1;
        }
        return part;
    }

    part.text.reserve(part.text.size() + std::min(entry.size(), qsizetype(64 * 1024)));
    for (qsizetype i = 0; i < entry.size(); ++i) {
        const QChar c = entry.at(i);
        if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator) {
            if (hiddenBytes > 0) {
                part.text += note();
                hiddenBytes = 0;
            }
            part.text += c;
            column = 0;
            continue;
        }
        // A character of two halves is shown whole or not at all.
        if (column >= maximumLength || (c.isHighSurrogate() && column + 1 >= maximumLength)) {
            // The rest of the paragraph is counted in one go: it can be long.
            column = maximumLength;
            const qsizetype end = paragraphEnd(entry, i);
            hiddenBytes += logFileSize(QStringView(entry).sliced(i, end - i));
            i = end - 1;
            continue;
        }
        part.text += isViewControl(c.unicode()) ? QChar(QChar::ReplacementCharacter) : c;
        ++column;
    }
    if (leavesParagraphOpen) {
        open = true;
        shown = column;
    } else if (hiddenBytes > 0) {
        part.text += note();
        hiddenBytes = 0;
    }
    return part;
}

void LogViewParagraphs::clear()
{
    open = false;
    shown = 0;
    hiddenBytes = 0;
}

QString LogViewParagraphs::note() const
{
    return QLatin1Char(' ') + i18np("… %1 more byte in the log file", "… %1 more bytes in the log file", hiddenBytes);
}

LogViewBacklog::LogViewBacklog(qsizetype limit, qsizetype byteLimit)
    : limit(limit)
    , byteLimit(byteLimit)
{
}

void LogViewBacklog::append(const QString &entry, bool joins)
{
    if (joins) {
        // The first paragraph goes on with the last one, waiting or in the view.
        const qsizetype next = nextParagraph(entry, 0);
        qsizetype headEnd = next < 0 ? entry.size() : next - 1;
        if (next >= 2 && entry.at(next - 2) == QLatin1Char('\r') && entry.at(next - 1) == QLatin1Char('\n')) {
            --headEnd;
        }
        const QStringView head = QStringView(entry).first(headEnd);
        (entries.empty() ? viewJoin : entries.back().text) += head;
        bytes += head.size() * qsizetype(sizeof(QChar));
        if (next >= 0) {
            append(entry.sliced(next));
        }
        return;
    }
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
    // Dropped, what it would have joined goes from the view too.
    result.join = dropped ? QString() : viewJoin;
    result.hasParagraphs = !entries.empty();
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
    viewJoin.clear();
}

LogFileWriter::LogFileWriter(qsizetype backlogLimit, int retryInterval, qsizetype backlogByteLimit)
    : backlogLimit(backlogLimit)
    , backlogByteLimit(backlogByteLimit)
    , retryInterval(retryInterval)
{
}

LogFileWriter::Change LogFileWriter::write(const QString &path, const QString &entry, bool joinsOpenLine, bool leavesLineOpen)
{
    // The converted text has room for the line end: no second copy.
    QByteArray line = logFileText(entry);
    if (!leavesLineOpen) {
        line.append('\n');
    }
    if (path != currentPath) {
        endOpenLine();
        file.close();
        currentPath = path;
        // A new file gets what waited for the old one at once.
        sinceFailure.invalidate();
    }
    if (lineOpen && !joinsOpenLine) {
        line.prepend('\n');
    }
    lineOpen = leavesLineOpen;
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
    endOpenLine();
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

void LogFileWriter::endOpenLine()
{
    // With something waiting, the line end comes after it, in whichever file.
    if (lineOpen && backlog.empty() && file.isOpen() && file.write("\n", 1) == 1) {
        lineOpen = false;
    }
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
