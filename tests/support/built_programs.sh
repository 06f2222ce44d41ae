# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the shell tests that run the built programs; they set `build`
# to the build folder first.
#   find_tool NAME   prints the path of the program NAME built under $build
#   fail MESSAGE     prints "FAIL: MESSAGE" and exits 1

find_tool() {
    local name=$1 candidate
    for candidate in "$build/$name" "$build/src/cli/$name" "$build/tools/mkbig/$name"; do
        if [[ -x $candidate ]]; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
