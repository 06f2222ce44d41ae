#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a fresh Debian machine and runs every test: every file's licence,
# the native unit tests, the same tests under ASan/UBSan, bounded fuzz runs,
# the Windows cross build, the build check over Quarnel.exe, the release built
# twice and checked, and the end-to-end tests of Quarnel.exe under Wine (last,
# so that their count closes the output).
#   FUZZ_SECONDS=N   time for each fuzz target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
# CI alone takes a warning for an error; the presets, and so the release, do not.
werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON
step() { printf '\n==== %s ====\n' "$*"; }

step "Installing packages"
bash scripts/install-deps.sh all
# The exe checks need pefile, Debian's python3-pefile, which a python3 of
# pyenv or a venv ahead of /usr/bin on PATH lacks.
pe_python=
for p in python3 /usr/bin/python3; do
  if "$p" -c 'import pefile' 2>/dev/null; then pe_python=$p; break; fi
done
[ -n "$pe_python" ] || { echo "no python3 with pefile: install Debian's python3-pefile" >&2; exit 1; }

step "Every file says its licence (REUSE)"
reuse lint

step "Native build and unit tests"
cmake --preset native "$werror"
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

step "Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize "$werror"
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

step "Fuzz targets, ${FUZZ_SECONDS:-60} s each"
bash fuzz/run_all.sh "${FUZZ_SECONDS:-60}"

step "Windows build"
cmake --preset windows "$werror"
cmake --build --preset windows -j "$jobs"

step "Build check of Quarnel.exe: where it loads DLLs from, hardening; each rule on a fixture it fails on"
"$pe_python" tests/pe/check_exe.py build/windows/Quarnel.exe build/windows/quarnel-not-elevated.exe
"$pe_python" tests/pe/check_exe_test.py build/windows/Quarnel.exe

step "Release: built twice, from two clones in other folders, and compared"
bash scripts/release.sh --verify dist

step "Release checks: the archives, the static quarnel-extract in an empty root, the tested Quarnel.exe"
"$pe_python" scripts/check-release.py dist build/native build/windows

step "End-to-end tests of Quarnel.exe under Wine"
bash tests/e2e/run.sh build/windows build/native
