#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page as man reads it: no warning at all, and every option that
# --help lists is described there.
#   tests/cli/man_page.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: tests/cli/man_page.sh BUILD_DIR}
# shellcheck source=../support/built_programs.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/built_programs.sh"

page=$build/quarnel-extract.1
[[ -f $page ]] || fail "$page is not built"
extract=$(find_tool quarnel-extract) || fail "quarnel-extract is not built in $build"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man --warnings says: $warnings"

text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
options=$("$extract" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u)
[[ -n $options ]] || fail "--help lists no option"
for option in $options; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$text" || fail "the manual page does not describe $option"
done
echo "PASS: man prints no warning, and the page describes $(wc -w <<<"$options") options"
