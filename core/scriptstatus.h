// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "observatory.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <deque>
#include <optional>

// What scripts are told of the web manager and its server: telvanectl's JSON and the
// running program's Status() on the session bus carry the same fields.

// One driver of the running server.
struct DriverReport
{
    QString label;
    // "running"
    QString state;
    int restarts = 0;
    // Whether the INDI server has the driver's device; unknown when not told.
    std::optional<bool> connected;
};

// The drivers of a state. Only their labels are known yet: each one runs, was never
// restarted, and its connection is unknown.
QList<DriverReport> driverReports(const ObservatoryState &state);

// The web manager as the window shows it: "online", "not answering" or "offline".
QString managerReport(const ObservatoryState &state);

// The fields manager, server ("running", "stopped"), profile, profiles, address and
// drivers (a list of maps label, state, restarts, and connected where known).
QVariantMap statusReport(const QString &manager, const ObservatoryState &state);
// The same as a JSON object, connected null where unknown.
QJsonObject statusJson(const QVariantMap &report);

// Where the running program answers scripts on the session bus.
namespace ScriptBus
{
// The name KDBusService claims: the reversed organisation domain and the program's name.
inline constexpr char service[] = "org.telvane.telvane";
inline constexpr char path[] = "/Telvane";
inline constexpr char interface[] = "org.telvane.Telvane1";
// How many entries RecentLog() keeps, and how many characters at most: an entry of a
// burst of output holds many lines.
inline constexpr int recentLogSize = 1000;
inline constexpr qsizetype recentLogCharacters = 2 * 1024 * 1024;
// How many characters of the web manager's output LogEntry carries in a second.
inline constexpr qsizetype logSignalCharacters = 1024 * 1024;
inline constexpr qint64 logSignalPeriod = 1000;
}

// The log's latest entries for RecentLog(), within both of its limits; the newest
// entry stays, however long.
class RecentLogEntries
{
public:
    explicit RecentLogEntries(qsizetype count = ScriptBus::recentLogSize, qsizetype characters = ScriptBus::recentLogCharacters);

    void add(const QString &entry);
    // The last count of them, oldest first.
    QStringList last(int count) const;

private:
    qsizetype countLimit;
    qsizetype characterLimit;
    qsizetype characters = 0;
    std::deque<QString> entries;
};

// How much of the web manager's output goes out in LogEntry signals. A session bus is
// no channel for bulk data: sent whole, the signals of a burst of a million lines cost
// the program 70 % more CPU than all else it did with the lines. Within a
// period, entries of output go out until they held characterLimit characters (the one
// that crosses the limit whole); the rest of the period's output is left out, and its
// lines are counted for one notice once the period is over. A period begins with the
// first entry after the last one ended.
class LogSignalBudget
{
public:
    explicit LogSignalBudget(qsizetype characterLimit = ScriptBus::logSignalCharacters, qint64 period = ScriptBus::logSignalPeriod);

    // Whether the entry of output, arriving at now (milliseconds of a steady clock),
    // goes out. The lines left out before are taken first (takeLeftOut).
    bool admit(QStringView entry, qint64 now);
    // The lines left out in a period that is over by now, once; 0 when there are none
    // or their period goes on.
    qsizetype takeLeftOut(qint64 now);
    // When the period with lines left out ends.
    qint64 leftOutDue() const
    {
        return periodStart + period;
    }

private:
    qsizetype characterLimit;
    qint64 period;
    bool begun = false;
    qint64 periodStart = 0;
    qsizetype sent = 0;
    qsizetype leftOutLines = 0;
};
