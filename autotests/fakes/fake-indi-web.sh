#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Stands in for the web manager: records how it was started into the file named by
# FAKE_INDI_WEB_RECORD (with FAKE_INDI_WEB_PIPE_SIZE set, also the size of its
# output pipe), writes on both channels, then exits with FAKE_INDI_WEB_EXIT
# or, when that is "wait", waits until it is killed; when it is "stubborn", it and a
# child it starts (whose process id it prints) ignore SIGTERM and wait to be killed;
# when it is "trickle", it writes "line 1" to "line 8" 50 ms apart and exits at once;
# when it is "farewell", it waits, and on SIGTERM writes what uvicorn writes as it
# shuts down (the lines of the 1.1.0 sample) and exits.
# The record appears whole, so a test that sees it can read it at once.
if [ -n "${FAKE_INDI_WEB_RECORD:-}" ]; then
    {
        for argument in "$@"; do
            printf 'arg=%s\n' "$argument"
        done
        printf 'pwd=%s\n' "$(pwd)"
        printf 'PATH=%s\n' "$PATH"
        printf 'GSCDAT=%s\n' "${GSCDAT-(unset)}"
        if [ -n "${FAKE_INDI_WEB_PIPE_SIZE:-}" ]; then
            # Standard error shares the output pipe with standard output.
            printf 'outputPipeSize=%s\n' "$(python3 -c 'import fcntl; print(fcntl.fcntl(2, fcntl.F_GETPIPE_SZ))')"
        fi
    } >"$FAKE_INDI_WEB_RECORD.part"
    mv "$FAKE_INDI_WEB_RECORD.part" "$FAKE_INDI_WEB_RECORD"
fi
if [ "${FAKE_INDI_WEB_EXIT:-0}" = farewell ]; then
    # Before its first words, so that a stop right after them finds it listening.
    child=""
    farewell() {
        [ -n "$child" ] && kill "$child" 2>/dev/null
        printf 'INFO:     Shutting down\nINFO:     Waiting for application shutdown.\nINFO:     Application shutdown complete.\nINFO:     Finished server process [%s]\n' "$$"
        exit 0
    }
    trap farewell TERM
fi
echo "fake web manager ready"
echo "fake web manager warning" >&2
case "${FAKE_INDI_WEB_EXIT:-0}" in
wait) exec sleep 60 ;;
stubborn)
    trap '' TERM
    sleep 60 &
    # Told once it is sleep, so that whoever lists it sees its name.
    tries=0
    while [ -r "/proc/$!/comm" ] && [ "$(cat "/proc/$!/comm")" != sleep ] && [ $tries -lt 500 ]; do
        sleep 0.01
        tries=$((tries + 1))
    done
    echo "fake web manager child $!"
    exec sleep 60
    ;;
trickle)
    for line in 1 2 3 4 5 6 7 8; do
        sleep 0.05
        echo "line $line"
    done
    ;;
farewell)
    sleep 60 &
    child=$!
    wait "$child"
    ;;
*) exit "${FAKE_INDI_WEB_EXIT:-0}" ;;
esac
