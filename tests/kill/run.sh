#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# quarnel-extract killed with SIGKILL at twenty moments spread over a run,
# from its start to its end, over a maps folder that holds an older,
# different extraction and beside an older mod.str.
#
# After each kill every file under the maps folder, and mod.str, must be byte
# for byte the older file or the new one, or absent where there was no older
# one; the only other files allowed are temporary files (their names begin
# with "~"). Then a run to the end must leave exactly the new
# extraction and the new mod.str: the temporary files are gone.
#   tests/kill/run.sh BUILD_DIR
# Exit 0 on success, 1 on a failed check.
set -uo pipefail

build=${1:?usage: tests/kill/run.sh BUILD_DIR}
kills=${KILLS:-20}
mark='~'

# shellcheck source=../support/built_programs.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/built_programs.sh"

extract=$(find_tool quarnel-extract) || fail "quarnel-extract is not built in $build"
mkbig=$(find_tool mkbig) || fail "mkbig is not built in $build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
game=$work/game
archive=$game/MapsCampaign.big
maps=$work/maps
mkdir -p "$game" "$work/older-game"

# The sample's content follows its scale, so two scales give two extractions
# with the same names: the maps and their art differ, the small files do not.
# The new one is the sample archive itself, 63 MiB of output.
"$mkbig" sample "$archive" --tree "$work/new" >/dev/null || fail "mkbig could not write the archive"
"$mkbig" sample "$work/older-game/MapsCampaign.big" --scale 0.75 >/dev/null ||
    fail "mkbig could not write the older archive"
mkdir -p "$work/older"
timeout 60 "$extract" "$work/older-game/MapsCampaign.big" "$work/older/" >/dev/null ||
    fail "the older extraction failed"
printf 'an older title list\r\n' >"$work/older-mod.str"

# The files that the new extraction changes: a kill that leaves some of them
# older and some new has stopped the run midway.
changing=()
while IFS= read -r -d '' path; do
    rel=${path#"$work/new"/}
    cmp -s "$path" "$work/older/$rel" || changing+=("$rel")
done < <(find "$work/new" -type f -print0)
((${#changing[@]} > 0)) || fail "the older extraction equals the new one"

# The new mod.str, and how long a whole run over the older extraction takes:
# the longest of three, so that the last kills fall at the end of a run.
scene() {
    rm -rf "$maps" && cp -a "$work/older" "$maps" && cp "$work/older-mod.str" "$game/mod.str"
}
run_ns=0
for _ in 1 2 3; do
    scene
    start=$(date +%s%N)
    timeout 60 "$extract" "$archive" "$maps/" >/dev/null || fail "a whole run failed"
    took=$(($(date +%s%N) - start))
    ((took > run_ns)) && run_ns=$took
done
diff -r -q "$maps" "$work/new" >/dev/null || fail "a whole run did not write the extraction that mkbig expects"
cp "$game/mod.str" "$work/new-mod.str"
cmp -s "$work/new-mod.str" "$work/older-mod.str" && fail "the new mod.str equals the older one"
echo "a whole run takes $((run_ns / 1000000)) ms; killing at $kills moments over it"

# Checks what a killed run left. Prints how many of the changing files are
# older and how many new, and how many temporary files there are.
check_killed() {
    local older=0 new=0 temporary=0 path rel name
    while IFS= read -r -d '' path; do
        rel=${path#"$maps"/}
        name=${rel##*/}
        if [[ $name == "$mark"* ]]; then
            temporary=$((temporary + 1))
        elif [[ -f $work/older/$rel ]] && cmp -s "$path" "$work/older/$rel"; then
            older=$((older + 1))
        elif [[ -f $work/new/$rel ]] && cmp -s "$path" "$work/new/$rel"; then
            new=$((new + 1))
        else
            fail "$rel is neither the older file nor the new one ($(stat -c %s "$path") bytes)"
        fi
    done < <(find "$maps" -type f -print0)
    # Files that the new extraction leaves as they were count as older above.
    new=0
    for rel in "${changing[@]}"; do
        cmp -s "$maps/$rel" "$work/new/$rel" && new=$((new + 1))
    done
    older=$((${#changing[@]} - new))
    while IFS= read -r -d '' path; do
        rel=${path#"$work/older"/}
        [[ -f $maps/$rel ]] || fail "$rel, which the older extraction had, is gone"
    done < <(find "$work/older" -type f -print0)
    if ! cmp -s "$game/mod.str" "$work/older-mod.str" && ! cmp -s "$game/mod.str" "$work/new-mod.str"; then
        fail "mod.str is neither the older list nor the new one"
    fi
    for path in "$game"/*; do
        case ${path##*/} in
        MapsCampaign.big | mod.str | "$mark"*) ;;
        *) fail "an unexpected file beside the archive: ${path##*/}" ;;
        esac
    done
    echo "$older $new $temporary"
}

mixed=0
temporaries=0
for ((i = 0; i < kills; i++)); do
    scene
    at_ns=$((run_ns * i / (kills - 1)))
    "$extract" "$archive" "$maps/" >/dev/null 2>&1 &
    pid=$!
    sleep "$(awk -v ns="$at_ns" 'BEGIN { printf "%.4f", ns / 1e9 }')"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    counts=$(check_killed) || exit 1
    read -r older new temporary <<<"$counts"
    echo "kill $((i + 1)) at $((at_ns / 1000000)) ms (exit $status): of ${#changing[@]} changing files" \
        "$older older, $new new; $temporary temporary"
    ((older > 0 && new > 0)) && mixed=$((mixed + 1))
    temporaries=$((temporaries + temporary))

    timeout 60 "$extract" "$archive" "$maps/" >/dev/null || fail "the run after kill $((i + 1)) failed"
    diff -r -q "$maps" "$work/new" || fail "the run after kill $((i + 1)) did not leave exactly the new extraction"
    cmp -s "$game/mod.str" "$work/new-mod.str" || fail "the run after kill $((i + 1)) did not write the new mod.str"
    [[ -z $(find "$game" -name "$mark*") ]] || fail "a temporary file beside mod.str outlived the next run"
done

# A check that no kill ever lands inside the run would pass without seeing
# one; at least one kill must have stopped it between two entries.
((mixed > 0)) || fail "no kill stopped the run midway (older and new files side by side)"
echo "PASS: $kills kills, $mixed of them midway, $temporaries temporary files left and cleared by the next run"
