#!/usr/bin/env bash
# The installer under wine, silent as an administrator's deployment runs it: an older version
# first, then this one over it (an upgrade), then a silent uninstall that removes the program,
# its shortcut and its uninstall entry and keeps the user's data; then the same into a folder
# with Chinese characters.
# Usage: installer.sh <build-windows folder> <wine64> <lumifa.nsi> <version>
set -euo pipefail
build=$(cd "$1" && pwd) wine=$2 script=$3 version=$4
wineserver="$(dirname "$wine")/wineserver"
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "installer test: FAILED: $*" >&2; exit 1; }
run() { "$wine" "$@" </dev/null >>"$work/wine.log" 2>&1; }
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\app.lumifa.Lumifa'
entry() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^  */, ""); print }'; }

run wineboot -i
"$wineserver" -w
user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
programs="$user_dir/AppData/Local/Programs/Lumifa"
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Lumifa.lnk"

# An older version to upgrade from: the same script with an older number.
makensis -V1 -DVERSION=0.0.1 -DBUILD="$build" -DOUTFILE="$work/old-setup.exe" -DICON="$build/resources/lumifa.ico" "$script"
run "$work/old-setup.exe" /S
"$wineserver" -w
[ "$(entry DisplayVersion)" = "0.0.1" ] || fail "the older version is not recorded"

run "$build/Lumifa-$version-setup.exe" /S
"$wineserver" -w
for file in lumifa.exe WebView2Loader.dll uninstall.exe; do
  [ -f "$programs/$file" ] || fail "$file is not in the user's Programs folder"
done
cmp -s "$programs/lumifa.exe" "$build/lumifa.exe" || fail "the upgrade left the older lumifa.exe"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
[ "$(entry DisplayVersion)" = "$version" ] || fail "the uninstall entry still shows $(entry DisplayVersion)"
[ "$(entry DisplayName)" = "Lumifa" ] || fail "the uninstall entry has no name"
entry QuietUninstallString | grep -q 'uninstall.exe" /S$' || fail "no silent uninstall command"

# The user's data, which uninstalling must keep.
mkdir -p "$user_dir/.lumifa_app" "$user_dir/AppData/Local/app.lumifa.Lumifa/logs"
echo 'theme = "dark"' >"$user_dir/.lumifa_app/config.toml"
echo 'a log line' >"$user_dir/AppData/Local/app.lumifa.Lumifa/logs/Lumifa.log"

run "$programs/uninstall.exe" /S
"$wineserver" -w
[ ! -e "$programs" ] || fail "the program folder is still there: $(ls "$programs")"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
[ -z "$(entry DisplayName)" ] || fail "the uninstall entry is still there"
[ "$(cat "$user_dir/.lumifa_app/config.toml")" = 'theme = "dark"' ] || fail "the user's configuration is gone"
[ -f "$user_dir/AppData/Local/app.lumifa.Lumifa/logs/Lumifa.log" ] || fail "the user's data folder is gone"

# A folder with Chinese characters. (NSIS takes /D= unquoted, and wine quotes an argument with a
# space, so a folder with a space cannot be given from here.)
run "$build/Lumifa-$version-setup.exe" /S '/D=C:\教学软件\Lumifa'
"$wineserver" -w
chinese="$WINEPREFIX/drive_c/教学软件/Lumifa"
[ -f "$chinese/lumifa.exe" ] || fail "nothing installed into C:\\教学软件\\Lumifa"
[ -f "$shortcut" ] || fail "no Start-menu shortcut for the Chinese folder"
run "$chinese/uninstall.exe" /S
"$wineserver" -w
[ ! -e "$chinese" ] || fail "the Chinese folder is still there"
[ -z "$(entry DisplayName)" ] || fail "the uninstall entry of the Chinese folder is still there"
echo "installer test: passed (install, upgrade from 0.0.1, shortcut and uninstall entry, silent uninstall keeping the user's data, a Chinese folder)"
