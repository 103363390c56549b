// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <functional>

class MainWindow;

// Opens the preferences dialog over the window; applied follows each OK and Apply,
// once the edited values are stored.
void openPreferencesDialog(MainWindow *window, const std::function<void()> &applied);
