#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-extraction benchmark.
#
#   bash bench/extraction/run.sh [--strace]
#
# 1. Time: quarnel-extract over a generated archive of about 256 MB of output
#    in the real layout, against the I/O baseline (the same reads and writes,
#    nothing else) plus the decoder alone on the same entries, the fast one
#    the extraction uses and the byte-at-a-time one. Best of RUNS runs each,
#    on a warm cache; each run writes into an emptied folder, with the file
#    system flushed before it, outside the clock (replacing files makes the
#    truncation wait for the disk, by amounts that dwarf the writes). The
#    extraction writes every file through its temporary file and moves it into
#    place, as it always does. Targets: extraction at most 1.10 x (I/O
#    baseline + fast decoder) and at most 0.75 x (I/O baseline + simple
#    decoder).
# 2. Memory: the peak resident set of one extraction, and of one
#    --remove --dry-run after it, of an archive holding one 64 MiB entry among
#    small ones, of one holding a 64 MiB entry stored plain followed by a
#    64 MiB compressed one (where buffers kept for reuse could add up), and of
#    the 72-byte archive whose one entry declares 4 GiB and stops at once.
#    Target: at most the largest entry's stored size plus the bytes its stream
#    really produces plus 4096 bytes, plus 16 MiB.
# --strace adds the system calls of one extraction of the sample, per entry.
#
# Environment: BUILD (build folder, default build/native), RUNS (default 5),
# TARGET_MB (output size of the sample, default 256). The archives are made
# once and kept in $BUILD/bench-data. A missed target is printed as a
# "TARGET MISSED" line; the script still exits 0, since a benchmark never fails
# a build. It exits non-zero only when it cannot measure.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/native}
RUNS=${RUNS:-5}
TARGET_MB=${TARGET_MB:-256}
DATA=$BUILD/bench-data
WANT_STRACE=0
for arg in "$@"; do
  case $arg in
    --strace) WANT_STRACE=1 ;;
    *) echo "usage: $0 [--strace]" >&2; exit 2 ;;
  esac
done

# The value of key=value in a line of one of the bench tools.
field() { sed -n "s/.*[[:space:]]$1=\([^[:space:]]*\).*/\1/p" <<<"$2"; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }

if [[ ! -f $BUILD/build.ninja ]]; then
  cmake --preset native -B "$BUILD" >/dev/null
fi
cmake --build "$BUILD" -j2 --target quarnel-extract mkbig bench_extraction_tools >/dev/null

EXTRACT=$BUILD/quarnel-extract
MKBIG=$BUILD/mkbig
LAUNCH=$BUILD/bench/extraction/bench_launch
IO=$BUILD/bench/extraction/bench_io_baseline
DECODE=$BUILD/bench/extraction/bench_simple_decode
for tool in "$EXTRACT" "$MKBIG" "$LAUNCH" "$IO" "$DECODE"; do
  [[ -x $tool ]] || { echo "missing $tool" >&2; exit 1; }
done
mkdir -p "$DATA"

# --- The sample archive, made once -----------------------------------------
SAMPLE=$DATA/sample.big
if [[ ! -f $SAMPLE ]]; then
  # The sample's size follows its scale; measure scale 1 and scale up from it.
  "$MKBIG" sample "$DATA/probe.big" --scale 1 >/dev/null
  probe_out=$(field output "$("$DECODE" "$DATA/probe.big" 1)")
  scale=$(awk -v t="$TARGET_MB" -v o="$probe_out" 'BEGIN { printf "%.3f", t * 1e6 / o }')
  echo "making the sample: scale 1 gives $(mib "$probe_out") of output, using --scale $scale"
  "$MKBIG" sample "$SAMPLE.tmp" --scale "$scale" >/dev/null
  mv "$SAMPLE.tmp" "$SAMPLE"
  rm -f "$DATA/probe.big"
fi

# Emptied before every run: nothing else may live in them.
OUT_EXTRACT=$DATA/out-extract
OUT_IO=$DATA/out-io

echo "== Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo), $(uname -r)"
echo "   $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "== Sample: $SAMPLE ($(mib "$(stat -c %s "$SAMPLE")") stored)"

# Warm the cache and the output folders: one untimed run of each.
cat "$SAMPLE" >/dev/null
"$LAUNCH" 1 --quiet --fresh "$OUT_EXTRACT" -- "$EXTRACT" "$SAMPLE" "$OUT_EXTRACT" >/dev/null
"$IO" "$SAMPLE" "$OUT_IO" 1 >/dev/null

