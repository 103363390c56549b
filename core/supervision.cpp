// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "supervision.h"

#include <KLocalizedString>

using namespace std::chrono_literals;

namespace Supervision
{
std::chrono::milliseconds restartDelay{3000};
bool endWhatDeadInstancesLeft = true;
}

namespace
{
// A web manager that ends sooner than this after its start did not get going.
constexpr auto earlyEnd = 10s;
}

RestartPolicy::RestartPolicy(int maximum, std::chrono::milliseconds window)
    : maximum(maximum)
    , window(window)
{
}

bool RestartPolicy::allowRestart(std::chrono::milliseconds now)
{
    restarts.removeIf([this, now](std::chrono::milliseconds restart) {
        return now - restart >= window;
    });
    if (restarts.size() >= maximum) {
        return false;
    }
    restarts.append(now);
    return true;
}

void RestartPolicy::reset()
{
    restarts.clear();
}

void ServerWatch::stopRequested()
{
    stopAsked = true;
}

void ServerWatch::startRequested()
{
    stopAsked = false;
}

bool ServerWatch::noteStatus(bool running, const QString &activeProfile)
{
    if (running) {
        wasRunning = true;
        profile = activeProfile;
        return false;
    }
    const bool unexpected = wasRunning && !stopAsked;
    wasRunning = false;
    stopAsked = false;
    profile.clear();
    return unexpected;
}

bool ServerWatch::running() const
{
    return wasRunning;
}

QString ServerWatch::runningProfile() const
{
    return profile;
}

bool ServerWatch::stopPending() const
{
    return stopAsked;
}

void ServerWatch::forget()
{
    *this = ServerWatch();
}

OutputTail::OutputTail(int maximumLines)
    : maximumLines(maximumLines)
{
}

void OutputTail::add(const QString &text)
{
    // Only the newest lines can stay: read from the end, so that a burst of output
    // costs a few lines, not all of them.
    QStringList newest;
    qsizetype end = text.size();
    while (newest.size() < maximumLines) {
        const qsizetype cut = end > 0 ? text.lastIndexOf(QLatin1Char('\n'), end - 1) : -1;
        const QStringView line = QStringView(text).sliced(cut + 1, end - cut - 1);
        if (!line.trimmed().isEmpty()) {
            // The log file has all of a long line; what is kept here is shown again.
            newest.prepend(line.size() > maximumLineLength ? line.left(maximumLineLength) + QStringLiteral("…") : line.toString());
        }
        if (cut < 0) {
            break;
        }
        end = cut;
    }
    kept += newest;
    if (kept.size() > maximumLines) {
        kept.remove(0, kept.size() - maximumLines);
    }
}

QStringList OutputTail::lines() const
{
    return kept;
}

void OutputTail::clear()
{
    kept.clear();
}

QString unexpectedEndText(QProcess::ExitStatus status, int exitCode)
{
    // On Unix QProcess reports the signal's number as the exit code of a crash.
    return status == QProcess::CrashExit ? i18n("INDI Web Manager ended unexpectedly (signal %1)", QString::number(exitCode))
                                         : i18n("INDI Web Manager ended unexpectedly with exit code %1", QString::number(exitCode));
}

bool endNeedsAttention(QProcess::ExitStatus status, int exitCode, std::chrono::milliseconds runTime)
{
    return status == QProcess::CrashExit || exitCode != 0 || runTime < earlyEnd;
}

QString leftOverEndedText(qint64 pid, const QString &name)
{
    return i18n("Ended process %1 (%2) that the INDI Web Manager left behind", QString::number(pid), name);
}
