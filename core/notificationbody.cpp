// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "notificationbody.h"

#include <QStringList>

namespace
{
const QChar ellipsis(0x2026);

// The length of the character at position, in QChars: a whole entity, or a
// surrogate pair, is one character on the screen.
qsizetype characterLength(const QString &line, qsizetype position)
{
    const QChar c = line.at(position);
    if (c == QLatin1Char('&')) {
        // The longest that toHtmlEscaped() writes is "&quot;".
        const qsizetype end = line.indexOf(QLatin1Char(';'), position);
        if (end > position && end - position <= 7) {
            return end - position + 1;
        }
    }
    if (c.isHighSurrogate() && position + 1 < line.size() && line.at(position + 1).isLowSurrogate()) {
        return 2;
    }
    return 1;
}

QString boundedLine(const QString &line)
{
    qsizetype position = 0;
    int shown = 0;
    while (position < line.size()) {
        if (shown == NotificationBody::maximumLineLength - 1) {
            // Room for one more: the rest only when it is that one.
            const qsizetype last = characterLength(line, position);
            if (position + last == line.size()) {
                return line;
            }
            return line.left(position) + ellipsis;
        }
        position += characterLength(line, position);
        ++shown;
    }
    return line;
}
}

namespace NotificationBody
{
QString bounded(const QString &markup)
{
    QString clean;
    clean.reserve(markup.size());
    for (const QChar c : markup) {
        // Some servers break lines at the Unicode separators too.
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            clean.append(QLatin1Char('\n'));
        } else if (c == QLatin1Char('\t')) {
            clean.append(QLatin1Char(' '));
        } else if (c.category() != QChar::Other_Control) {
            clean.append(c);
        }
    }
    QStringList lines = clean.split(QLatin1Char('\n'));
    if (lines.size() > maximumLines) {
        lines.resize(maximumLines - 1);
        lines.append(ellipsis);
    }
    for (QString &line : lines) {
        line = boundedLine(line);
    }
    return lines.join(QLatin1Char('\n'));
}
}