# The baseline is only a baseline if it writes what the extraction writes.
if ! diff -r -q "$OUT_EXTRACT" "$OUT_IO" >"$DATA/diff.txt"; then
  echo "BENCHMARK INVALID: the I/O baseline's files differ from the extraction's (see $DATA/diff.txt)"
  head -5 "$DATA/diff.txt"
  exit 1
fi

# --- Time --------------------------------------------------------------------
# Each run writes into an emptied maps folder and runs from inside it, so that
# entries outside the maps prefix land where the baseline puts them as well.
# The four measurements take turns, one run each per round, so that a spell
# of load from elsewhere on the machine falls on all of them alike.
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
ext="" io="" simple="" fast=""
for ((round = 1; round <= RUNS; round++)); do
  ext=$(min "$ext" "$(field best "$("$LAUNCH" 1 --quiet --fresh "$OUT_EXTRACT" -- "$EXTRACT" "$SAMPLE" "$OUT_EXTRACT")")")
  io=$(min "$io" "$(field best "$("$IO" "$SAMPLE" "$OUT_IO" 1)")")
  simple_line=$("$DECODE" "$SAMPLE" 1)
  simple=$(min "$simple" "$(field best "$simple_line")")
  fast=$(min "$fast" "$(field best "$("$DECODE" "$SAMPLE" 1 --fast)")")
done
for figure in "$ext" "$io" "$simple" "$fast"; do
  [[ -n $figure ]] || { echo "a timed run failed; nothing to compare" >&2; exit 1; }
done
output=$(field output "$simple_line")
unpacked=$(field unpacked "$simple_line")
entries=$(field entries "$simple_line")
compressed=$(field compressed "$simple_line")

echo "== Whole extraction, best of $RUNS, warm cache, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "   entries $entries ($compressed compressed), output $(mib "$output")"
awk -v e="$ext" -v i="$io" -v s="$simple" -v f="$fast" -v o="$output" -v u="$unpacked" 'BEGIN {
  printf "   quarnel-extract           %8.3f s  %7.1f MB/s of output\n", e, o / e / 1e6
  printf "   I/O baseline              %8.3f s\n", i
  printf "   simple decoder alone      %8.3f s  %7.1f MB/s of its output\n", s, u / s / 1e6
  printf "   fast decoder alone        %8.3f s  %7.1f MB/s of its output\n", f, u / f / 1e6
  printf "   I/O + fast                %8.3f s\n", i + f
  printf "   I/O + simple              %8.3f s\n", i + s
  printf "   extraction / (I/O + fast)   = %.3f  (target <= 1.10)\n", e / (i + f)
  printf "   extraction / (I/O + simple) = %.3f  (target <= 0.75)\n", e / (i + s)
  printf "   extraction - (I/O + fast)   = %.3f s of overhead\n", e - (i + f)
  if (e / (i + f) > 1.10) printf "TARGET MISSED: whole extraction %.3f x (I/O + fast decoder), target 1.10\n", e / (i + f)
  if (e / (i + s) > 0.75) printf "TARGET MISSED: whole extraction %.3f x (I/O + simple decoder), target 0.75\n", e / (i + s)
}'
short=$(field short "$simple_line")
[[ $short == 0 ]] || echo "   note: $short entries decode short of their declared size"

