#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""Stands in for the INDI Web Manager in the end-to-end and process tests.

Records how it was started (and its process id) into the file named by
FAKE_INDI_WEB_RECORD, writes a line on each output channel, and serves the web
manager's JSON interface on 127.0.0.1 at the port given by --port: one fixed profile,
and an INDI server that the start and stop commands switch on and off. It runs until
it is killed. It speaks as the web manager 1.1.0 (uvicorn) does: HTTP/1.1 with
keep-alive, and an access line of uvicorn's form on standard output for every request.
--profiles N and --drivers M grow the answers (one of each by default).

With FAKE_INDI_SERVER naming a program, the INDI server is that program, started with
the argument 600 in a session of its own as the real web manager starts indiserver
(so it outlives a web manager that dies), and its process id is appended to the file
named by FAKE_INDI_SERVER_PID_FILE. FAKE_INDI_WEB_AUTOSTART names a profile that is
started at once.

The paths it answers are those the program asks for, named in
core/webmanagerapi.h: keep the two in step.
"""

import argparse
import json
import os
import subprocess
import sys
import urllib.parse
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PROFILES = [{"id": 1, "name": "Simulators", "port": 7624, "autostart": 0, "autoconnect": 0}]
DRIVERS = [
    {
        "name": "Telescope Simulator",
        "label": "Telescope Simulator",
        "skel": None,
        "version": "1.0",
        "binary": "indi_simulator_telescope",
        "family": "Telescopes",
        "custom": False,
    }
]


def grow(profiles, drivers):
    """Makes the answers hold that many profiles and drivers, the first ones as above."""
    for number in range(len(PROFILES) + 1, profiles + 1):
        PROFILES.append({"id": number, "name": "Profile %d" % number, "port": 7624 + number, "autostart": 0, "autoconnect": 0})
    for number in range(len(DRIVERS) + 1, drivers + 1):
        DRIVERS.append(dict(DRIVERS[0], name="Driver %d" % number, label="Driver %d" % number, binary="indi_driver_%d" % number))

active_profile = ""
server_process = None


def start_server(name):
    global active_profile, server_process
    active_profile = name
    program = os.environ.get("FAKE_INDI_SERVER")
    if program and server_process is None:
        server_process = subprocess.Popen([program, "600"], start_new_session=True)
        with open(os.environ["FAKE_INDI_SERVER_PID_FILE"], "a", encoding="utf-8") as file:
            file.write("%d\n" % server_process.pid)
    print("INDI server started for profile %s" % name, flush=True)


def stop_server():
    global active_profile, server_process
    active_profile = ""
    if server_process is not None:
        server_process.terminate()
        server_process.wait()
        server_process = None
    print("INDI server stopped", flush=True)


class Handler(BaseHTTPRequestHandler):
    # uvicorn keeps the connection open for the client's next request.
    protocol_version = "HTTP/1.1"

    def log_request(self, code="-", size="-"):
        # uvicorn's access line, as the real web manager writes it on standard output:
        # INFO:     127.0.0.1:39368 - "GET /api/server/status HTTP/1.1" 200 OK
        status = HTTPStatus(code)
        self.write_access_line('INFO:     %s:%d - "%s" %d %s\n' % (self.client_address[0], self.client_address[1], self.requestline, status.value, status.phrase))

    def write_access_line(self, line):
        sys.stdout.write(line)
        sys.stdout.flush()

    def log_message(self, format, *arguments):
        pass

    def answer(self, status, document):
        body = json.dumps(document, separators=(",", ":")).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/api/server/status":
            running = "True" if active_profile else "False"
            self.answer(200, [{"status": running, "active_profile": active_profile}])
        elif self.path == "/api/profiles":
            self.answer(200, PROFILES)
        elif self.path == "/api/server/drivers":
            self.answer(200, DRIVERS if active_profile else [])
        else:
            self.answer(404, {"message": "Not found"})

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        start = "/api/server/start/"
        if self.path.startswith(start):
            name = urllib.parse.unquote(self.path[len(start):])
            if not any(profile["name"] == name for profile in PROFILES):
                self.answer(404, {"message": "Profile %s not found" % name})
                return
            start_server(name)
            self.answer(200, {"message": "INDI server started for profile %s" % name})
        elif self.path == "/api/server/stop":
            stop_server()
            self.answer(200, {"message": "INDI server stopped"})
        else:
            self.answer(404, {"message": "Not found"})


def main():
    record = os.environ.get("FAKE_INDI_WEB_RECORD")
    if record:
        with open(record + ".part", "w", encoding="utf-8") as file:
            for argument in sys.argv[1:]:
                file.write("arg=%s\n" % argument)
            file.write("pwd=%s\n" % os.getcwd())
            file.write("pid=%d\n" % os.getpid())
            file.write("PATH=%s\n" % os.environ.get("PATH", ""))
            file.write("GSCDAT=%s\n" % os.environ.get("GSCDAT", "(unset)"))
        os.replace(record + ".part", record)

    parser = argparse.ArgumentParser()
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--xmldir")
    parser.add_argument("--conf")
    # No default: the test must never take the real web manager's port.
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--profiles", type=int, default=1)
    parser.add_argument("--drivers", type=int, default=1)
    options = parser.parse_args()
    grow(options.profiles, options.drivers)

    # A thread for each connection: a client's kept-alive connection must not hold up
    # another's.
    server = ThreadingHTTPServer(("127.0.0.1", options.port), Handler)
    server.daemon_threads = True
    if os.environ.get("FAKE_INDI_WEB_AUTOSTART"):
        start_server(os.environ["FAKE_INDI_WEB_AUTOSTART"])
    print("fake web manager listening on 127.0.0.1:%d" % options.port, flush=True)
    print("fake web manager drivers from %s" % options.xmldir, file=sys.stderr, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
