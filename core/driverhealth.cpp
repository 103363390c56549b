// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "driverhealth.h"

#include <KLocalizedString>

#include <algorithm>

// Keeps a table of devices by name and a list of drivers, and matches the two anew whenever a
// driver is judged, so no link between them is stored. The device calls change the table and start
// or clear a driver's missingSince. update() compares that time with missingTime, marks drivers as
// stopped and refreshes lastHealth. News gathers in events until takeEvents() empties it. Callers
// hand in the time, and steps that depend on it compare only those values.
std::chrono::milliseconds DriverHealthWatch::missingTime{5000};

namespace
{
// A driver restarted by the user has this long to define its devices again.
constexpr std::chrono::seconds userRestartTime{30};
}

QString driverHealthText(const DriverHealth &health)
{
    QString text;
    if (health.state == DriverHealth::State::Stopped) {
        text = i18n("stopped");
    } else if (health.restarts > 0) {
        // Restarts hide the connection: with restarts at 2 the text is "running, restarted 2
        // times", whether the devices are connected or not.
        text = i18np("running, restarted %1 time", "running, restarted %1 times", health.restarts);
    } else if (health.state == DriverHealth::State::RunningConnected) {
        text = i18n("running, connected");
    } else {
        text = i18n("running, not connected");
    }
    if (health.devices.size() > 1) {
        // Only two or more devices are named, as in "running, connected (2 devices: A, B)".
        text = i18n("%1 (%2 devices: %3)", text, QString::number(health.devices.size()), health.devices.join(QStringLiteral(", ")));
    }
    return text;
}

bool DriverHealthWatch::owns(const Driver &driver, const QString &deviceName, const Device &device) const
{
    // Without the test for an empty executable, a device whose program is not known yet would
    // belong to every driver listed without a binary.
    return deviceName == driver.listed.label || (!device.executable.isEmpty() && device.executable == driver.listed.binary);
}

DriverHealthWatch::Driver *DriverHealthWatch::driverOf(const QString &deviceName)
{
    // An unknown name yields a default Device with no executable, so only a label can match it.
    // The first owner in list order wins, even if a later driver's label matches.
    const Device device = devices.value(deviceName);
    for (Driver &driver : drivers) {
        if (owns(driver, deviceName, device)) {
            return &driver;
        }
    }
    return nullptr;
}

QStringList DriverHealthWatch::presentDevices(const Driver &driver) const
{
    QStringList names;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        if (it->present && owns(driver, it.key(), *it)) {
            names.append(it.key());
        }
    }
    // QHash has no fixed order. Sorting makes equal sets of devices equal lists, so that update()
    // does not take a mere change of order for news.
    names.sort();
    return names;
}

void DriverHealthWatch::add(DriverEvent::Kind kind, const QString &name, int count)
{
    // While the server is being stopped, events are dropped, not put off; the callers' counts and
    // flags change all the same.
    if (!serverStopping) {
        events.append({kind, name, count});
    }
}

void DriverHealthWatch::setDrivers(const QList<ListedDriver> &listed, Clock::time_point now)
{
    if (listed.isEmpty()) {
        // The server stopped: the next one starts a new night.
        drivers.clear();
        serverStopping = false;
        return;
    }
    // Each tick lists them again, mostly as before: then nothing is new.
    const bool asBefore = std::equal(listed.cbegin(), listed.cend(), drivers.cbegin(), drivers.cend(), [](const ListedDriver &entry, const Driver &driver) {
        return entry == driver.listed;
    });
    // std::equal with both ends given also compares length and order, so an added, removed or
    // moved driver gets past this return.
    if (asBefore) {
        return;
    }
    // Found by label, also among hundreds, and the first one of a label as before.
    QHash<QString, qsizetype> knownAt;
    knownAt.reserve(drivers.size());
    for (qsizetype at = 0; at < drivers.size(); ++at) {
        if (!knownAt.contains(drivers.at(at).listed.label)) {
            knownAt.insert(drivers.at(at).listed.label, at);
        }
    }
    QList<Driver> next;
    next.reserve(listed.size());
    for (const ListedDriver &entry : listed) {
        // A known label keeps its restarts, times and flags; only the listed data is replaced, so
        // a changed binary takes effect from here on.
        if (const auto known = knownAt.constFind(entry.label); known != knownAt.cend()) {
            Driver &driver = drivers[*known];
            driver.listed = entry;
            next.append(driver);
            continue;
        }
        Driver driver;
        driver.listed = entry;
        driver.missingSince = now;
        next.append(driver);
    }
    drivers = next;
    // Devices may have been defined before the list named their driver. Such a driver is not
    // missing, although it got a missingSince above.
    for (Driver &driver : drivers) {
        if (!presentDevices(driver).isEmpty()) {
            driver.missingSince.reset();
        }
    }
}

