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


def main():
    profile = os.environ.get("BENCH_SERVER_RUNNING")
    if profile:
        fake.active_profile = profile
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
