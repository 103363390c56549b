#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs one program on a private session bus that ends with it, never on the
# machine's own.
# Usage: run-with-dbus.sh PROGRAM [ARGUMENTS...]
set -u
unset DBUS_SESSION_BUS_ADDRESS
TELVANE_PRIVATE_SESSION_BUS=1 exec dbus-run-session -- "$@"
