#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints what `quarnel-extract --list` says on a Steam Deck, for the README:
# the static program runs in an empty root that holds a Steam Deck's layout
# (the deck user's home with Steam and the game's Proton prefix, the game on
# the SD card), so the paths are a Deck's own. Needs root (chroot).
#   steam-deck-list.sh STATIC_QUARNEL_EXTRACT
set -euo pipefail
cli=$(realpath "$1")
root=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-deck.XXXXXX")
trap 'rm -rf "$root"' EXIT

home=$root/home/deck
steam=$home/.local/share/Steam
card=$root/run/media/mmcblk0p1
game="$card/steamapps/common/Command and Conquer Red Alert 3"
prefix=$steam/steamapps/compatdata/17480/pfx

mkdir -p "$home/.steam" "$steam/steamapps" "$game/Data" "$prefix/drive_c/windows" "$prefix/dosdevices" \
         "$prefix/drive_c/users/steamuser/AppData/Roaming/Red Alert 3/Maps"
ln -s ../.local/share/Steam "$home/.steam/steam"
ln -s ../drive_c "$prefix/dosdevices/c:"
ln -s / "$prefix/dosdevices/z:"
printf 'BIG4' >"$game/Data/MapsCampaign.big"
touch "$prefix/../pfx.lock"

cat >"$steam/steamapps/libraryfolders.vdf" <<'EOF'
"libraryfolders"
{
	"0"
	{
		"path"		"/home/deck/.local/share/Steam"
		"label"		""
		"apps"
		{
			"1675200"		"1102301814"
		}
	}
	"1"
	{
		"path"		"/run/media/mmcblk0p1"
		"label"		""
		"apps"
		{
			"17480"		"7920617264"
		}
	}
}
EOF
cat >"$card/steamapps/appmanifest_17480.acf" <<'EOF'
"AppState"
{
	"appid"		"17480"
	"name"		"Command & Conquer: Red Alert 3"
	"installdir"		"Command and Conquer Red Alert 3"
}
EOF
cat >"$prefix/system.reg" <<'EOF'
WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\Wow6432Node\\Electronic Arts\\Electronic Arts\\Red Alert 3] 1700000000
#time=1d9f0e2a4b6c8d0
"Install Dir"="Z:\\run\\media\\mmcblk0p1\\steamapps\\common\\Command and Conquer Red Alert 3\\"
"UserDataLeafName"="Red Alert 3"
EOF

cp "$cli" "$root/quarnel-extract"
env -i HOME=/home/deck USER=deck "$(command -v chroot)" "$root" /quarnel-extract --list 2>&1
