// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// What debugoutputhelper writes to stderr, for it and for the test that reads it back.
namespace DebugOutputSample
{
// A long entry of a burst from the web manager: 20,000 lines.
inline QString burstEntry()
{
    QString burst;
    for (int line = 0; line < 20000; ++line) {
        burst += QStringLiteral("line %1 of a burst from the web manager\n").arg(line);
    }
    burst.chop(1);
    return burst;
}

inline QString shortEntry()
{
    return QStringLiteral("2026-12-19T01:02:03:  A short entry");
}

// Written after the entries without a line end or a flush, as other code may.
inline constexpr char unflushedText[] = "After the entries";
}
