// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "quitsignals.h"

#include <KSignalHandler>

#include <QCoreApplication>

#include <csignal>

void quitOnSignals()
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        KSignalHandler::self()->watchSignal(signal);
    }
    // exit() skips the close question that quit() would put; the window stops its web
    // manager when the event loop is about to end.
    QObject::connect(KSignalHandler::self(), &KSignalHandler::signalReceived, QCoreApplication::instance(), []() {
        QCoreApplication::exit(0);
    });
}
