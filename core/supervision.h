// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>

// Decisions of the web manager's supervisor that need no process and no window.

namespace Supervision
{
// How long after an unexpected end the web manager is started again. A variable for
// the tests.
extern std::chrono::milliseconds restartDelay;
// Whether what an instance that was killed left is ended before the own web manager
// starts. Off in the tests, whose fixtures of such left-overs would be ended by every
// other test that starts a web manager meanwhile.
extern bool endWhatDeadInstancesLeft;
}

// How often a web manager that keeps dying is started again: at most maximum
// restarts within window, counted on a steady clock that the caller passes in.
class RestartPolicy
{
public:
    explicit RestartPolicy(int maximum = 3, std::chrono::milliseconds window = std::chrono::minutes(10));

    // The web manager ended unexpectedly at now: true when it may be started again,
    // which is then counted.
    bool allowRestart(std::chrono::milliseconds now);
    // A start or stop the user asked for: earlier failures no longer count.
    void reset();

private:
    int maximum;
    std::chrono::milliseconds window;
    QList<std::chrono::milliseconds> restarts;
};

// Follows the INDI server through the status poll: notices when it stops without
// being asked to, and remembers the profile that ran.
class ServerWatch
{
public:
    // A stop of the program's own is on its way; the next stop seen is no surprise.
    void stopRequested();
    // A start of the program's own: a stop asked for before it is done with, even if
    // no poll saw the server stopped in between.
    void startRequested();
    // One poll's result. True when the server was found stopped although it ran at the
    // last poll and nobody asked it to stop: reported once.
    bool noteStatus(bool running, const QString &activeProfile);
    bool running() const;
    // The profile of the server that ran at the last poll, kept after the web manager
    // ended, so that a restart can start it again.
    QString runningProfile() const;
    // Whether a stop of the program's own was asked for and no poll has seen it yet.
    bool stopPending() const;
    // Nothing is known any more: the web manager was stopped.
    void forget();

private:
    bool wasRunning = false;
    bool stopAsked = false;
    QString profile;
};

// The last lines of the web manager's output, for the report of an early end.
class OutputTail
{
public:
    // How much of a line is kept: the start of a longer one.
    static constexpr qsizetype maximumLineLength = 4096;

    explicit OutputTail(int maximumLines = 15);
    void add(const QString &text);
    QStringList lines() const;
    void clear();

private:
    int maximumLines;
    QStringList kept;
};

// The log line for a web manager that ended without being asked to: by a signal or
// with its exit code.
QString unexpectedEndText(QProcess::ExitStatus status, int exitCode);

// Whether the reason of an end is worth putting in front of the user: it ended with
// an error, or so soon after its start that it cannot have worked.
bool endNeedsAttention(QProcess::ExitStatus status, int exitCode, std::chrono::milliseconds runTime);

// The log line for a process left over by the web manager and ended by the program.
QString leftOverEndedText(qint64 pid, const QString &name);
