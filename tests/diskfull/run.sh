#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# A real disk-full run: quarnel-extract unpacks an archive of about 2.3 MiB
# into a maps folder on a 2 MiB tmpfs. The run must stop at the entry that
# does not fit with exit status 1, the disk-full message of the file layer for
# that file, then in plain words that the disk is full and how much room the
# maps take in all; keep the entries written before it byte for byte, leave no part of the entry
# that did not fit (neither the file nor its temporary file), write nothing
# after it, and write no title list.
#   tests/diskfull/run.sh BUILD_DIR
# Exit 0 on success, 1 on a failed check, 77 when the tmpfs cannot be mounted.
set -uo pipefail

build=${1:?usage: tests/diskfull/run.sh BUILD_DIR}

# shellcheck source=../support/built_programs.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/built_programs.sh"

extract=$(find_tool quarnel-extract) || fail "quarnel-extract is not built in $build"
mkbig=$(find_tool mkbig) || fail "mkbig is not built in $build"

work=$(mktemp -d)
maps=$work/maps
mounted=0
cleanup() {
    if [[ $mounted == 1 ]]; then umount "$maps"; fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$maps" "$work/game" "$work/src"
if [[ $(id -u) != 0 ]] || ! mount -t tmpfs -o size=2m tmpfs "$maps" 2>/dev/null; then
    echo "SKIP: cannot mount a 2 MiB tmpfs here (needs root and mount rights)"
    exit 77
fi
mounted=1

# Random bytes do not compress and never start with a RefPack signature by
# more than chance, so every entry is stored plain and takes its full size.
# part3 crosses the 2 MiB line; part4 would fit after a smaller part3, so its
# absence shows that the run stopped rather than skipped.
sizes=(716800 716800 921600 102400)
entries=()
for i in 1 2 3 4; do
    head -c "${sizes[i - 1]}" /dev/urandom >"$work/src/part$i.bin"
    entries+=("data\\maps\\official\\camp_d01\\part$i.bin=$work/src/part$i.bin")
done
archive=$work/game/MapsCampaign.big
"$mkbig" pack "$archive" "${entries[@]}" || fail "mkbig could not write the archive"

out=$work/out
mkdir -p "$out"
timeout 60 "$extract" "$archive" "$maps/" >"$out/stdout" 2>"$out/stderr"
status=$?
cat "$out/stdout" "$out/stderr"

[[ $status == 1 ]] || fail "exit status $status, expected 1"
# A short write is the file layer's 101; a write refused outright with ENOSPC
# carries Windows' ERROR_DISK_FULL, 112, which has no text of its own. The
# four entries take 2,457,600 bytes: 3 MB, rounded up.
said=$(grep -xE "quarnel-extract: $maps/+MAP_MP_COOP_d01/part3\.bin: (Disk full|I/O error 112)\." -A2 "$out/stderr")
[[ -n $said ]] || fail "no disk-full message (\"Disk full\" or \"I/O error 112\") naming part3.bin"
[[ $(sed -n 2,3p <<<"$said") == "The disk is full. Free some space on it, then try again.
The maps take 3 MB on that disk in all." ]] || fail "the disk-full message is not followed by what to do and the room needed"
[[ ! -s $out/stdout ]] || fail "a failed run printed a summary"

written=$maps/MAP_MP_COOP_d01
for i in 1 2; do
    cmp -s "$work/src/part$i.bin" "$written/part$i.bin" || fail "part$i.bin, written before the disk filled, differs"
done
[[ ! -e $written/part3.bin ]] || fail "part3.bin, which did not fit, was left cut short"
[[ ! -e $written/part4.bin ]] || fail "the run went on after the disk was full"
left=$(find "$maps" -type f ! -name part1.bin ! -name part2.bin)
[[ -z $left ]] || fail "files left beside the written ones: $left"
[[ ! -e $work/game/mod.str ]] || fail "a run that failed wrote the title list"

echo "PASS: the run stopped at part3.bin with: $(head -1 <<<"$said")"
