#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Cost per entry: quarnel-extract over archives of one-byte entries, all in
# one folder, and its --remove after each run; best of RUNS. A run that lists
# each folder once keeps the time per entry flat, so 8,000 entries take about
# four times as long as 2,000, not sixteen times.
#
#   bash bench/extraction/one_folder.sh
#
# Environment: BUILD (build folder, default build/native), RUNS (default 3),
# COUNTS (entries per archive, default "2000 8000"). The archives are made once
# and kept in $BUILD/bench-data/one-folder. Like run.sh, it never fails a
# build; it exits non-zero only when it cannot measure.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/native}
RUNS=${RUNS:-3}
COUNTS=${COUNTS:-2000 8000}
DATA=$BUILD/bench-data/one-folder

if [[ ! -f $BUILD/build.ninja ]]; then
  cmake --preset native -B "$BUILD" >/dev/null
fi
cmake --build "$BUILD" -j2 --target quarnel-extract mkbig bench_extraction_tools >/dev/null
EXTRACT=$BUILD/quarnel-extract
MKBIG=$BUILD/mkbig
LAUNCH=$BUILD/bench/extraction/bench_launch
mkdir -p "$DATA"
printf x >"$DATA/byte"

field() { sed -n "s/.*[[:space:]]$1=\([^[:space:]]*\).*/\1/p" <<<"$2"; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }

echo "== Machine: $(nproc) cores, $(uname -r), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== $EXTRACT, best of $RUNS"
declare -A per_entry
first=""
for count in $COUNTS; do
  archive=$DATA/entries-$count.big
  if [[ ! -f $archive ]]; then
    specs=()
    for ((i = 0; i < count; i++)); do specs+=("data\\maps\\official\\camp_many\\entry$i.bin=$DATA/byte"); done
    "$MKBIG" pack "$archive.tmp" "${specs[@]}" >/dev/null
    mv "$archive.tmp" "$archive"
  fi
  maps=$DATA/maps-$count
  run="" remove=""
  for ((round = 1; round <= RUNS; round++)); do
    run=$(min "$run" "$(field best "$("$LAUNCH" 1 --quiet --fresh "$maps" -- "$EXTRACT" "$archive" "$maps")")")
    remove=$(min "$remove" "$(field best "$("$LAUNCH" 1 --quiet -- "$EXTRACT" --remove "$archive" "$maps")")")
  done
  [[ -n $run && -n $remove ]] || { echo "a timed run failed; nothing to compare" >&2; exit 1; }
  [[ -z $(ls -A "$maps") ]] || { echo "--remove left files in $maps" >&2; exit 1; }
  awk -v n="$count" -v e="$run" -v r="$remove" 'BEGIN {
    printf "   %6d entries   run %8.3f s (%6.1f us/entry)   --remove %8.3f s (%6.1f us/entry)\n", n, e, e / n * 1e6, r, r / n * 1e6
  }'
  per_entry[$count]="$run $remove"
  [[ -n $first ]] || first=$count
  last=$count
done
if [[ $first != "$last" ]]; then
  read -r run1 remove1 <<<"${per_entry[$first]}"
  read -r run2 remove2 <<<"${per_entry[$last]}"
  awk -v a="$first" -v b="$last" -v e1="$run1" -v e2="$run2" -v r1="$remove1" -v r2="$remove2" 'BEGIN {
    printf "   %d entries against %d: %.1f x the entries, run %.2f x the time, --remove %.2f x the time\n", b, a, b / a, e2 / e1, r2 / r1
  }'
fi
