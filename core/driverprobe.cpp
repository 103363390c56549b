// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "driverprobe.h"

#include "indiclient.h"

#include <QTimer>

#include <algorithm>
#include <memory>

namespace DriverProbe
{
// Feeds the client's signals into a DriverHealthWatch and hands its verdict to done. Three ways
// lead to finish: all drivers connected, the server unreachable or lost, or patience run out.
void probe(const QString &host, quint16 port, const QList<ListedDriver> &drivers, std::chrono::milliseconds patience, QObject *parent, const Done &done)
{
    using Clock = DriverHealthWatch::Clock;
    auto *client = new IndiClient(parent);
    auto watch = std::make_shared<DriverHealthWatch>();
    watch->setDrivers(drivers, Clock::now());
    auto over = std::make_shared<bool>(false);
    const auto finish = [client, watch, over, done]() {
        // Set before client->stop(), so that no signal or timer that comes later calls done again.
        // The flag is shared because each connection holds its own copy of finish.
        if (std::exchange(*over, true)) {
            return;
        }
        // Whatever has not shown itself by now is not there.
        watch->update(Clock::now() + DriverHealthWatch::missingTime + std::chrono::milliseconds(1));
        // Read before client->stop(): a disconnection reported during the stop would clear the
        // watch's devices.
        const QList<DriverHealth> health = watch->health();
        client->stop();
        client->deleteLater();
        done(health);
    };
    const auto allConnected = [watch, count = drivers.size()]() {
        const QList<DriverHealth> health = watch->health();
        // The size is compared first because std::all_of is true for an empty list, and health()
        // leaves out running drivers while there is no connection.
        return health.size() == count && std::all_of(health.cbegin(), health.cend(), [](const DriverHealth &driver) {
                   return driver.state == DriverHealth::State::RunningConnected;
               });
    };
    const auto looked = [allConnected, finish]() {
        if (allConnected()) {
            finish();
        }
    };
    // A server that cannot be reached, or goes, tells nothing of its drivers.
    QObject::connect(client, &IndiClient::unreachable, client, finish);
    QObject::connect(client, &IndiClient::connectedChanged, client, [watch, finish](bool connected) {
        watch->connectionChanged(connected, Clock::now());
        // The watch already knows of the loss, so finish leaves out the drivers that were running
        // instead of calling them stopped.
        if (!connected) {
            finish();
        }
    });
    QObject::connect(client, &IndiClient::deviceDefined, client, [watch, looked](const QString &device) {
        watch->deviceDefined(device, Clock::now());
        looked();
    });
    QObject::connect(client, &IndiClient::deviceDeleted, client, [watch](const QString &device) {
        watch->deviceDeleted(device, Clock::now());
    });
    QObject::connect(client, &IndiClient::deviceDriver, client, [watch, looked](const QString &device, const QString &executable) {
        watch->deviceDriver(device, executable);
        looked();
    });
    QObject::connect(client, &IndiClient::deviceConnectionChanged, client, [watch, looked](const QString &device, bool connected) {
        watch->deviceConnection(device, connected);
        looked();
    });
    // With client as its context, the timer does nothing once the client is deleted.
    QTimer::singleShot(patience, client, finish);
    // Started last, so that no signal is sent before its handler is connected.
    client->start(host, port);
}
}
