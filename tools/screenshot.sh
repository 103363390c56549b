#!/bin/sh
# Starts a program under its own Xvfb, saves a PNG of the screen after a delay and
# ends both again. Usage: screenshot.sh PROGRAM SECONDS OUTPUT.png
set -eu
program="$1" delay="$2" output="$3"
home="$(mktemp -d)"
fdfile="$home/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
xvfb=$!
i=0
while [ ! -s "$fdfile" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
display=":$(cat "$fdfile")"
HOME="$home" XDG_CONFIG_HOME="$home/.config" DISPLAY="$display" QT_QPA_PLATFORM=xcb "$program" &
app=$!
sleep "$delay"
if command -v import >/dev/null 2>&1; then
    DISPLAY="$display" import -window root "$output"
else
    DISPLAY="$display" magick import -window root "$output"
fi
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
rm -rf "$home"
