#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""Stands in for a web manager whose descendant escapes, as a daemon does.

Writes the first lines that the web manager 1.1.0 writes, then starts a child that
forks again and ends; the grandchild calls setsid and re-executes itself as
`sleep 600` without the TELVANE_SUPERVISOR marker in its environment, with its
standard channels on /dev/null. The grandchild's process id goes to the file named by
FAKE_ESCAPEE_PID_FILE before it re-executes. Then the fake runs until it is killed.
"""

import os
import time

print("INFO:     Started server process [%d]" % os.getpid(), flush=True)
print("INFO:     Waiting for application startup.", flush=True)
child = os.fork()
if child == 0:
    if os.fork() == 0:
        os.setsid()
        pid_file = os.environ["FAKE_ESCAPEE_PID_FILE"]
        with open(pid_file + ".part", "w", encoding="utf-8") as file:
            file.write("%d\n" % os.getpid())
        os.rename(pid_file + ".part", pid_file)
        null = os.open(os.devnull, os.O_RDWR)
        for channel in (0, 1, 2):
            os.dup2(null, channel)
        environment = {key: value for key, value in os.environ.items() if key != "TELVANE_SUPERVISOR"}
        os.execvpe("sleep", ["sleep", "600"], environment)
    os._exit(0)
os.waitpid(child, 0)
print("INFO:     Application startup complete.", flush=True)
while True:
    time.sleep(60)
