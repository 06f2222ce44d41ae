#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end tests of Quarnel.exe under Wine.
#   bash tests/e2e/run.sh WINDOWS_BUILD_DIR NATIVE_BUILD_DIR [SCENARIO...]
# Starts Xvfb on a free display, makes one Wine prefix as a template, and runs
# every scenario of quarnel-e2e.exe (or the named ones) in a fresh copy of it,
# each bounded in time, under the conditions that the driver's `list` states
# for it (user=ordinary, locale=NAME, dpi=N; see README.md). Screenshots land
# in WINDOWS_BUILD_DIR/e2e-shots. Prints "N passed, N failed" and exits
# non-zero on any failure.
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
# Quarnel.exe with an elevation query that says "not elevated", for the
# scenarios of the elevated title-list step (Wine makes every process elevated).
exe_not_elevated=$win/quarnel-not-elevated.exe
drv=$win/quarnel-e2e.exe
# A DLL that leaves a marker where it is loaded, planted beside the program.
planted=$win/quarnel-planted.dll
golden=$(cd "$here/../support/golden" && pwd)/mod.str
for f in "$exe" "$exe_not_elevated" "$drv" "$planted" "$golden"; do
  [ -f "$f" ] || { echo "missing $f (build the windows preset first)" >&2; exit 1; }
done
for t in wine wineserver Xvfb import; do
  command -v "$t" >/dev/null || { echo "missing $t (install wine, xvfb, imagemagick)" >&2; exit 1; }
done
# Wine's own Tahoma and Marlett, which Debian's Wine does not find by itself:
# without them the window is measured in a CJK fallback and the frame's
# buttons are drawn as letters.
wine_fonts=/usr/share/wine/fonts
for f in tahoma.ttf tahomabd.ttf marlett.ttf; do
  [ -f "$wine_fonts/$f" ] || { echo "missing $wine_fonts/$f (install fonts-wine)" >&2; exit 1; }
done

