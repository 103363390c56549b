// SPDX-FileCopyrightText: 2026 The Telvane developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// SIGTERM (logout, kill, systemd stopping the service), SIGINT and SIGHUP end the
// program the way the tray's Quit does, without the close question and with exit
// code 0: the own web manager is stopped on the way out.
void quitOnSignals();
