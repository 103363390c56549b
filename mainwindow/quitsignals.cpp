// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "quitsignals.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Written by the handler, read on the main thread; both ends are closed on exec, so
// that no child holds them.
int signalPipe[2] = {-1, -1};
bool requested = false;

void noteSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // Non-blocking: a full pipe already holds a quit.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool signalWaiting()
{
    char bytes[16];
    bool read = false;
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        read = true;
    }
    return read;
}

// True while exit() runs: it first emits aboutToQuit, whose handlers stop the web
// manager and may wait for it in loops of their own, which must run.
bool exiting = false;

// exit() skips the close question that quit() would put, and ends the nested loops
// of boxes and dialogs as well as the main one.
void endEventLoops()
{
    if (exiting) {
        return;
    }
    exiting = true;
    QCoreApplication::exit(0);
    exiting = false;
}

void quit()
{
    if (!requested) {
        requested = true;
        // A loop entered after the signal (the next start-up box, a request's wait,
        // or the main loop itself, which may not have begun) ends as soon as it would
        // wait for events.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, QCoreApplication::instance(), endEventLoops);
    }
    endEventLoops();
}

// Runs as the application object is made: a signal caught before then is waiting in
// the pipe and is read as soon as the first event loop runs.
void watchSignalPipe()
{
    if (signalPipe[0] < 0) {
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, []() {
        signalWaiting();
        quit();
    });
}
}

Q_COREAPP_STARTUP_FUNCTION(watchSignalPipe)

void QuitSignals::catchSignals()
{
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls elsewhere go on as if nothing had happened.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

bool QuitSignals::quitRequested()
{
    // One may have come while no event loop ran to read it.
    if (!requested && signalPipe[0] >= 0 && QCoreApplication::instance() && signalWaiting()) {
        quit();
    }
    return requested;
}
