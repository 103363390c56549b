// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "driverhealth.h"

#include <QObject>

#include <chrono>
#include <functional>

// One look at the INDI server's devices, for a script: connects, listens for at most
// patience (less once every listed driver's devices are connected), and tells each
// listed driver's health. A driver with no device by then counts as stopped; one that
// the server cannot be reached for is left out.
namespace DriverProbe
{
using Done = std::function<void(const QList<DriverHealth> &)>;
void probe(const QString &host, quint16 port, const QList<ListedDriver> &drivers, std::chrono::milliseconds patience, QObject *parent, const Done &done);
}
