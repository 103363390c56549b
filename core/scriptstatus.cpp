// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "scriptstatus.h"
#include "logentries.h"

#include <QJsonArray>

#include <algorithm>
#include <utility>

// Turns an ObservatoryState into the words and maps that scripts read, and bounds how much log
// text reaches them. A state passes through driverReports into statusReport, whose map statusJson
// then reshapes for JSON; these functions keep nothing between calls. RecentLogEntries holds a
// sliding window of entries, while LogSignalBudget decides entry by entry what goes out. The
// budget reads no clock itself, so its callers must pass times from one steady clock.
QList<DriverReport> driverReports(const ObservatoryState &state)
{
    QList<DriverReport> reports;
    for (const QString &label : state.drivers) {
        // Health is matched by label, not by position; labels that occur twice both get the first
        // record.
        const auto health = std::find_if(state.driverHealth.cbegin(), state.driverHealth.cend(), [&label](const DriverHealth &driver) {
            return driver.label == label;
        });
        // Unknown without a look at the INDI server: listed, so taken to run.
        if (health == state.driverHealth.cend()) {
            reports.append({label, QStringLiteral("running"), 0, std::nullopt});
            continue;
        }
        // Any state but Stopped reports as "running", and only RunningConnected as connected. A
        // stopped driver is known to be unconnected, hence false and not nullopt.
        const bool stopped = health->state == DriverHealth::State::Stopped;
        reports.append({label,
                        stopped ? QStringLiteral("stopped") : QStringLiteral("running"),
                        health->restarts,
                        stopped ? std::optional<bool>(false) : std::optional<bool>(health->state == DriverHealth::State::RunningConnected)});
    }
    return reports;
}

QString managerReport(const ObservatoryState &state)
{
    // Checked first, so a silent flag counts only while the program runs its own web manager.
    if (!state.managerStarted) {
        return QStringLiteral("offline");
    }
    return state.managerSilent ? QStringLiteral("not answering") : QStringLiteral("online");
}

QVariantMap statusReport(const QString &manager, const ObservatoryState &state)
{
    QVariantList drivers;
    const QList<DriverReport> reports = driverReports(state);
    for (const DriverReport &report : reports) {
        QVariantMap driver{{QStringLiteral("label"), report.label}, {QStringLiteral("state"), report.state}, {QStringLiteral("restarts"), report.restarts}};
        // A bus message has no null: an unknown connection is left out.
        if (report.connected) {
            driver.insert(QStringLiteral("connected"), *report.connected);
        }
        drivers.append(driver);
    }
    // A stopped server has no port here, which leaves the address below empty, as does a profile
    // without a port.
    const QString port = state.serverRunning ? state.portOf(state.activeProfile) : QString();
    return {{QStringLiteral("manager"), manager},
            {QStringLiteral("server"), state.serverRunning ? QStringLiteral("running") : QStringLiteral("stopped")},
            {QStringLiteral("profile"), state.activeProfile},
            {QStringLiteral("profiles"), state.profiles},
            {QStringLiteral("address"), port.isEmpty() ? QString() : indiServerAddress(port)},
            {QStringLiteral("drivers"), drivers}};
}

QJsonObject statusJson(const QVariantMap &report)
{
    QJsonObject json = QJsonObject::fromVariantMap(report);
    QJsonArray drivers;
    const QVariantList list = report.value(QStringLiteral("drivers")).toList();
    for (const QVariant &entry : list) {
        QJsonObject driver = QJsonObject::fromVariantMap(entry.toMap());
        // The map left the key out where the connection is unknown; here it returns as null, so
        // JSON readers find it in each driver.
        if (!driver.contains(QStringLiteral("connected"))) {
            driver.insert(QStringLiteral("connected"), QJsonValue::Null);
        }
        drivers.append(driver);
    }
    json.insert(QStringLiteral("drivers"), drivers);
    return json;
}

RecentLogEntries::RecentLogEntries(qsizetype count, qsizetype characters)
    : countLimit(count)
    , characterLimit(characters)
{
}

void RecentLogEntries::add(const QString &entry)
{
    entries.push_back(entry);
    characters += entry.size();
    // With limits of 3 entries and 10 characters, adding a third entry of 4 makes 12, so the
    // oldest goes and 8 remain.
    while (entries.size() > 1 && (qsizetype(entries.size()) > countLimit || characters > characterLimit)) {
        characters -= entries.front().size();
        entries.pop_front();
    }
}

QStringList RecentLogEntries::last(int count) const
{
    const qsizetype kept = qsizetype(entries.size());
    // A negative count gives an empty list, and one too large gives all that is kept.
    const qsizetype taken = std::clamp<qsizetype>(count, 0, kept);
    return QStringList(entries.cbegin() + (kept - taken), entries.cend());
}

LogSignalBudget::LogSignalBudget(qsizetype characterLimit, qint64 period)
    : characterLimit(characterLimit)
    , period(period)
{
}

bool LogSignalBudget::admit(QStringView entry, qint64 now)
{
    // Only sent starts anew here. leftOutLines carries over, and moving periodStart delays its
    // notice, which is why takeLeftOut must come before admit.
    if (!begun || now - periodStart >= period) {
        begun = true;
        periodStart = now;
        sent = 0;
    }
    // Tested before adding: with a limit of 10, entries of 6 and 6 both go out, and the next is
    // left out.
    if (sent < characterLimit) {
        sent += entry.size();
        return true;
    }
    leftOutLines += lineBreakCount(entry) + 1;
    return false;
}

qsizetype LogSignalBudget::takeLeftOut(qint64 now)
{
    if (leftOutLines == 0 || now - periodStart < period) {
        return 0;
    }
    return std::exchange(leftOutLines, 0);
}
