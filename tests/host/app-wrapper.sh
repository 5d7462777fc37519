#!/bin/sh
# Started by WebKitWebDriver in place of the app, so the tests can read the app's exit status.
"$LUMIFA_APP" "$@"
status=$?
echo "$status" > "$LUMIFA_EXIT_FILE"
exit "$status"
