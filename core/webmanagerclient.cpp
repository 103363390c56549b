// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The rules of the requests to the web manager that need no network: the start
// command's target, which failures are logged, and when silence is worth a word.
#include "webmanagerclient.h"

#include <QList>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace WebManagerClient
{
std::chrono::milliseconds silentIndicatorTime{10000};
std::chrono::milliseconds requestTimeout{5000};

namespace
{
    QByteArray pathSegment(const QString &name)
    {
        QByteArray segment = QUrl::toPercentEncoding(name);
        if (segment == "." || segment == "..") {
            segment.replace(".", "%2E");
        }
        return segment;
    }
}

QByteArray startCommandTarget(const QString &profile)
{
    return startPathPrefix + pathSegment(profile);
}

QByteArray restartDriverTarget(const QString &label)
{
    return restartDriverPathPrefix + pathSegment(label);
}

bool holdsEncodedDotSegment(const QByteArray &target)
{
    const QList<QByteArray> segments = target.split('/');
    return std::any_of(segments.cbegin(), segments.cend(), [](const QByteArray &segment) {
        const QByteArray upper = segment.toUpper();
        return upper == "%2E" || upper == "%2E%2E";
    });
}

bool RequestErrorLog::failed(const QString &line)
{
    const bool repeated = lastTick.contains(line) || thisTick.contains(line);
    thisTick.insert(line);
    return !repeated;
}

bool RequestErrorLog::endTick()
{
    const bool cleared = !lastTick.isEmpty() && thisTick.isEmpty();
    lastTick = std::exchange(thisTick, {});
    return cleared;
}

bool SilenceWatch::note(bool watched, bool answered, Clock::time_point now)
{
    if (!watched || answered) {
        silentSince.reset();
        reported = false;
        // The silence counts from the last answer, not from the first request that got
        // none, which may have waited its whole time-out.
        lastAnswer = watched ? std::optional<Clock::time_point>(now) : std::nullopt;
        return false;
    }
    if (!silentSince) {
        silentSince = lastAnswer.value_or(now);
    }
    if (reported || now - *silentSince < after) {
        return false;
    }
    reported = true;
    return true;
}
}