# --- Memory --------------------------------------------------------------------
BIGENTRY=$DATA/big-entry.big
if [[ ! -f $BIGENTRY ]]; then
  # One 64 MiB entry of map data (the sample's own output, end to end) among
  # a few small files of the sample.
  parts=$DATA/big-entry-parts
  rm -rf "$parts" && mkdir -p "$parts"
  mapfile -t files < <(find "$OUT_EXTRACT" -type f -name '*.map' | sort)
  ((${#files[@]} > 0)) || mapfile -t files < <(find "$OUT_EXTRACT" -type f | sort)
  while (($(stat -c %s "$parts/big.map" 2>/dev/null || echo 0) < 67108864)); do
    cat "${files[@]}" >>"$parts/big.map"
  done
  truncate -s 67108864 "$parts/big.map"
  specs=("data\\maps\\official\\camp_memory\\camp_memory.map=$parts/big.map")
  i=0
  while read -r small; do
    cp "$small" "$parts/small$i.bin"
    specs+=("data\\maps\\official\\camp_memory\\small$i.bin=$parts/small$i.bin")
    i=$((i + 1))
  done < <(find "$OUT_EXTRACT" -type f -size -64k | sort | head -8)
  "$MKBIG" pack "$BIGENTRY.tmp" "${specs[@]}" --compress >/dev/null
  mv "$BIGENTRY.tmp" "$BIGENTRY"
  rm -rf "$parts"
fi
# A 64 MiB entry stored plain, then the same bytes compressed: the first
# entry's buffer must not stay beside the second one's two.
MIXED=$DATA/mixed.big
if [[ ! -f $MIXED ]]; then
  parts=$DATA/mixed-parts
  rm -rf "$parts" && mkdir -p "$parts"
  mapfile -t files < <(find "$OUT_EXTRACT" -type f -name '*.map' | sort)
  while (($(stat -c %s "$parts/big.map" 2>/dev/null || echo 0) < 67108864)); do
    cat "${files[@]}" >>"$parts/big.map"
  done
  truncate -s 67108864 "$parts/big.map"
  # The archive's table does not say which entry is compressed; the run
  # probes the data. So a RefPack stream packed as it is becomes a compressed
  # entry: take it out of a one-entry archive made with --compress.
  "$MKBIG" pack "$parts/one.big" "data\\maps\\official\\big.map=$parts/big.map" --compress >/dev/null
  be32() { od -An -tu1 -j "$1" -N4 "$parts/one.big" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'; }
  addr=$(be32 16)
  size=$(be32 20)
  tail -c +"$((addr + 1))" "$parts/one.big" | head -c "$size" >"$parts/big.refpack"
  "$MKBIG" pack "$MIXED.tmp" "data\\maps\\official\\camp_mixed\\plain.map=$parts/big.map" \
    "data\\maps\\official\\camp_mixed\\packed.map=$parts/big.refpack" >/dev/null
  mv "$MIXED.tmp" "$MIXED"
  rm -rf "$parts"
fi

# 72 bytes: one entry whose stored bytes 90 FB FF FF FF FF FC declare 4 GiB
# and stop at once.
HOSTILE=$DATA/declares-4gib.big
if [[ ! -f $HOSTILE ]]; then
  printf '\x90\xfb\xff\xff\xff\xff\xfc' >"$DATA/declares-4gib.part"
  "$MKBIG" pack "$HOSTILE.tmp" "data\\maps\\official\\camp_x01_big\\huge.map=$DATA/declares-4gib.part" >/dev/null
  mv "$HOSTILE.tmp" "$HOSTILE"
  rm -f "$DATA/declares-4gib.part"
fi

OUT_MEM=$DATA/out-memory
for archive in "$BIGENTRY" "$MIXED" "$HOSTILE"; do
  mem_line=$("$LAUNCH" 1 --quiet --fresh "$OUT_MEM" -- "$EXTRACT" "$archive" "$OUT_MEM")
  remove_line=$("$LAUNCH" 1 --quiet -- "$EXTRACT" --remove --dry-run "$archive" "$OUT_MEM")
  big_line=$("$DECODE" "$archive" 1)
  [[ $(field compressed "$big_line") -ge 1 ]] || { echo "no compressed entry in $archive" >&2; exit 1; }
  largest=$(field largest "$big_line")
  bound=$((largest + 4096 + 16 * 1048576))
  echo "== Peak memory: $archive ($(stat -c %s "$archive") bytes)"
  echo "   largest entry stored + produced  $(mib "$largest")"
  echo "   bound (largest + 4096 + 16 MiB)  $(mib "$bound")"
  for run in "extraction:$mem_line" "--remove --dry-run:$remove_line"; do
    peak=$(field peak_rss "${run#*:}")
    printf '   %-31s  %s' "peak of ${run%%:*}" "$(mib "$peak")"
    if ((peak > bound)); then
      echo
      echo "TARGET MISSED: peak memory of ${run%%:*} $(mib "$peak") above the bound $(mib "$bound")"
    else
      echo ", $(mib $((bound - peak))) to spare"
    fi
  done
done

# --- System calls --------------------------------------------------------------
if ((WANT_STRACE)); then
  command -v strace >/dev/null || { echo "strace is not installed (apt-get install -y strace)"; exit 0; }
  (cd "$OUT_EXTRACT" && strace -c -f -o "$DATA/strace.txt" "$EXTRACT" "$SAMPLE" "$OUT_EXTRACT" >/dev/null 2>&1)
  echo "== System calls of one extraction of the sample ($entries entries): per entry"
  # strace -c columns: % time, seconds, usecs/call, calls, [errors], syscall.
  awk -v n="$entries" '$1 ~ /^[0-9.]+$/ && $4 ~ /^[0-9]+$/ {
      printf "   %-14s %8d calls  %7.2f per entry\n", $NF, $4, $4 / n
    }' "$DATA/strace.txt"
fi
