#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs one program in a real window system: a private Xvfb that ends with it.
# Usage: [XVFB_SCREEN=WxHxD] run-with-xvfb.sh PROGRAM [ARGUMENTS...]
set -u
workdir="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
xvfb=$!
i=0
while [ ! -s "$workdir/display" ] && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
done
if [ ! -s "$workdir/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$workdir/xvfb.log" >&2
    kill "$xvfb" 2>/dev/null
    rm -rf "$workdir"
    exit 1
fi
DISPLAY=":$(cat "$workdir/display")" QT_QPA_PLATFORM=xcb "$@"
result=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$workdir"
exit $result
