// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Writes log entries to the debug output as the program does, a long one of a burst
// and a short one, then a text without a line end as other code writes to stderr
// without flushing it, and runs until its standard input closes: for the test that
// reads them meanwhile.
#include "debugoutputsample.h"
#include "logentries.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    debugLogEntry(DebugOutputSample::burstEntry());
    debugLogEntry(DebugOutputSample::shortEntry());
    std::fputs(DebugOutputSample::unflushedText, stderr);
    while (std::getchar() != EOF) { }
    return 0;
}