scenario_seconds=${E2E_SCENARIO_SECONDS:-240}
# The unprivileged account that user=ordinary scenarios run as.
ordinary_user=quarnel-e2e
shots=$win/e2e-shots
mkdir -p "$shots"
rm -f "$shots"/*.req
# Under /tmp rather than the build folder, so that the ordinary user can reach
# it whatever the permissions of the folders above the checkout.
work=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-e2e.XXXXXX") || exit 1
chmod 755 "$work"

# E2E_WINEDEBUG=+seh (or any channel list) shows what Wine logs, e.g. of exceptions.
export WINEDEBUG=${E2E_WINEDEBUG:--all}
# No Mono or Gecko installer prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Scenarios without a locale of their own run under C.UTF-8, whatever the
# caller's: Wine then uses code page 1252 and UTF-8 for Unix file names. Under
# plain C (LANG unset) it refuses every file name outside ASCII.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE LOCPATH

# The driver runs inside Wine and sees the host's files on drive Z:.
winpath() {
  local p
  p=$(realpath -m "$1")
  printf 'Z:%s' "${p//\//\\}"
}

xvfb_pid=
shooter_pid=
prefixes=()      # every prefix made, and who owns it, for the clean-up
prefix_users=()
cleanup() {
  [ -n "$shooter_pid" ] && kill "$shooter_pid" 2>/dev/null
  local i
  for i in "${!prefixes[@]}"; do
    [ -d "${prefixes[$i]}" ] && as "${prefix_users[$i]}" env WINEPREFIX="${prefixes[$i]}" wineserver -k 2>/dev/null
  done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# --- Users --------------------------------------------------------------------
# as USER CMD...: runs CMD as root (this script's own user) or as the ordinary
# user, with this script's environment and a home of that user's own. runas
# holds the command prefix that does it, for use under timeout.
ordinary_uid=
ordinary_gid=
ordinary_error=
runas=()
set_runas() {
  if [ "$1" = root ]; then
    runas=()
  else
    runas=(setpriv --reuid="$ordinary_uid" --regid="$ordinary_gid" --init-groups
           env -u XDG_RUNTIME_DIR HOME="$work/home-$ordinary_user" USER="$ordinary_user"
           LOGNAME="$ordinary_user")
  fi
}
as() {
  set_runas "$1"
  shift
  "${runas[@]}" "$@"
}

# Creates the ordinary user once (CI runs as root) and its home in the work
# folder. Sets ordinary_error and fails when that cannot be done.
ensure_ordinary_user() {
  [ -n "$ordinary_uid" ] && return 0
  [ -n "$ordinary_error" ] && return 1
  if [ "$(id -u)" -ne 0 ]; then
    ordinary_error="user=ordinary needs run.sh to run as root, to create and become the user $ordinary_user"
    return 1
  fi
  if ! id "$ordinary_user" >/dev/null 2>&1 &&
     ! useradd --system --user-group --no-create-home --home-dir /nonexistent \
       --shell /usr/sbin/nologin "$ordinary_user" >"$work/useradd.log" 2>&1; then
    ordinary_error="cannot create the user $ordinary_user: $(cat "$work/useradd.log")"
    return 1
  fi
  ordinary_uid=$(id -u "$ordinary_user")
  ordinary_gid=$(id -g "$ordinary_user")
  install -d -o "$ordinary_uid" -g "$ordinary_gid" "$work/home-$ordinary_user" "$work/shots-$ordinary_user"
  # The build folder may be out of the user's reach: it gets copies.
  install -d "$work/in"
  cp "$exe" "$exe_not_elevated" "$drv" "$planted" "$golden" "$work/in/"
}

# --- Prefixes -----------------------------------------------------------------
# The template prefix of each user, made when a scenario first needs it (Wine
# refuses a prefix that another user owns). template_of WHO sets template.
declare -A templates=()
template=
template_of() {
  local who=$1 t=$work/template-$1
  if [ -z "${templates[$who]:-}" ]; then
    prefixes+=("$t")
    prefix_users+=("$who")
    [ "$who" = root ] || install -d -o "$ordinary_uid" -g "$ordinary_gid" "$t"
    echo "Making the Wine prefix template of $who"
    if ! as "$who" env WINEPREFIX="$t" timeout 300 wine wineboot -i >"$work/wineboot-$who.log" 2>&1; then
      echo "wineboot failed:" >&2
      cat "$work/wineboot-$who.log" >&2
      return 1
    fi
    as "$who" cp "$wine_fonts/tahoma.ttf" "$wine_fonts/tahomabd.ttf" "$wine_fonts/marlett.ttf" \
      "$t/drive_c/windows/Fonts/" || { echo "cannot copy Wine's fonts into $t" >&2; return 1; }
    # A Wine desktop of its own draws the window frames, which Xvfb without a
    # window manager would leave out of the screenshots.
    as "$who" env WINEPREFIX="$t" wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    as "$who" env WINEPREFIX="$t" wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
    # The CJK fonts that Wine links to Tahoma and the message font, drawn
    # with the one CJK font installed (fonts-wqy-microhei).
    for face in SimSun 'MS Gothic' Gulim PMingLiU 'Microsoft YaHei'; do
      as "$who" env WINEPREFIX="$t" wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" \
        /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
    done
    as "$who" env WINEPREFIX="$t" timeout 60 wineserver -w
    templates[$who]=$t
  fi
  template=${templates[$who]}
}

# --- Locales ------------------------------------------------------------------
# locale_vars NAME: sets locale_env to the variables that give Wine the locale
# NAME ("ja_JP.UTF-8"). A locale the system lacks is built with localedef into
# the work folder, and LOCPATH points there.
locale_env=()
locale_vars() {
  local name=$1 dir=$work/locales/$1
  locale_env=(LANG="$name" LC_ALL="$name")
  local norm
  norm=$(printf '%s' "$name" | tr 'A-Z' 'a-z' | tr -d '-')
  if locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-' | grep -qxF "$norm"; then
    return 0
  fi
  if [ ! -e "$dir/LC_CTYPE" ]; then
    case $name in
      *.*) ;;
      *) echo "locale $name has no character set (write it as ll_CC.CHARSET)" >&2; return 1 ;;
    esac
    mkdir -p "$work/locales"
    # localedef warns about some locales' data and still builds them.
    timeout 120 localedef -i "${name%%.*}" -f "${name#*.}" "$dir" >"$work/localedef.log" 2>&1
    if [ ! -e "$dir/LC_CTYPE" ]; then
      echo "localedef could not build $name:" >&2
      cat "$work/localedef.log" >&2
      return 1
    fi
  fi
  locale_env+=(LOCPATH="$work/locales")
}

# --- Display ------------------------------------------------------------------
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

template_of root || exit 1

# The driver asks for things that only this script can do with request files
# in the screenshot folder, and waits for each to go. The ordinary user's
# driver asks in a folder of that user's own.
#   NAME.req       a screenshot of the display, NAME.png
#   NAME.protect   holds a Unix path in a scenario's prefix: that folder goes
#                  to root, writable by root alone (chown -R, chmod -R 755/644)
#   NAME.link      holds two lines, a Unix path in a scenario's prefix and the
#                  path a symbolic link made there points to (Wine makes none)
work_real=$(realpath "$work")
(
  while :; do
    for req in "$shots"/*.req "$work/shots-$ordinary_user"/*.req; do
      [ -e "$req" ] || continue
      name=$(basename "$req" .req)
      import -display "$DISPLAY" -window root "$(dirname "$req")/$name.png" 2>/dev/null ||
        echo "screenshot $name failed" >&2
      rm -f "$req"
    done
    for req in "$shots"/*.link "$work/shots-$ordinary_user"/*.link; do
      [ -e "$req" ] || continue
      { IFS= read -r link; IFS= read -r points_to; } <"$req"
      parent=$(realpath -e -- "$(dirname -- "$link")" 2>/dev/null)
      case $parent in
        "$work_real"/pfx-*/*) ln -s -- "$points_to" "$parent/$(basename -- "$link")" ||
                                echo "could not link $link" >&2 ;;
        *) echo "not linking ${link:-nothing}: outside the scenarios' prefixes" >&2 ;;
      esac
      rm -f "$req"
    done
    for req in "$work/shots-$ordinary_user"/*.protect; do
      [ -e "$req" ] || continue
      target=$(realpath -e -- "$(cat "$req")" 2>/dev/null)
      case $target in
        "$work_real"/pfx-*/*) chown -R root:root -- "$target" && chmod -R u=rwX,go=rX -- "$target" ;;
        *) echo "not protecting ${target:-a missing folder}: outside the scenarios' prefixes" >&2 ;;
      esac
      rm -f "$req"
    done
    sleep 0.2
  done
) &
shooter_pid=$!

