#!/usr/bin/env bash
# End-to-end tests of Quarnel.exe under Wine.
#   bash tests/e2e/run.sh WINDOWS_BUILD_DIR NATIVE_BUILD_DIR [SCENARIO...]
# Starts Xvfb on a free display, makes one Wine prefix as a template, and runs
# every scenario of quarnel-e2e.exe (or the named ones) in a fresh copy of it,
# each bounded in time. Screenshots land in WINDOWS_BUILD_DIR/e2e-shots.
# Prints "N passed, N failed" and exits non-zero on any failure.
set -u

if [ $# -lt 2 ]; then
  echo "usage: $0 WINDOWS_BUILD_DIR NATIVE_BUILD_DIR [SCENARIO...]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
win=$(cd "$1" && pwd)
native=$(realpath -m "$2")
shift 2

exe=$win/Quarnel.exe
drv=$win/quarnel-e2e.exe
golden=$here/golden/mod.str
for f in "$exe" "$drv" "$golden"; do
  [ -f "$f" ] || { echo "missing $f (build the windows preset first)" >&2; exit 1; }
done
for t in wine wineserver Xvfb import; do
  command -v "$t" >/dev/null || { echo "missing $t (install wine, xvfb, imagemagick)" >&2; exit 1; }
done

scenario_seconds=${E2E_SCENARIO_SECONDS:-240}
work=$win/e2e-work
shots=$win/e2e-shots
rm -rf "$work"
mkdir -p "$work" "$shots"
rm -f "$shots"/*.req

export WINEDEBUG=-all
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="

# The driver runs inside Wine and sees the host's files on drive Z:.
winpath() {
  local p
  p=$(realpath -m "$1")
  printf 'Z:%s' "${p//\//\\}"
}

xvfb_pid=
shooter_pid=
prefixes=()
cleanup() {
  [ -n "$shooter_pid" ] && kill "$shooter_pid" 2>/dev/null
  for p in "${prefixes[@]}"; do
    [ -d "$p" ] && WINEPREFIX=$p wineserver -k 2>/dev/null
  done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

display=
for n in $(seq 90 150); do
  if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb-$n.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.1
  done
  if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
    display=:$n
    break
  fi
  xvfb_pid=
done
[ -n "$display" ] || { echo "no free X display for Xvfb" >&2; exit 1; }
export DISPLAY=$display
echo "Xvfb on $DISPLAY"

template=$work/template
prefixes+=("$template")
echo "Making the Wine prefix template"
if ! WINEPREFIX=$template timeout 300 wine wineboot -i >"$work/wineboot.log" 2>&1; then
  echo "wineboot failed:" >&2
  cat "$work/wineboot.log" >&2
  exit 1
fi
# A Wine desktop of its own draws the window frames, which Xvfb without a
# window manager would leave out of the screenshots.
WINEPREFIX=$template wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
WINEPREFIX=$template wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
WINEPREFIX=$template timeout 60 wineserver -w

# The driver asks for a screenshot by creating NAME.req and waits for it to go.
(
  while :; do
    for req in "$shots"/*.req; do
      [ -e "$req" ] || continue
      name=$(basename "$req" .req)
      import -display "$DISPLAY" -window root "$shots/$name.png" 2>/dev/null ||
        echo "screenshot $name failed" >&2
      rm -f "$req"
    done
    sleep 0.2
  done
) &
shooter_pid=$!

# mkbig's sample archive and the files that extracting it must give.
sample_args=()
if [ -x "$native/mkbig" ]; then
  mkdir -p "$work/sample"
  if "$native/mkbig" sample "$work/sample/MapsCampaign.big" --scale 0.1 --tree "$work/sample/tree" >/dev/null; then
    sample_args=(--sample "$(winpath "$work/sample")")
  else
    echo "mkbig sample failed; the sample scenario will fail" >&2
  fi
else
  echo "no $native/mkbig (build the native preset); the sample scenario will fail" >&2
fi

if [ $# -gt 0 ]; then
  scenarios=("$@")
else
  mapfile -t scenarios < <(WINEPREFIX=$template timeout 60 wine "$drv" list | tr -d '\r')
  WINEPREFIX=$template timeout 60 wineserver -w
fi
[ ${#scenarios[@]} -gt 0 ] || { echo "the driver lists no scenario" >&2; exit 1; }

passed=0
failed=0
failed_names=()
for s in "${scenarios[@]}"; do
  pfx=$work/pfx-$s
  rm -rf "$pfx"
  cp -a "$template" "$pfx"
  prefixes+=("$pfx")
  echo "== $s"
  WINEPREFIX=$pfx timeout -k 10 "$scenario_seconds" wine "$drv" run "$s" \
    --exe "$(winpath "$exe")" --golden "$(winpath "$golden")" --shots "$(winpath "$shots")" \
    "${sample_args[@]}"
  rc=$?
  [ $rc -eq 124 ] && echo "FAIL $s: timed out after $scenario_seconds s"
  WINEPREFIX=$pfx wineserver -k 2>/dev/null
  WINEPREFIX=$pfx timeout 30 wineserver -w 2>/dev/null
  rm -rf "$pfx"
  if [ $rc -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failed_names+=("$s")
  fi
done

echo
[ $failed -gt 0 ] && echo "failed: ${failed_names[*]}"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
