// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Writes log entries to the debug output as the program does, a long one of a burst
// and a short one, then a text without a line end as other code writes to stderr
// without flushing it, and runs until its standard input closes: for the test that
// reads them meanwhile.
#include "logentries.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString burst;
    for (int line = 0; line < 20000; ++line) {
        burst += QStringLiteral("line %1 of a burst from the web manager\n").arg(line);
    }
    burst.chop(1);
    debugLogEntry(burst);
    debugLogEntry(QStringLiteral("2026-12-19T01:02:03:  A short entry"));
    std::fputs("After the entries", stderr);
    while (std::getchar() != EOF) { }
    return 0;
}
