// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// What the INDI Web Manager 1.1.0 wrote while it was polled, and which of its lines are
// this machine's poll.

#include <QFile>
#include <QList>
#include <QString>

inline QByteArray indiWebSample()
{
    QFile file(QStringLiteral(AUTOTESTS_SOURCE_DIR "/data/indi-web-1.1.0-verbose.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList indiWebSampleLines()
{
    return QString::fromUtf8(indiWebSample()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The status, profiles and drivers GETs from 127.0.0.1 answered 200, counted from 1:
// twice before the server's start, once after it. The one from 127.0.0.2 (another
// program) and those answered 404 are not.
inline const QList<int> indiWebSamplePollLines{6, 7, 8, 9, 10, 11, 36, 37, 38};

inline QStringList indiWebSampleLinesKept()
{
    QStringList kept;
    const QStringList lines = indiWebSampleLines();
    for (int i = 0; i < lines.size(); ++i) {
        if (!indiWebSamplePollLines.contains(i + 1)) {
            kept << lines.at(i);
        }
    }
    return kept;
}