# mkbig's sample archive and the files that extracting it must give.
sample_dir=
if [ -x "$native/mkbig" ]; then
  mkdir -p "$work/sample"
  if "$native/mkbig" sample "$work/sample/MapsCampaign.big" --scale 0.1 --tree "$work/sample/tree" >/dev/null; then
    sample_dir=$work/sample
  else
    echo "mkbig sample failed; the sample scenario will fail" >&2
  fi
else
  echo "no $native/mkbig (build the native preset); the sample scenario will fail" >&2
fi

# Every scenario with its conditions: "NAME [ATTRIBUTE=VALUE...]".
mapfile -t listed < <(WINEPREFIX=${templates[root]} timeout 60 wine "$drv" list | tr -d '\r')
WINEPREFIX=${templates[root]} timeout 60 wineserver -w
declare -A conditions=()
all=()
for line in "${listed[@]}"; do
  read -r name attrs <<<"$line"
  [ -n "$name" ] || continue
  all+=("$name")
  conditions[$name]=$attrs
done
if [ $# -gt 0 ]; then
  scenarios=("$@")
else
  scenarios=("${all[@]}")
fi
[ ${#scenarios[@]} -gt 0 ] || { echo "the driver lists no scenario" >&2; exit 1; }

# Runs one scenario; returns the driver's status, or 1 when its conditions
# cannot be set up.
run_scenario() {
  local s=$1 who=root locale= dpi= a
  for a in ${conditions[$s]:-}; do
    case $a in
      user=ordinary) who=ordinary ;;
      user=root) ;;
      locale=*) locale=${a#locale=} ;;
      dpi=*) dpi=${a#dpi=} ;;
      *) echo "FAIL $s: unknown condition $a"; return 1 ;;
    esac
  done
  [ -n "${conditions[$s]:-}" ] && echo "   conditions:${conditions[$s]}"

  local in_exe=$exe in_exe_not_elevated=$exe_not_elevated in_drv=$drv in_planted=$planted in_golden=$golden
  local in_shots=$shots
  if [ "$who" = ordinary ]; then
    ensure_ordinary_user || { echo "FAIL $s: $ordinary_error"; return 1; }
    in_exe=$work/in/Quarnel.exe
    in_exe_not_elevated=$work/in/quarnel-not-elevated.exe
    in_drv=$work/in/quarnel-e2e.exe
    in_planted=$work/in/quarnel-planted.dll
    in_golden=$work/in/mod.str
    in_shots=$work/shots-$ordinary_user
  fi
  local env_vars=()
  if [ -n "$locale" ]; then
    locale_vars "$locale" || { echo "FAIL $s: the locale $locale cannot be set up"; return 1; }
    env_vars+=("${locale_env[@]}")
  fi

  template_of "$who" || { echo "FAIL $s: no prefix template for $who"; return 1; }
  local pfx=$work/pfx-$s
  rm -rf "$pfx"
  cp -a "$template" "$pfx"
  prefixes+=("$pfx")
  prefix_users+=("$who")
  env_vars+=(WINEPREFIX="$pfx")

  if [ -n "$dpi" ]; then
    as "$who" env "${env_vars[@]}" timeout 60 wine reg add 'HKCU\Control Panel\Desktop' \
      /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
      { echo "FAIL $s: cannot set LogPixels to $dpi"; return 1; }
  fi

  local args=(--exe "$(winpath "$in_exe")" --exe-not-elevated "$(winpath "$in_exe_not_elevated")"
              --golden "$(winpath "$in_golden")" --shots "$(winpath "$in_shots")"
              --planted-dll "$(winpath "$in_planted")")
  [ -n "$sample_dir" ] && args+=(--sample "$(winpath "$sample_dir")")
  local rc
  set_runas "$who"
  timeout -k 10 "$scenario_seconds" "${runas[@]}" env "${env_vars[@]}" wine "$in_drv" run "$s" "${args[@]}"
  rc=$?
  [ $rc -eq 124 ] && echo "FAIL $s: timed out after $scenario_seconds s"
  as "$who" env WINEPREFIX="$pfx" wineserver -k 2>/dev/null
  as "$who" env WINEPREFIX="$pfx" timeout 30 wineserver -w 2>/dev/null
  rm -rf "$pfx"
  [ "$in_shots" = "$shots" ] || mv -f "$in_shots"/*.png "$shots"/ 2>/dev/null
  return $rc
}

passed=0
failed=0
failed_names=()
for s in "${scenarios[@]}"; do
  echo "== $s"
  if run_scenario "$s"; then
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
