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
