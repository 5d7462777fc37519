#!/usr/bin/env bash
# lumifa.exe with the real WebView2Loader.dll on a system without the WebView2 runtime (wine has
# none), without the loader and with a damaged one: each time it shows the Chinese dialog (seen on a virtual X display, answered with Enter), logs
# what the user was told, ends with status 1 and leaves nothing running.
# Usage: missing_runtime.sh <build-windows folder> <wine64>
set -euo pipefail
build=$(cd "$1" && pwd) wine=$2
wineserver="$(dirname "$wine")/wineserver"
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
display_pid=""
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  [ -z "$display_pid" ] || kill "$display_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "missing-runtime test: FAILED: $*" >&2; [ ! -f "$work/out" ] || sed 's/^/  | /' "$work/out" >&2; exit 1; }

# A virtual display of its own, the first free number from 90 on.
for number in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
done
Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
display_pid=$!
export DISPLAY=":$number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$wine" wineboot -i >/dev/null 2>&1 || true

# One start: the dialog shows and is answered, the status is 1, the log says what the user was
# told and why, and no wine process is left.
start() {
  local program=$1 why=$2
  "$wine" "$program" >"$work/out" 2>&1 &
  local app=$! window="" status=0
  for _ in $(seq 300); do
    window=$(xdotool search --name "^$title\$" 2>/dev/null | head -1) && [ -n "$window" ] && break
    kill -0 "$app" 2>/dev/null || fail "$program ended before its dialog showed"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window titled \"$title\" within 30 s"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key --window "$window" Return 2>/dev/null
  timeout 30 tail --pid="$app" -f /dev/null || fail "$program did not end after the dialog was answered"
  wait "$app" || status=$?
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
  grep -q "$why.*; the user is told: 需要 Microsoft Edge WebView2 运行时" "$work/out" || fail "the log does not say what the user was told and why"
  grep -q "error while building Lumifa application: $why" "$work/out" || fail "no error on the console"
  timeout 30 "$wineserver" -w || fail "wine processes still run 30 s after $program ended"
}
title="Lumifa：缺少 WebView2 运行时"

# The real loader, which finds no runtime; no loader beside the program; a damaged loader.
start "$build/lumifa.exe" "no WebView2 runtime is installed"
mkdir -p "$work/alone" "$work/damaged"
cp "$build/lumifa.exe" "$work/alone/"
start "$work/alone/lumifa.exe" "cannot load .*WebView2Loader.dll"
cp "$build/lumifa.exe" "$work/damaged/"
head -c 4096 /dev/urandom >"$work/damaged/WebView2Loader.dll"
start "$work/damaged/lumifa.exe" "cannot load .*WebView2Loader.dll"
echo "missing-runtime test: passed (no runtime, no loader, a damaged loader: dialog \"$title\" shown, status 1, nothing left running)"
