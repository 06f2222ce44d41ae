#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a release of the last commit, from a clean clone of it, into OUT
# (default dist/):
#   Quarnel-<version>-windows-x64.zip               Quarnel.exe, README.txt, LICENSE.txt and
#                                                   THIRD-PARTY.txt (the texts in CRLF)
#   quarnel-extract-<version>-linux-x86_64.tar.gz   the static quarnel-extract, its manual page
#                                                   quarnel-extract.1, README.txt, LICENSE and
#                                                   THIRD-PARTY.txt
#   Quarnel-<version>-source.tar.gz                 the commit's source (git archive, gzip -9n)
#   SHA256SUMS                                      of the three archives
#   BUILDINFO                                       the commit and the Debian packages used
#
#   release.sh [OUT]            one build
#   release.sh --verify [OUT]   two builds, from two clones in folders of different depth,
#                               under another umask and TZ; their SHA256SUMS and BUILDINFO
#                               must be identical. On a difference both trees are kept for
#                               diffoscope and the run fails.
#
# Uncommitted changes are not part of a release. Every time in the archives
# is SOURCE_DATE_EPOCH, the last commit's time. The programs are built by the
# presets release-windows and release-linux, whatever their compiler and
# linker are.
set -euo pipefail

verify=false
if [ "${1:-}" = --verify ]; then
  verify=true
  shift
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$repo/dist}")
jobs=${JOBS:-$(nproc)}

commit=$(git -C "$repo" rev-parse HEAD)
SOURCE_DATE_EPOCH=$(git -C "$repo" log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "release.sh: uncommitted changes are left out; building commit $commit" >&2
fi

# build_release CLONE DIST: clones the commit into CLONE, builds both programs
# there and packs them into DIST.
build_release() {
  local src=$1 dist=$2
  git clone --quiet --no-checkout "$repo" "$src"
  git -C "$src" -c advice.detachedHead=false checkout --quiet --detach "$commit"
  (
    cd "$src"
    for preset in release-windows release-linux; do
      echo "== $preset in $src"
      cmake --preset "$preset" >"build-$preset.log"
      cmake --build --preset "$preset" -j "$jobs" >>"build-$preset.log"
    done
  )
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$src/build/release-linux/CMakeCache.txt")
  local tool="$src/scripts/release_tool.py"
  local stage="$src/build/stage"
  mkdir -p "$dist" "$stage"

  local builds=("$src/build/release-windows" "$src/build/release-linux")
  python3 "$tool" text --crlf "$src/docs/player-guide.txt" "$stage/README-crlf.txt"
  python3 "$tool" text --crlf "$src/LICENSE" "$stage/LICENSE-crlf.txt"
  python3 "$tool" third-party --crlf "$src/THIRD-PARTY.txt" "$stage/THIRD-PARTY-crlf.txt" "${builds[@]}"
  python3 "$tool" zip "$dist/Quarnel-$version-windows-x64.zip" \
    "Quarnel.exe=$src/build/release-windows/Quarnel.exe:755" \
    "README.txt=$stage/README-crlf.txt:644" \
    "LICENSE.txt=$stage/LICENSE-crlf.txt:644" \
    "THIRD-PARTY.txt=$stage/THIRD-PARTY-crlf.txt:644"

  local name="quarnel-extract-$version-linux-x86_64"
  mkdir -p "$stage/$name"
  python3 "$tool" text "$src/docs/player-guide.txt" "$stage/$name/README.txt"
  python3 "$tool" text "$src/LICENSE" "$stage/$name/LICENSE"
  python3 "$tool" third-party "$src/THIRD-PARTY.txt" "$stage/$name/THIRD-PARTY.txt" "${builds[@]}"
  cp "$src/build/release-linux/quarnel-extract" "$src/build/release-linux/quarnel-extract.1" "$stage/$name/"
  chmod 0755 "$stage/$name" "$stage/$name/quarnel-extract"
  chmod 0644 "$stage/$name/README.txt" "$stage/$name/LICENSE" "$stage/$name/THIRD-PARTY.txt" \
    "$stage/$name/quarnel-extract.1"
  tar -C "$stage" --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" \
      --owner=0 --group=0 --numeric-owner -cf - "$name" | gzip -9n >"$dist/$name.tar.gz"

  # The source the GPL asks for beside the programs. git's own gzip may
  # differ between git versions; gzip -9n does not.
  local source="Quarnel-$version-source.tar.gz"
  git -C "$src" archive --format=tar --prefix="quarnel-$version/" "$commit" | gzip -9n >"$dist/$source"

  (cd "$dist" && sha256sum "Quarnel-$version-windows-x64.zip" "$name.tar.gz" "$source" >SHA256SUMS)
  python3 "$tool" buildinfo --version "$version" --commit "$commit" \
    "$src/build/release-windows:Quarnel" "$src/build/release-linux:quarnel-extract" >"$dist/BUILDINFO"
}

python3() { "$python" "$@"; }
# Debian's own, whose version and zlib BUILDINFO names.
python=$(command -v /usr/bin/python3 python3 | head -n 1)

work=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-release.XXXXXX")
trap 'echo "release.sh failed; the build trees are kept in $work" >&2' ERR
start=$SECONDS
if ! $verify; then
  build_release "$work/quarnel" "$work/dist"
else
  # Different depths, umasks and time zones: none of them may reach the bytes.
  (umask 022 && TZ=UTC build_release "$work/a/quarnel" "$work/a/dist")
  (umask 077 && TZ=Pacific/Kiritimati build_release "$work/b/c/d/quarnel" "$work/b/c/d/dist")
  for f in SHA256SUMS BUILDINFO; do
    if ! cmp -s "$work/a/dist/$f" "$work/b/c/d/dist/$f"; then
      echo "release.sh --verify: the two builds differ in $f:" >&2
      diff "$work/a/dist/$f" "$work/b/c/d/dist/$f" >&2 || true
      echo "Both trees are kept; compare them with" >&2
      echo "  diffoscope $work/a/dist $work/b/c/d/dist" >&2
      echo "  diffoscope $work/a/quarnel/build $work/b/c/d/quarnel/build" >&2
      exit 1
    fi
  done
  echo "release.sh --verify: the two builds are identical"
  mv "$work/a/dist" "$work/dist"
fi

mkdir -p "$out"
rm -f "$out"/Quarnel-*-windows-x64.zip "$out"/quarnel-extract-*-linux-x86_64.tar.gz \
      "$out"/Quarnel-*-source.tar.gz "$out/SHA256SUMS" "$out/BUILDINFO"
cp "$work/dist/"* "$out/"
rm -rf "$work"
echo "Release of $commit in $out ($((SECONDS - start)) s):"
(cd "$out" && cat SHA256SUMS)
