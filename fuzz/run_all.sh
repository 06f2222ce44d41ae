#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with the `fuzz` preset and runs each one for
# SECONDS (default 60) on a throw-away copy of its seed corpus, so that the
# committed corpus does not grow; then runs each subfolder's run.sh for the
# same time. Needs clang and its libFuzzer runtime (Debian: clang,
# libclang-rt-14-dev).
#   fuzz/run_all.sh [SECONDS]
#   MAX_LEN=N              longest input to try (default 65536)
#   QUARNEL_FUZZ_BUILD=DIR build folder (default build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
max_len=${MAX_LEN:-65536}
build_dir=${QUARNEL_FUZZ_BUILD:-build/fuzz}

# Every fuzz_<name>.cpp is one target.
targets=()
for src in fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$src" .cpp)")
done

cmake --preset fuzz -B "$build_dir" > /dev/null
cmake --build "$build_dir" -j 2 --target "${targets[@]}"

artifacts="$build_dir/artifacts"
mkdir -p "$artifacts"
status=0
for target in "${targets[@]}"; do
  work=$(mktemp -d)
  if [ -d "fuzz/corpus/$target" ]; then
    cp -R "fuzz/corpus/$target/." "$work/"
  fi
  echo "==== $target: ${seconds}s ===="
  if ! "$build_dir/fuzz/$target" "$work" \
      -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$target-"; then
    echo "!!!! $target found a failure; the input is under $artifacts/"
    status=1
  fi
  rm -rf "$work"
done

for script in fuzz/*/run.sh; do
  [ -f "$script" ] || continue
  echo "==== $script: ${seconds}s ===="
  if ! bash "$script" "$seconds"; then
    echo "!!!! $script found a failure"
    status=1
  fi
done
exit $status
