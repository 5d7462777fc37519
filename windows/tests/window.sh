#!/usr/bin/env bash
# The window under wine on a virtual X display with a window manager, driven by real X input
# (xdotool) and checked on both sides: the program's own output and the X properties. The web
# view is replaced by a plain window (the test switch LUMIFA_TEST_PLAIN_VIEW=1), and the commands
# the page would send come through the standard input, answered on the standard output (as does
# the engine's report of the page's full-screen element).
# Usage: window.sh <build-windows folder> <wine64>
set -euo pipefail
build=$(cd "$1" && pwd) wine=$2
wineserver="$(dirname "$wine")/wineserver"
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
pids=()
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "window test: FAILED: $*" >&2; [ ! -f "$work/out" ] || sed 's/^/  | /' "$work/out" | tail -20 >&2; exit 1; }
pass() { echo "window test: ok: $*"; }

for number in $(seq 141 190); do
  [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
done
Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
"$wine" wineboot -i >/dev/null 2>&1 || true

mkfifo "$work/in"
LUMIFA_TEST_PLAIN_VIEW=1 "$wine" "$build/lumifa.exe" <"$work/in" >"$work/out" 2>&1 &
app=$!
sleep 1000000 >"$work/in" &
pids+=($!)

# Sends one request and prints its reply.
request() {
  local before
  before=$(grep -c '^reply ' "$work/out" || true)
  echo "$1" >"$work/in"
  for _ in $(seq 300); do
    [ "$(grep -c '^reply ' "$work/out" || true)" -gt "$before" ] && { grep '^reply ' "$work/out" | sed -n "$((before + 1))p" | tr -d '\r'; return; }
    sleep 0.1
  done
  fail "no reply to $1"
}
wait_for() {  # <seconds> <what> <command…>
  local seconds=$1 what=$2
  shift 2
  for _ in $(seq $((seconds * 10))); do "$@" >/dev/null 2>&1 && return; sleep 0.1; done
  fail "$what"
}
state() { xprop -id "$window" _NET_WM_STATE; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }

title="Lumifa · 材料演示动画"
wait_for 60 "no window titled $title" xdotool search --name "^$title\$"
window=$(xdotool search --name "^$title\$" | head -1)
wait_for 10 "the window was not shown after its page had loaded" grep -q "main webview finished loading" "$work/out"
pass "the window shows once its page has loaded"

[ "$(request '{"cmd":"shell:window.set_always_on_top","args":{"value":true}}')" = 'reply {"ok":true,"value":null}' ] || fail "set_always_on_top"
wait_for 5 "always on top is not in _NET_WM_STATE" sh -c "xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
[ "$(request '{"cmd":"shell:window.is_always_on_top"}')" = 'reply {"ok":true,"value":true}' ] || fail "is_always_on_top after setting it"
grep -q '^event shell://always-on-top-changed {"value":true}' "$work/out" || fail "no always-on-top-changed event"
request '{"cmd":"shell:window.set_always_on_top","args":{"value":false}}' >/dev/null
wait_for 5 "always on top stays in _NET_WM_STATE" sh -c "! xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
pass "always on top shows in _NET_WM_STATE and goes again"

# What a double press on the page's drag region sends.
request '{"cmd":"shell:window.toggle_maximize"}' >/dev/null
wait_for 5 "maximized is not in _NET_WM_STATE" sh -c "xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ"
[ "$(request '{"cmd":"shell:window.is_maximized"}')" = 'reply {"ok":true,"value":true}' ] || fail "is_maximized while maximized"
request '{"cmd":"shell:window.toggle_maximize"}' >/dev/null
wait_for 5 "the window stays maximized" sh -c "! xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ"
pass "maximize and restore show in _NET_WM_STATE"

# Full screen follows the page's full-screen element (the engine's report; here the plain view's
# input line): the window covers the screen without a frame, then goes back to its place.
sleep 0.5
geometry
placed="$X,$Y,$WIDTH,$HEIGHT"
echo '{"full_screen":true}' >"$work/in"
wait_for 5 "full screen is not in _NET_WM_STATE" sh -c "xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN"
covers_screen() { geometry; [ "$X,$Y,$WIDTH,$HEIGHT" = 0,0,1600,1000 ]; }
wait_for 5 "the full-screen window does not cover the 1600 × 1000 screen" covers_screen
echo '{"full_screen":false}' >"$work/in"
wait_for 5 "full screen stays in _NET_WM_STATE" sh -c "! xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN"
in_place() { geometry; [ "$X,$Y,$WIDTH,$HEIGHT" = "$placed" ]; }
wait_for 5 "the window did not go back to $placed after full screen" in_place
pass "full screen shows in _NET_WM_STATE, covers the screen and gives the window its place back"

# An edge drag: the window's own hit test gives the right edge.
sleep 0.5
geometry
width=$WIDTH
edge_x=$((X + WIDTH - 2)) edge_y=$((Y + HEIGHT / 2))
xdotool mousemove "$edge_x" "$edge_y" sleep 0.3 mousedown 1 sleep 0.3 mousemove $((edge_x - 150)) "$edge_y" sleep 0.3 \
  mousemove $((edge_x - 300)) "$edge_y" sleep 0.3 mouseup 1
sleep 1
geometry
[ $((width - WIDTH)) -ge 250 ] || fail "an edge drag of 300 px changed the width from $width to $WIDTH"
grep -q "^event shell://resized {\"height\":[0-9]*,\"width\":$WIDTH}" "$work/out" || fail "no resized event for the width $WIDTH"
pass "an edge drag resizes the window ($width → $WIDTH px)"

# A drag on the page's drag region: the press is held while the page asks to move the window.
x0=$X y0=$Y
xdotool mousemove $((X + 300)) $((Y + 20)) sleep 0.3 mousedown 1 sleep 0.3
request '{"cmd":"shell:window.start_dragging"}' >/dev/null
xdotool sleep 0.3 mousemove $((X + 360)) $((Y + 60)) sleep 0.3 mousemove $((X + 420)) $((Y + 100)) sleep 0.3 mouseup 1
sleep 1
geometry
[ $((X - x0)) -ge 100 ] && [ $((Y - y0)) -ge 60 ] || fail "a drag of (120, 80) moved the window from ($x0, $y0) to ($X, $Y)"
x1=$X y1=$Y
request '{"cmd":"shell:window.start_dragging"}' >/dev/null
xdotool sleep 0.3 mousemove 20 20 sleep 0.5
geometry
[ "$X,$Y" = "$x1,$y1" ] || fail "start_dragging without a held press moved the window"
pass "a held press moves the window, a released one does not"

# A system close request (the window manager's close) is refused and told to the page.
wmctrl -i -c "$window"
wait_for 5 "no close-requested event after a system close request" grep -q '^event close-requested null' "$work/out"
sleep 1
xdotool getwindowname "$window" >/dev/null 2>&1 || fail "a system close request closed the window"
kill -0 "$app" 2>/dev/null || fail "a system close request ended the program"
pass "a system close request does not close the window and delivers close-requested"

# The save dialog: cancelled, then accepted with a name typed into it.
png=iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==
echo "{\"cmd\":\"export_png\",\"args\":{\"name\":\"相图\"},\"bytes\":{\"data\":\"$png\"}}" >"$work/in"
wait_for 30 "no save dialog titled 保存图片" xdotool search --name "^保存图片\$"
dialog=$(xdotool search --name "^保存图片\$" | head -1)
xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape 2>/dev/null
wait_for 10 "no reply after cancelling the save dialog" grep -q '^reply {"ok":true,"value":""}' "$work/out"
saved="$work/saved.png"
echo "{\"cmd\":\"export_png\",\"args\":{\"name\":\"相图\"},\"bytes\":{\"data\":\"$png\"}}" >"$work/in"
wait_for 30 "no save dialog the second time" xdotool search --name "^保存图片\$"
dialog=$(xdotool search --name "^保存图片\$" | head -1)
xdotool windowactivate --sync "$dialog" key --clearmodifiers ctrl+a sleep 0.2 type --delay 20 "Z:${saved//\//\\}"
xdotool key --clearmodifiers Return 2>/dev/null
wait_for 15 "the accepted save dialog wrote no file" test -s "$saved"
[ "$(base64 -w0 "$saved")" = "$png" ] || fail "the saved file differs from the exported picture"
pass "the save dialog cancels and saves (byte for byte)"

# The stage picture: saved through the dialog, then copied; the clipboard's PNG (as another
# program reads it) is the same file byte for byte.
shot="$work/shot.png"
echo '{"cmd":"capture_stage","args":{"x":10,"y":10,"width":64,"height":48,"copy":false,"name":"舞台"}}' >"$work/in"
wait_for 30 "no save dialog for the stage picture" xdotool search --name "^保存图片\$"
dialog=$(xdotool search --name "^保存图片\$" | head -1)
xdotool windowactivate --sync "$dialog" key --clearmodifiers ctrl+a sleep 0.2 type --delay 20 "Z:${shot//\//\\}"
xdotool key --clearmodifiers Return 2>/dev/null
wait_for 15 "the stage picture was not saved" test -s "$shot"
request '{"cmd":"capture_stage","args":{"x":10,"y":10,"width":64,"height":48,"copy":true}}' | grep -q '"ok":true' || fail "copying the stage picture failed"
wait_for 10 "the clipboard offers no image/png" sh -c "xclip -selection clipboard -t TARGETS -o | grep -qx image/png"
xclip -selection clipboard -t image/png -o >"$work/clipboard.png"
cmp -s "$shot" "$work/clipboard.png" || fail "the clipboard's PNG differs from the saved picture"
[ "$(identify -format %wx%h "$shot")" = 64x48 ] || fail "the stage picture is $(identify -format %wx%h "$shot"), not the asked 64x48"
file_size=$(stat -c %s "$shot")
pass "the stage picture is saved and copied, the clipboard's PNG read back byte for byte ($file_size bytes)"

# The open dialog: cancelled, then a lesson file chosen by typing its name.
lesson="$work/lesson.lumifa-lesson"
echo '{"format":"lumifa-lesson","version":1,"name":"相图课","modules":["microscope-3d"]}' >"$lesson"
nulls=$(grep -c '^reply {"ok":true,"value":null}' "$work/out" || true)
echo '{"cmd":"lesson_import"}' >"$work/in"
wait_for 30 "no open dialog titled 导入课堂" xdotool search --name "^导入课堂\$"
dialog=$(xdotool search --name "^导入课堂\$" | head -1)
xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape 2>/dev/null
wait_for 10 "no reply after cancelling the open dialog" \
  sh -c "[ \$(grep -c '^reply {\"ok\":true,\"value\":null}' '$work/out') -gt $nulls ]"
echo '{"cmd":"lesson_import"}' >"$work/in"
wait_for 30 "no open dialog the second time" xdotool search --name "^导入课堂\$"
dialog=$(xdotool search --name "^导入课堂\$" | head -1)
xdotool windowactivate --sync "$dialog" key --clearmodifiers ctrl+a sleep 0.2 type --delay 20 "Z:${lesson//\//\\}"
xdotool key --clearmodifiers Return 2>/dev/null
wait_for 15 "the chosen lesson file was not read" \
  grep -q '^reply {"ok":true,"value":{"lesson":{"modules":\["microscope-3d"\],"name":"相图课"},"skipped":' "$work/out"
pass "the open dialog cancels and reads the chosen file"

# A second start brings the first forward and ends.
request '{"cmd":"shell:window.minimize"}' >/dev/null
wait_for 5 "the window was not minimized" sh -c "xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN"
status=0
timeout 60 "$wine" "$build/lumifa.exe" >"$work/second" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status"
grep -q "already running" "$work/second" || fail "the second start did not say the app is already running"
wait_for 10 "the first window did not come forward" sh -c "! xprop -id $window _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN"
kill -0 "$app" 2>/dev/null || fail "the first instance ended"
pass "a second start brings the first window forward and ends with status 0"

request '{"cmd":"shell:window.destroy"}' >/dev/null
timeout 30 tail --pid="$app" -f /dev/null || fail "the page's own close did not end the program"
wait "$app" || fail "the program ended with status $? after the page closed the window"
pass "the page's own close ends the program with status 0"
