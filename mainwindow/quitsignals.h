// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// SIGTERM (logout, kill, systemd stopping the service), SIGINT and SIGHUP end the
// program the way the tray's Quit does, without the close question and with exit
// code 0: the own web manager is stopped on the way out.
namespace QuitSignals
{
// First thing in main(), before the application object: from here on the three
// signals are caught, and one that comes before the application exists is kept
// until it does. Once it exists, a signal ends the event loop that runs, every
// event loop that would wait for events after it (a start-up box, a request's
// wait, a dialog), and the main event loop, which may have not begun yet; the loops
// that run on the way out, after aboutToQuit, are left to finish.
void catchSignals();

// Whether one of the signals came: a start-up step that would ask, wait or start
// something checks it first.
bool quitRequested();
}
