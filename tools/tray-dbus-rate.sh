#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Counts the D-Bus signals that a running Telvane sends while nothing changes: the
# program polls a stand-in web manager whose INDI server runs, on a private session
# bus with a stand-in StatusNotifierWatcher, under a private Xvfb.
# Usage: tray-dbus-rate.sh PROGRAM WATCHER SECONDS [TOOLTIP.png]
#   PROGRAM  the telvane executable; WATCHER  the tests' standinwatcher
#   TOOLTIP  where the watcher draws what the tray item shows
set -eu
repo="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${TRAY_RATE_STAGE:-}" = "" ]; then
    TRAY_RATE_STAGE=xvfb XVFB_SCREEN=1024x768x24 exec "$repo/autotests/run-with-xvfb.sh" "$0" "$@"
fi
if [ "$TRAY_RATE_STAGE" = xvfb ]; then
    TRAY_RATE_STAGE=bus exec "$repo/autotests/run-with-dbus.sh" "$0" "$@"
fi

program="$1" watcher="$2" seconds="$3" tooltip="${4:-}"
home="$(mktemp -d)"
. "$repo/tools/demo-home.sh"
demo_home "$home"

if [ -n "$tooltip" ]; then
    "$watcher" --render "$tooltip" >"$home/watcher.log" &
else
    "$watcher" >"$home/watcher.log" &
fi
watcher_pid=$!
i=0
while ! grep -q '^ready$' "$home/watcher.log" && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
done

HOME="$home" XDG_CONFIG_HOME="$home/.config" setsid "$program" >"$home/telvane.log" 2>&1 &
app=$!
demo_start_server
# Let the program see the running server and settle.
sleep 5
dbus-monitor --session "type='signal'" >"$home/monitor.log" 2>&1 &
monitor=$!
sleep 1
start=$(wc -l <"$home/monitor.log")
sleep "$seconds"
kill "$monitor" 2>/dev/null || true
wait "$monitor" 2>/dev/null || true
sent="$(tail -n +"$((start + 1))" "$home/monitor.log" | grep '^signal ' | grep -v 'sender=org.freedesktop.DBus ' || true)"
count="$(printf '%s' "$sent" | grep -c '^signal ' || true)"
echo "watcher read:"
sed 's/^/  /' "$home/watcher.log"
echo "signals sent in $seconds s while nothing changed: $count ($(python3 -c "print(round($count / $seconds, 3))") a second)"
if [ "$count" != 0 ]; then
    printf '%s\n' "$sent" | sed 's/ serial=[0-9]*//; s/time=[0-9.]* //' | sort | uniq -c | sort -rn | head -5
fi
kill -- "-$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
kill "$watcher_pid" 2>/dev/null || true
wait "$watcher_pid" 2>/dev/null || true
rm -rf "$home"
