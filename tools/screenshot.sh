#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Starts a program under its own Xvfb, saves a PNG of the screen after a delay and
# ends everything it started again, by process group: SIGTERM, and SIGKILL for what
# still runs 10 s later. Every step has a time limit, so the script always ends.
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

# The program's own process group (setsid in a shell without job control execs in
# place), so that its children go with it.
HOME="$home" XDG_CONFIG_HOME="$home/.config" setsid "$program" &
app=$!

# Zombies count as ended: the shell collects them only in wait.
running() {
    case "$(ps -o stat= -p "$1" 2>/dev/null)" in
    "" | Z*) return 1 ;;
    *) return 0 ;;
    esac
}

if [ -n "$demo_port" ]; then
    timeout 30 sh -c '. "$1/tools/demo-home.sh"; demo_port="$2"; demo_start_server' sh "$repo" "$demo_port" || true
fi
sleep "$delay"
if command -v import >/dev/null 2>&1; then
    timeout 30 import -window root "$output" || true
else
    timeout 30 magick import -window root "$output" || true
fi

# The kill program, not the shell's: dash's cannot signal a process group.
env kill -TERM -- "-$app" 2>/dev/null || true
i=0
while running "$app" && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
done
if running "$app"; then
    echo "screenshot.sh: $program did not end within 10 s of SIGTERM; killed" >&2
fi
# Also what the program left behind in its group.
env kill -KILL -- "-$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
rm -rf "$home"
[ -s "$output" ]
