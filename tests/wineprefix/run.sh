#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# quarnel-extract finds the game in a real Wine prefix by itself. Wine makes
# the prefix (wineboot -i), the game's "Install Dir" goes into the 32-bit
# registry view as the game's installer puts it there, and Wine itself makes
# the maps folder under %APPDATA%. Then `WINEPREFIX=... quarnel-extract`,
# given no paths, must find the sample archive placed under that folder,
# extract it byte for byte into the prefix's maps folder and write mod.str.
# Everything lives in a temporary HOME and prefix of its own.
#   tests/wineprefix/run.sh BUILD_DIR
# Exit 0 on success, 1 on a failed check, 77 when Wine is not installed.
set -uo pipefail

build=$(cd "${1:?usage: tests/wineprefix/run.sh BUILD_DIR}" && pwd) || exit 1
extract=$build/quarnel-extract
mkbig=$build/mkbig

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in wine wineserver; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[[ -x $extract ]] || fail "quarnel-extract is not built in $build"
[[ -x $mkbig ]] || fail "mkbig is not built in $build"

work=$(mktemp -d)
export HOME=$work/home
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
# No Mono or Gecko installer prompts, and no window: nothing here needs one.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY STEAM_DIR
mkdir -p "$HOME"
cleanup() {
    [[ -d $WINEPREFIX ]] && wineserver -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

step() {
    local seconds=$1
    shift
    timeout -k 10 "$seconds" "$@" >>"$work/wine.log" 2>&1 || {
        cat "$work/wine.log" >&2
        fail "$* did not finish (status $?)"
    }
}

step 300 wine wineboot -i
step 60 wine reg add 'HKLM\SOFTWARE\Electronic Arts\Electronic Arts\Red Alert 3' \
    /v 'Install Dir' /t REG_SZ /d 'C:\Games\RA3\' /f /reg:32
step 60 wine cmd /c mkdir '%APPDATA%\Red Alert 3\Maps'
# The registry reaches system.reg when the server has nothing left to do.
step 60 wineserver -w
grep -qi '^\[Software\\\\Wow6432Node\\\\Electronic Arts\\\\Electronic Arts\\\\Red Alert 3\]' "$WINEPREFIX/system.reg" \
    || grep -qi '^\[Software\\\\Electronic Arts\\\\Electronic Arts\\\\Red Alert 3\]' "$WINEPREFIX/system.reg" \
    || fail "Wine wrote no Red Alert 3 key into system.reg"

game=$WINEPREFIX/drive_c/Games/RA3
mkdir -p "$game/Data"
"$mkbig" sample "$game/Data/MapsCampaign.big" --scale 0.01 --tree "$work/expected" >/dev/null \
    || fail "mkbig could not write the sample archive"

cd "$work"
timeout 60 "$extract" >"$work/stdout" 2>"$work/stderr"
status=$?
cat "$work/stdout" "$work/stderr"
[[ $status == 0 ]] || fail "exit status $status"

maps=$(find "$WINEPREFIX/drive_c/users" -path '*/Red Alert 3/Maps' -type d)
[[ $(wc -l <<<"$maps") == 1 && -n $maps ]] || fail "Wine made no single maps folder: $maps"
grep -qxF "[1] Wine  $WINEPREFIX" "$work/stdout" || fail "the prefix is not listed as [1]"
grep -qxF "    archive      found    $game/Data/MapsCampaign.big" "$work/stdout" || fail "the archive is not listed"
grep -qxF "    maps folder  found    $maps" "$work/stdout" || fail "the maps folder is not Wine's %APPDATA% one"
grep -qxF "quarnel-extract: using [1]" "$work/stdout" || fail "it did not take the installation"
diff -r "$work/expected" "$maps" >"$work/diff" || { head -20 "$work/diff"; fail "the maps differ from the sample's"; }
[[ -s $game/Data/mod.str ]] || fail "no mod.str beside the archive"

echo "PASS: found the game in the Wine prefix and extracted $(find "$maps" -type f | wc -l) files into $maps"
