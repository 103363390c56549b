#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""The tests' stand-in web manager (autotests/fakes/fake-indi-web.py) with what the
benchmarks need on top, each switched on by an environment variable:

  BENCH_SERVER_RUNNING=PROFILE  the INDI server runs with PROFILE from the start
  BENCH_REQUEST_LOG=FILE        the wall-clock time and path of every request, one a line
  BENCH_BURST=N                 N lines of 100 bytes on standard output, as fast as the
  BENCH_BURST_AFTER=SECONDS     reader takes them, SECONDS after the start (default 3);
  BENCH_BURST_START=FILE        the wall-clock time of the first byte goes into FILE
  BENCH_PREFILL=N               N lines on standard output at the start, then
  BENCH_TRICKLE=RATE            RATE lines a second (BENCH_TRICKLE_LOG=FILE: the
                                wall-clock time of each, one a line)
  BENCH_INDI_PORT=PORT          with BENCH_SERVER_RUNNING: /api/profiles gives the profile
  BENCH_INDI_FOLDER=FOLDER      PORT, and a real indiserver runs on it with the listed
                                drivers; its FIFO, output (indiserver.log) and process id
                                (indiserver.pid) are in FOLDER (without FOLDER, none runs)

The INDI server is started as the web manager 1.1.0 starts it (indiserver -p PORT -m
1000 -v -f FIFO -u /tmp/indiserver-PORT, then `start BINARY -n "LABEL"` into the FIFO
for each listed driver whose program is installed), in a session of its own, and it
is killed when the stand-in ends, however it ends. indiserver listens on every interface: the
bench asks for it only in a network of its own that has nothing but loopback.

Like the tests' fake (and the real web manager 1.1.0), it answers over HTTP/1.1 with
keep-alive, writes uvicorn's access line for every request, and takes --profiles N
--drivers M to grow its answers.

Lines of the burst hold no blanks, so trimming can only take their line ends; the
last one is burst_line(N - 1). Standard output and standard error share one pipe
under Telvane: a chunk of the burst and an access line are written one at a time, as
a web manager writes its lines whole, never one inside the other.
"""

import importlib.util
import os
import shutil
import subprocess
import sys
import threading
import time

here = os.path.dirname(os.path.realpath(__file__))
loader_spec = importlib.util.spec_from_file_location("fake_indi_web", os.path.join(here, "..", "..", "autotests", "fakes", "fake-indi-web.py"))
fake = importlib.util.module_from_spec(loader_spec)
loader_spec.loader.exec_module(fake)

FILL = b"-burst-line-of-the-benchmark-stand-in-web-manager-that-the-log-must-keep-whole-and-in-order".ljust(92, b"-")


def burst_line(index):
    return b"%07d%s\n" % (index, FILL)


# Held while a chunk of the burst or an access line is written: a pipe keeps only
# short writes whole.
output_lock = threading.Lock()


def write_burst(count, start_file):
    out = sys.stdout.buffer
    sys.stdout.flush()
    chunk = []
    with open(start_file or os.devnull, "w") as file:
        file.write("%.6f\n" % time.time())
    for index in range(count):
        chunk.append(burst_line(index))
        if len(chunk) == 10000:
            with output_lock:
                out.write(b"".join(chunk))
                out.flush()
            chunk = []
    with output_lock:
        out.write(b"".join(chunk))
        out.flush()


def write_trickle(prefill, rate, log_file):
    out = sys.stdout.buffer
    with output_lock:
        for start in range(0, prefill, 10000):
            out.write(b"".join(burst_line(index) for index in range(start, min(prefill, start + 10000))))
        out.flush()
    if not rate:
        return
    log = open(log_file or os.devnull, "a", buffering=1)
    index, due = prefill, time.monotonic()
    while True:
        due += 1.0 / rate
        time.sleep(max(0.0, due - time.monotonic()))
        with output_lock:
            out.write(burst_line(index))
            out.flush()
        log.write("%.6f\n" % time.time())
        index += 1


# Kept, and never waited for: while the stand-in lives, the bench may end the server
# by the process id it wrote, which no other process can have taken meanwhile.
indi_server = None


def start_indi_server(profile, port, folder):
    global indi_server
    for entry in fake.PROFILES:
        if entry["name"] == profile:
            entry["port"] = port
    if not folder:
        return
    drivers = [driver for driver in fake.DRIVERS if shutil.which(driver["binary"])]
    fifo = os.path.join(folder, "indiserver.fifo")
    if os.path.exists(fifo):
        os.remove(fifo)
    os.mkfifo(fifo)
    argv = ["indiserver", "-p", str(port), "-m", "1000", "-v", "-f", fifo, "-u", "/tmp/indiserver-%d" % port]
    if shutil.which("setpriv"):
        # SIGKILL when the stand-in ends, even by SIGKILL. (No preexec_fn: the burst's
        # threads may run already.)
        argv = ["setpriv", "--pdeathsig", "KILL", "--"] + argv
    with open(os.path.join(folder, "indiserver.log"), "ab") as output:
        indi_server = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT, start_new_session=True)
    with open(os.path.join(folder, "indiserver.pid.part"), "w") as file:
        file.write("%d\n" % indi_server.pid)
    os.replace(os.path.join(folder, "indiserver.pid.part"), os.path.join(folder, "indiserver.pid"))

    def start_drivers():
        # The FIFO takes a writer once indiserver has opened it.
        deadline = time.monotonic() + 10
        while True:
            try:
                descriptor = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError:
                if time.monotonic() > deadline:
                    return
                time.sleep(0.01)
        for driver in drivers:
            os.write(descriptor, ('start %s -n "%s"\n' % (driver["binary"], driver["label"])).encode())
        os.close(descriptor)

    threading.Thread(target=start_drivers, daemon=True).start()


def main():
    profile = os.environ.get("BENCH_SERVER_RUNNING")
    if profile:
        fake.active_profile = profile
        indi_port = os.environ.get("BENCH_INDI_PORT")
        if indi_port:
            grow = fake.grow

            # The drivers of the grown list, as /api/server/drivers names them.
            def grow_and_start(profiles, drivers):
                grow(profiles, drivers)
                start_indi_server(profile, int(indi_port), os.environ.get("BENCH_INDI_FOLDER"))

            fake.grow = grow_and_start
    write_access_line = fake.Handler.write_access_line

    def locked_write_access_line(handler, line):
        with output_lock:
            write_access_line(handler, line)

    fake.Handler.write_access_line = locked_write_access_line
    request_log = os.environ.get("BENCH_REQUEST_LOG")
    if request_log:
        log = open(request_log, "a", buffering=1)
        answer_get = fake.Handler.do_GET

        def do_GET(handler):
            log.write("%.6f %s\n" % (time.time(), handler.path))
            answer_get(handler)

        fake.Handler.do_GET = do_GET
    count = int(os.environ.get("BENCH_BURST") or 0)
    if count:
        after = float(os.environ.get("BENCH_BURST_AFTER") or 3)
        start_file = os.environ.get("BENCH_BURST_START")
        threading.Timer(after, write_burst, (count, start_file)).start()
    prefill = int(os.environ.get("BENCH_PREFILL") or 0)
    rate = float(os.environ.get("BENCH_TRICKLE") or 0)
    if prefill or rate:
        threading.Thread(target=write_trickle, args=(prefill, rate, os.environ.get("BENCH_TRICKLE_LOG")), daemon=True).start()
    fake.main()


if __name__ == "__main__":
    main()
