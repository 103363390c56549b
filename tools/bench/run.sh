#!/bin/sh
# Runs the benchmarks in a network of their own that has only loopback (when such a
# namespace can be had), under a private Xvfb and a private session bus.
# Usage: run.sh FOLDER [bench.py options]   (FOLDER: where ./dev bench built them)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
if [ "${BENCH_OWN_NETWORK:-}" != 1 ]; then
    if unshare --net true 2>/dev/null; then
        BENCH_OWN_NETWORK=1 exec unshare --net -- "$0" "$@"
    fi
    echo "bench: no network namespace of its own; running on the machine's loopback" >&2
fi
folder="$1"
shift
set -- python3 "$here/bench.py" --telvane "$folder/telvane/bin/telvane" --tools "$folder/tools" --output "$folder/results.txt" "$@"
if command -v dbus-run-session >/dev/null 2>&1; then
    set -- dbus-run-session -- "$@"
fi
exec "$repo/autotests/run-with-xvfb.sh" "$@"
