// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QStringList>

// A second start hands over to the running program through its name on the session
// bus, the name KDBusService claims, and with the calls KDBusService makes. Unlike
// KDBusService, which waits five minutes for an answer, it waits a few seconds, and it
// tells the user when the name's holder does not answer or is another program.
namespace SecondStart
{
// How long the running program gets to answer.
constexpr int answerTimeout = 5000;

// Whether some program holds the name on the session bus: then this start is a
// second one. Without a session bus, false.
bool nameTaken();

// Asks the holder of the name to come to the front (with arguments: to take them)
// and ends the event loop, once it runs, with the exit code for this start: the
// holder's answer, or 1 after a message box.
void handOver(const QStringList &arguments);

// Keeps the X11 start-up id that the launcher gave, which the application object takes
// out of the environment, for handOver(). Called before the application object is made.
void keepStartupId();
}