void DriverHealthWatch::connectionChanged(bool nowConnected, Clock::time_point now)
{
    connected = nowConnected;
    // A new connection learns every device anew; none of them is a restart.
    devices.clear();
    for (Driver &driver : drivers) {
        // The wait begins anew with each change, so time spent without a connection does not count
        // towards missingTime. Restart counts stay.
        driver.missingSince = now;
    }
}

bool DriverHealthWatch::roomFor(const QString &name) const
{
    // A server that names ever new devices would have them all kept: past a number no
    // observatory reaches, new names are not followed.
    return devices.contains(name) || devices.size() < maximumDevices;
}

void DriverHealthWatch::deviceDefined(const QString &name, Clock::time_point now)
{
    if (!roomFor(name)) {
        return;
    }
    Device &device = devices[name];
    // Read before the flag is cleared below: only a device deleted on this same connection can
    // count as a restart.
    const bool restarted = device.deleted;
    device.present = true;
    device.deleted = false;
    Driver *driver = driverOf(name);
    if (!driver) {
        return;
    }
    driver->missingSince.reset();
    // Also read before its reset. The first device to come back uses up the user's grace, so a
    // later crash counts even within the 30 seconds.
    const bool byUser = driver->userRestartUntil && now < *driver->userRestartUntil;
    driver->userRestartUntil.reset();
    driver->stopped = false;
    driver->gaveUp = false;
    // A driver of several devices comes back with all of them: one restart.
    if (!restarted || byUser || presentDevices(*driver).size() > 1) {
        return;
    }
    ++driver->restarts;
    add(DriverEvent::Kind::Restarted, driver->listed.label, driver->restarts);
    driver->restartTimes.append(now);
    driver->restartTimes.removeIf([now](Clock::time_point at) {
        return now - at > restartWindow;
    });
    // Restarts at minutes 0, 4 and 8 make three, more than the two tolerated, and are told once.
    // Another at minute 9 is silent, as toldOften is set. One at minute 30 finds the older times
    // removed, and clears toldOften for the next series.
    if (driver->restartTimes.size() > restartsTolerated) {
        if (!std::exchange(driver->toldOften, true)) {
            add(DriverEvent::Kind::RestartingOften, driver->listed.label, int(driver->restartTimes.size()));
        }
    } else {
        driver->toldOften = false;
    }
}

void DriverHealthWatch::deviceDeleted(const QString &name, Clock::time_point now)
{
    auto it = devices.find(name);
    // A repeated deletion must not move missingSince forward, which would prolong the wait.
    if (it == devices.end() || !it->present) {
        return;
    }
    // The entry stays in the table: its deleted flag marks a later return as a restart, and its
    // executable still leads to the driver. present must be cleared before presentDevices() is
    // asked below.
    it->present = false;
    it->deleted = true;
    it->connected = false;
    if (Driver *driver = driverOf(name); driver && presentDevices(*driver).isEmpty()) {
        driver->missingSince = now;
    }
}

void DriverHealthWatch::deviceDriver(const QString &name, const QString &executable)
{
    if (!roomFor(name)) {
        return;
    }
    // This may create the entry before the device is defined; present stays false until then. A
    // device whose name is no driver's label gets its owner only through this executable.
    devices[name].executable = executable;
    if (Driver *driver = driverOf(name)) {
        driver->missingSince.reset();
    }
}

