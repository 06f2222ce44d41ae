#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the builds and tests need from Debian's packages.
#   install-deps.sh native   the native build, its tests and benchmarks, with python3 and
#                            gettext, which list, check and embed the translations, and
#                            scdoc and man-db for the manual page
#   install-deps.sh all      also clang (sanitizers, libFuzzer), mingw-w64, Wine and what
#                            the end-to-end tests need
set -euo pipefail

what=${1:-all}
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
          # The translations: xgettext lists the texts the sources mark,
          # msgcmp and msgfmt check and compile po/*.po, and
          # cmake/embed_translations.py builds them into the program. python3 also
          # runs the Windows build's load-configuration step, the build check
          # over Quarnel.exe and the release scripts; Debian's smallest images
          # lack it.
          python3 gettext
          # quarnel-extract's manual page: scdoc makes it, man-db's man checks it.
          scdoc man-db)
if [ "$what" = all ]; then
  packages+=(clang libclang-rt-14-dev
             g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
             # Reads and writes Quarnel.exe: the load-configuration step, the
             # build check over it and the release check.
             python3-pefile
             wine wine64 fonts-wine xvfb xauth imagemagick
             # A Japanese font, without which Wine under code page 932 draws
             # every label and button caption as boxes in the screenshots.
             fonts-ipafont-gothic
             # Chinese and Korean for the window's translations under Wine,
             # in place of the fonts Wine links to (tests/e2e/run.sh).
             fonts-wqy-microhei
             # The end-to-end conditions: localedef's locale sources, useradd
             # and setpriv for the unprivileged user.
             locales passwd util-linux
             # Every file's licence and copyright (REUSE).
             reuse)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
