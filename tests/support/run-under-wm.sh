#!/usr/bin/env bash
# Runs a test program on an X server of its own with a window manager, as a site's desktop runs
# the program: some faults of drawing show there and not on the offscreen platform.
# Exits 77 (skipped) where Xvfb or openbox is missing.
set -u
if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
  echo "Xvfb or openbox is not installed: skipped"
  exit 77
fi
work="$(mktemp -d)"
server="" manager=""
cleanup() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
waitfor() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  echo "$3 did not start"
  cat "$work"/*.log 2>/dev/null
  exit 1
}
waitfor "$work/display" "$server" Xvfb
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable --startup "sh -c 'echo up > $work/ready'" 2>"$work/openbox.log" &
manager=$!
waitfor "$work/ready" "$manager" openbox

QT_QPA_PLATFORM=xcb "$@"