void DriverHealthWatch::deviceConnection(const QString &name, bool on)
{
    if (!roomFor(name)) {
        return;
    }
    Device &device = devices[name];
    // Deleting a device clears connected but not hasConnection, so a device that returns and
    // reports on yields a DeviceConnected event.
    const bool known = device.hasConnection;
    device.hasConnection = true;
    if (known && device.connected == on) {
        return;
    }
    device.connected = on;
    // The first word on a device is its state, not a change of it.
    if (known && driverOf(name)) {
        add(on ? DriverEvent::Kind::DeviceConnected : DriverEvent::Kind::DeviceDisconnected, name);
    }
}

void DriverHealthWatch::serverGaveUp(const QString &executable, int restarts)
{
    for (Driver &driver : drivers) {
        // Devices already deleted are searched too, since they may be gone when the word arrives.
        // This only marks the driver; update() tells of it once no device is present.
        bool ran = driver.listed.binary == executable;
        for (auto it = devices.cbegin(); !ran && it != devices.cend(); ++it) {
            ran = it->executable == executable && owns(driver, it.key(), *it);
        }
        if (ran) {
            driver.gaveUp = true;
            driver.gaveUpAfter = restarts;
        }
    }
}

void DriverHealthWatch::userStopsServer()
{
    serverStopping = true;
}

void DriverHealthWatch::userStopFailed()
{
    serverStopping = false;
}

void DriverHealthWatch::userRestarts(const QString &label, Clock::time_point now)
{
    for (Driver &driver : drivers) {
        if (driver.listed.label == label) {
            driver.userRestartUntil = now + userRestartTime;
        }
    }
}

bool DriverHealthWatch::update(Clock::time_point now)
{
    for (Driver &driver : drivers) {
        // Skipping stopped drivers keeps the event from repeating at each call. deviceDefined()
        // clears the flag when a device returns.
        if (driver.stopped || !presentDevices(driver).isEmpty()) {
            continue;
        }
        // The user's grace holds back only the judgement by missing time, not the server's word
        // that it gave up.
        const bool byUser = driver.userRestartUntil && now < *driver.userRestartUntil;
        // The server's word counts also once it is gone: it ends when its last driver does.
        if (driver.gaveUp) {
            driver.stopped = true;
            add(DriverEvent::Kind::GaveUp, driver.listed.label, driver.gaveUpAfter);
        } else if (connected && driver.missingSince && now - *driver.missingSince > missingTime && !byUser) {
            // The time must be exceeded: with missingTime at 5000 ms, a driver still runs at 5000
            // ms and is stopped at 5001.
            driver.stopped = true;
            add(DriverEvent::Kind::Stopped, driver.listed.label);
        }
    }
    const QList<DriverHealth> next = health();
    // std::exchange stores the new list and returns the old one, which is then compared with the
    // new.
    return std::exchange(lastHealth, next) != next;
}

QList<DriverHealth> DriverHealthWatch::health() const
{
    QList<DriverHealth> all;
    for (const Driver &driver : drivers) {
        // Without a connection, drivers already marked as stopped stay listed and the others drop
        // out.
        if (!connected && !driver.stopped) {
            continue;
        }
        DriverHealth health;
        health.label = driver.listed.label;
        health.restarts = driver.restarts;
        health.devices = presentDevices(driver);
        // A driver with no device starts as false, so while it is still being waited for it reads
        // as not connected.
        bool allConnected = !health.devices.isEmpty();
        for (const QString &name : std::as_const(health.devices)) {
            const Device &device = devices[name];
            // A device that has not reported a connection does not hold its driver back; only a
            // reported off does.
            allConnected = allConnected && (!device.hasConnection || device.connected);
        }
        if (driver.stopped) {
            health.state = DriverHealth::State::Stopped;
        } else {
            health.state = allConnected ? DriverHealth::State::RunningConnected : DriverHealth::State::RunningNotConnected;
        }
        all.append(health);
    }
    return all;
}
