# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the tools that show Telvane at work. A scratch home whose settings make
# Telvane start the tests' stand-in web manager on a free loopback port.
#   demo_home HOME      writes the settings; sets demo_port
#   demo_start_server   once the web manager answers, starts its INDI server with
#                       the "Simulators" profile, as a user would
demo_home() {
    demo_port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    mkdir -p "$1/venv/bin" "$1/.config"
    cp "$repo/autotests/fakes/fake-indi-web.py" "$1/venv/bin/indi-web"
    chmod +x "$1/venv/bin/indi-web"
    cat >"$1/.config/Telvanerc" <<CONFIG
[PythonAndGSCOptions]
INDIWebVENVPath=$1/venv
INDIWebVENVPathDefault=false
SystemPython=$(command -v python3)
SystemPythonDefault=false

[NetworkConfiguration]
ManagerHostNameOrIP=127.0.0.1

[ManagerConfiguration]
AutoLaunchManager=true
ManagerPortNumber=$demo_port
ManagerPortNumberDefault=false
CONFIG
}

demo_start_server() {
    python3 - "$demo_port" <<'PY'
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
}
