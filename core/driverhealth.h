// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// How a driver of the running INDI server fares, as its devices on the server tell.
struct DriverHealth
{
    enum class State {
        RunningConnected,
        RunningNotConnected,
        Stopped,
    };
    // The web manager's label of the driver.
    QString label;
    State state = State::RunningNotConnected;
    // Its devices were deleted and defined again this often since the server started.
    int restarts = 0;
    // The devices it has defined on the server now.
    QStringList devices;

    bool operator==(const DriverHealth &other) const
    {
        return label == other.label && state == other.state && restarts == other.restarts && devices == other.devices;
    }
};

// "running, connected", "running, restarted 2 times", "stopped", …
QString driverHealthText(const DriverHealth &health);

// A driver as the web manager lists it for the running server.
struct ListedDriver
{
    QString label;
    // The program it runs, e.g. "indi_simulator_ccd"; may be empty.
    QString binary;

    friend bool operator==(const ListedDriver &one, const ListedDriver &other)
    {
        return one.label == other.label && one.binary == other.binary;
    }
};

// What happened to a driver that the user should learn of.
struct DriverEvent
{
    enum class Kind {
        // Its devices went and came back; count is its restarts tonight.
        Restarted,
        // It has restarted more than twice within ten minutes.
        RestartingOften,
        // Its devices stayed away: it is stopped.
        Stopped,
        // The server said that it gave the driver up after count restarts.
        GaveUp,
        // A device (name) connected to or disconnected from its hardware.
        DeviceConnected,
        DeviceDisconnected,
    };
    Kind kind;
    QString name;
    int count = 0;

    bool operator==(const DriverEvent &other) const
    {
        return kind == other.kind && name == other.name && count == other.count;
    }
};

// Matches the INDI server's devices to the web manager's list of drivers and judges
// each driver's state: a device belongs to the driver whose label it bears or whose
// program defined it. Nothing is judged while there is no connection to the server.
class DriverHealthWatch
{
public:
    using Clock = std::chrono::steady_clock;

    // How long a listed driver may have no device before it counts as stopped. A
    // variable, so that the tests can wait less.
    static std::chrono::milliseconds missingTime;
    // Restarts within this time that are more than restartsTolerated are worth a word.
    static constexpr std::chrono::minutes restartWindow{10};
    static constexpr int restartsTolerated = 2;

    // The web manager's list for the running server; empty once it stopped, which
    // forgets the night.
    void setDrivers(const QList<ListedDriver> &drivers, Clock::time_point now);
    void connectionChanged(bool connected, Clock::time_point now);
    void deviceDefined(const QString &device, Clock::time_point now);
    void deviceDeleted(const QString &device, Clock::time_point now);
    void deviceDriver(const QString &device, const QString &executable);
    void deviceConnection(const QString &device, bool connected);
    // The server's own word that it ended a driver's program for good.
    void serverGaveUp(const QString &executable, int restarts);
    // The user stops the server: nothing until it runs again is news.
    void userStopsServer();
    // That stop did not reach the server: what follows is news again.
    void userStopFailed();
    // The user restarts a driver: its devices going and coming back is no crash.
    void userRestarts(const QString &label, Clock::time_point now);

    // Judges the time that passed; true when health() changed.
    bool update(Clock::time_point now);
    // The listed drivers in the web manager's order. Without a connection only those
    // that the server gave up are known: they alone are listed.
    QList<DriverHealth> health() const;
    // health() as the last update() found it, not worked out again.
    const QList<DriverHealth> &healthAtLastUpdate() const
    {
        return lastHealth;
    }
    // What happened since last asked.
    QList<DriverEvent> takeEvents()
    {
        return std::exchange(events, {});
    }

    // The most devices followed.
    static constexpr qsizetype maximumDevices = 1000;

private:
    bool roomFor(const QString &name) const;
    struct Device
    {
        bool present = false;
        // Deleted while the connection stood: coming back is a restart.
        bool deleted = false;
        bool hasConnection = false;
        bool connected = false;
        QString executable;
    };
    struct Driver
    {
        ListedDriver listed;
        std::optional<Clock::time_point> missingSince;
        int restarts = 0;
        QList<Clock::time_point> restartTimes;
        bool stopped = false;
        bool gaveUp = false;
        int gaveUpAfter = 0;
        bool toldOften = false;
        std::optional<Clock::time_point> userRestartUntil;
    };

    bool owns(const Driver &driver, const QString &deviceName, const Device &device) const;
    Driver *driverOf(const QString &deviceName);
    QStringList presentDevices(const Driver &driver) const;
    void add(DriverEvent::Kind kind, const QString &name, int count = 0);

    QList<Driver> drivers;
    QHash<QString, Device> devices;
    bool connected = false;
    bool serverStopping = false;
    QList<DriverEvent> events;
    QList<DriverHealth> lastHealth;
};
