#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets (the `fuzz` preset, clang) and runs the
# whole-run target for SECONDS on a scratch copy of the seed corpus, so that
# the committed corpus only changes by hand.
#   fuzz/archive/run.sh SECONDS [extra libFuzzer flags...]
set -euo pipefail

seconds=${1:?usage: fuzz/archive/run.sh SECONDS [libFuzzer flags...]}
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUARNEL_FUZZ_BUILD:-$root/build/fuzz}

cmake --preset fuzz -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target fuzz_extraction_run -j2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root"/fuzz/archive/corpus/* "$work"/

# Failing inputs land in the current folder as crash-*/oom-*/timeout-*.
"$build"/fuzz/archive/fuzz_extraction_run "$work" -dict="$root"/fuzz/archive/archive.dict \
    -max_total_time="$seconds" -rss_limit_mb=2560 -timeout=20 -print_final_stats=1 "$@"
