#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs the benchmarks in namespaces of their own when they can be had: a network
# that has only loopback, and a /tmp of their own, so that their Xvfb's display and
# socket clash with no other; then under a private Xvfb and a private session bus.
# Usage: run.sh FOLDER [bench.py options]   (FOLDER: where ./dev bench built them)
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
# Mounts made in the new namespace must never reach the machine's: private mounts,
# or, in a chroot (where "/" is no mount point to make private), the ones it has
# when none of them is shared.
propagation() {
    if unshare --net --mount true 2>/dev/null; then
        echo private
    elif ! grep -q ' shared:' /proc/self/mountinfo && unshare --net --mount --propagation unchanged true 2>/dev/null; then
        echo unchanged
    else
        return 1
    fi
}
if [ "${BENCH_OWN_NAMESPACES:-}" != 1 ]; then
    if mode="$(propagation)"; then
        BENCH_OWN_NAMESPACES=1 exec unshare --net --mount --propagation "$mode" -- "$0" "$@"
    fi
    echo "bench: no namespaces of its own; running on the machine's loopback and /tmp" >&2
else
    # A checkout or build folder under /tmp stays reachable: held open across the
    # mount, then bound back to where it was.
    built="$(cd "$1" && pwd)"
    exec 8<"$repo" 9<"$built"
    mount -t tmpfs -o mode=1777 bench-tmp /tmp
    for kept in "8 $repo" "9 $built"; do
        fd="${kept%% *}" path="${kept#* }"
        case "$path" in
        /tmp/*)
            if [ ! -d "$path" ]; then
                mkdir -p "$path"
                mount --no-canonicalize --bind "/proc/$$/fd/$fd" "$path"
            fi
            ;;
        esac
    done
    exec 8<&- 9<&-
fi
folder="$1"
shift
# The scratch homes, log files and burst output are on disk, as a user's would be
# (each burst's files go once it is counted).
rm -rf "$folder/work"
mkdir -p "$folder/work"
set -- python3 "$here/bench.py" --telvane "$folder/telvane/bin/telvane" --tools "$folder/tools" \
    --work "$folder/work" --output "$folder/results.txt" "$@"
if command -v dbus-run-session >/dev/null 2>&1; then
    set -- dbus-run-session -- "$@"
fi
exec "$repo/autotests/run-with-xvfb.sh" "$@"
