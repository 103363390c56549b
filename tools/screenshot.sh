#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Starts a program under its own Xvfb, saves a PNG of the screen after a delay and
# ends everything it started again, by process group.
# Usage: screenshot.sh PROGRAM SECONDS OUTPUT.png [demo]
# With "demo", the scratch home holds settings under which Telvane finds a stand-in
# web manager (the one of the tests, on a loopback port) and starts it, with its
# INDI server running the "Simulators" profile.
set -eu
repo="$(cd "$(dirname "$0")/.." && pwd)"
# First its own display: the script runs again under a private Xvfb.
if [ "${SCREENSHOT_UNDER_XVFB:-}" != 1 ]; then
    SCREENSHOT_UNDER_XVFB=1 XVFB_SCREEN=1024x768x24 exec "$repo/autotests/run-with-xvfb.sh" "$0" "$@"
fi

program="$1" delay="$2" output="$3" mode="${4:-}"
home="$(mktemp -d)"

port=""
if [ "$mode" = demo ]; then
    port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    mkdir -p "$home/venv/bin" "$home/.config"
    cp "$repo/autotests/fakes/fake-indi-web.py" "$home/venv/bin/indi-web"
    chmod +x "$home/venv/bin/indi-web"
    cat >"$home/.config/Telvanerc" <<CONFIG
[PythonAndGSCOptions]
INDIWebVENVPath=$home/venv
INDIWebVENVPathDefault=false
SystemPython=$(command -v python3)
SystemPythonDefault=false

[NetworkConfiguration]
ManagerHostNameOrIP=127.0.0.1

[ManagerConfiguration]
AutoLaunchManager=true
ManagerPortNumber=$port
ManagerPortNumberDefault=false
CONFIG
fi

HOME="$home" XDG_CONFIG_HOME="$home/.config" setsid "$program" &
app=$!
if [ -n "$port" ]; then
    # Once the web manager answers, start its INDI server as a user would.
    python3 - "$port" <<'PY'
import sys, time, urllib.request
base = "http://127.0.0.1:%s" % sys.argv[1]
for _ in range(100):
    try:
        urllib.request.urlopen(base + "/api/server/status", timeout=1)
        break
    except OSError:
        time.sleep(0.1)
urllib.request.urlopen(urllib.request.Request(base + "/api/server/start/Simulators", method="POST"), timeout=2)
PY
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
