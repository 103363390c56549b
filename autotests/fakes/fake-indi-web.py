#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""Stands in for the INDI Web Manager in the end-to-end test.

Records how it was started into the file named by FAKE_INDI_WEB_RECORD, writes a line
on each output channel, and serves the web manager's JSON interface on 127.0.0.1 at
the port given by --port: one fixed profile, and an INDI server that the start and
stop commands switch on and off. It runs until it is killed.
"""

import argparse
import json
import os
import sys
import urllib.parse
from http.server import BaseHTTPRequestHandler, HTTPServer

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

active_profile = ""


class Handler(BaseHTTPRequestHandler):
    # Every request answered gets the standard access line on standard error, as
    # the real web manager's server writes it.

    def answer(self, status, document):
        body = json.dumps(document).encode()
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
        global active_profile
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        start = "/api/server/start/"
        if self.path.startswith(start):
            name = urllib.parse.unquote(self.path[len(start):])
            if not any(profile["name"] == name for profile in PROFILES):
                self.answer(404, {"message": "Profile %s not found" % name})
                return
            active_profile = name
            print("INDI server started for profile %s" % name, flush=True)
            self.answer(200, {"message": "INDI server started for profile %s" % name})
        elif self.path == "/api/server/stop":
            active_profile = ""
            print("INDI server stopped", flush=True)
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
            file.write("PATH=%s\n" % os.environ.get("PATH", ""))
            file.write("GSCDAT=%s\n" % os.environ.get("GSCDAT", "(unset)"))
        os.replace(record + ".part", record)

    parser = argparse.ArgumentParser()
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--xmldir")
    parser.add_argument("--conf")
    # No default: the test must never take the real web manager's port.
    parser.add_argument("--port", type=int, required=True)
    options = parser.parse_args()

    server = HTTPServer(("127.0.0.1", options.port), Handler)
    print("fake web manager listening on 127.0.0.1:%d" % options.port, flush=True)
    print("fake web manager drivers from %s" % options.xmldir, file=sys.stderr, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
