// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>

namespace WebManagerClient
{
// How long a request to the web manager waits for its answer. A variable so that
// the tests can wait less.
extern std::chrono::milliseconds requestTimeout;
}
