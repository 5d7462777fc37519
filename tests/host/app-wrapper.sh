#!/bin/sh
# Started by WebKitWebDriver in place of the app, so the tests can tell the app's pid and read
# its exit status.
"$LUMIFA_APP" "$@" &
app=$!
echo "$app" > "$LUMIFA_EXIT_FILE.pid"
trap 'kill -TERM "$app" 2>/dev/null' TERM INT HUP
while :; do
  wait "$app"
  status=$?
  kill -0 "$app" 2>/dev/null || break
done
echo "$status" > "$LUMIFA_EXIT_FILE"
exit "$status"
