// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include "webmanagerapi.h"

#include <chrono>
#include <optional>

namespace WebManagerClient
{
// The largest answer read. The real web manager's answers are a few KiB; one that
// is larger is a broken or hostile server and would only fill the memory.
constexpr qint64 maximumAnswerSize = 4 * 1024 * 1024;

// How long our own web manager may leave the status unanswered before we say so.
constexpr std::chrono::seconds notAnsweringTime{30};
// How long before its indicator says that it does not answer. A variable for the tests.
extern std::chrono::milliseconds silentIndicatorTime;

// The request target of the start command: the profile name is one path segment,
// percent-encoded, so that "/", "?", "#" and "%" in it change neither the path nor
// the query, and a name "." or ".." is sent as "%2E" or "%2E%2E" instead of being
// taken for a step within the path.
QByteArray startCommandTarget(const QString &profile);
// The request target of the restart of one driver, its label encoded as a profile
// name is for the start command.
QByteArray restartDriverTarget(const QString &label);

// Whether a request target has a segment "%2E" or "%2E%2E". QUrl would turn it
// back into "." or "..", and the network layer then removes such segments.
bool holdsEncodedDotSegment(const QByteArray &target);

// Which failed requests go into the log: a failure once while it repeats from tick
// to tick, and a line when a tick succeeds again after failures.
class RequestErrorLog
{
public:
    // True when line is to be logged: it was seen neither in this tick nor in the last.
    bool failed(const QString &line);
    // Ends a tick. True when the tick before had failures and this one had none.
    bool endTick();

private:
    QSet<QString> lastTick;
    QSet<QString> thisTick;
};

// Notices that the web manager the program runs has left the status unanswered for
// a while in a row (notAnsweringTime unless said otherwise).
class SilenceWatch
{
public:
    using Clock = std::chrono::steady_clock;

    explicit SilenceWatch(std::chrono::milliseconds after = notAnsweringTime)
        : after(after)
    {
    }

    // watched: our own web manager's process runs; answered: its status answered. The
    // silence counts from the last answer while watched.
    // True once per silence, when it has lasted long enough.
    bool note(bool watched, bool answered, Clock::time_point now = Clock::now());
    // Whether the silence noted last has lasted long enough.
    bool silent() const
    {
        return reported;
    }

private:
    std::chrono::milliseconds after;
    std::optional<Clock::time_point> silentSince;
    std::optional<Clock::time_point> lastAnswer;
    bool reported = false;
};
}
