// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>

// What the program asks of the INDI Web Manager, and how often. The stand-ins of the
// tests (autotests/fakewebmanager.cpp, autotests/fakes/fake-indi-web.py) answer these.
namespace WebManagerClient
{
// Whether the INDI server runs, and with which profile.
inline constexpr char serverStatusPath[] = "/api/server/status";
// The profiles with their ports.
inline constexpr char profilesPath[] = "/api/profiles";
// The drivers of the running server.
inline constexpr char runningDriversPath[] = "/api/server/drivers";
// Followed by the profile's name: starts the server with it (POST).
inline constexpr char startPathPrefix[] = "/api/server/start/";
// Stops the server (POST).
inline constexpr char stopPath[] = "/api/server/stop";
// Followed by a driver's label: restarts that driver of the running server (POST).
inline constexpr char restartDriverPathPrefix[] = "/api/drivers/restart/";

// The status is asked for once per tick.
inline constexpr std::chrono::milliseconds pollInterval{1000};

// How long a request to the web manager may take in all, and how long one status
// refresh may wait for all its answers together. A variable so that the tests can
// wait less.
extern std::chrono::milliseconds requestTimeout;
}
