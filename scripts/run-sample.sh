#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The main job: build the native tools, make the sample campaign archive and
# extract it with quarnel-extract, as the window would.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh native
cmake --preset native >/dev/null
cmake --build --preset native --target quarnel-extract mkbig

out=build/native/sample
rm -rf "$out" && mkdir -p "$out/Data" "$out/Maps"
build/native/mkbig sample "$out/Data/MapsCampaign.big"
build/native/quarnel-extract "$out/Data/MapsCampaign.big" "$out/Maps"
echo "Maps written under $out/Maps, title list at $out/Data/mod.str"
