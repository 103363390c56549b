#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Starts a program under its own Xvfb, saves a PNG of the screen after a delay and
# ends everything it started again, by process group.
# Usage: [SCREENSHOT_SIZE=WxH] screenshot.sh PROGRAM SECONDS OUTPUT.png [demo]
# With "demo", the scratch home holds settings under which Telvane finds a stand-in
# web manager (the one of the tests, on a loopback port) and starts it, with its
# INDI server running the "Simulators" profile.
set -eu
repo="$(cd "$(dirname "$0")/.." && pwd)"
# First its own display: the script runs again under a private Xvfb.
if [ "${SCREENSHOT_UNDER_XVFB:-}" != 1 ]; then
    SCREENSHOT_UNDER_XVFB=1 XVFB_SCREEN="${SCREENSHOT_SIZE:-1024x768}x24" exec "$repo/autotests/run-with-xvfb.sh" "$0" "$@"
fi

program="$1" delay="$2" output="$3" mode="${4:-}"
home="$(mktemp -d)"

. "$repo/tools/demo-home.sh"
demo_port=""
if [ "$mode" = demo ]; then
    demo_home "$home"
fi

HOME="$home" XDG_CONFIG_HOME="$home/.config" setsid "$program" &
app=$!
if [ -n "$demo_port" ]; then
    demo_start_server
fi
sleep "$delay"
if command -v import >/dev/null 2>&1; then
    import -window root "$output"
else
    magick import -window root "$output"
fi
kill -- "-$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
rm -rf "$home"
