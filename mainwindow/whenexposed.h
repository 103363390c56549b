// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <functional>

class QWidget;

// Runs done once the shown window is on the screen (its first expose), so that work
// started then, a request say, never holds up its first paint; at the latest after
// latestMs, for a window that is shown but never exposed (minimised, say), and at
// once for one that is not shown.
void whenExposed(QWidget *window, const std::function<void()> &done, int latestMs = 1000);
