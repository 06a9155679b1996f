#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of the bundle and checks it as a school's machine
# would get it: its dependencies, lintian, and the six programs started from
# the unpacked package under Xvfb, each showing its window with its icon, and
# `curvenest some.cvn` opening the project.
#
#   scripts/check-package.sh [BUILD_DIR]
#
# BUILD_DIR is an existing build folder to package; without it the script
# configures and builds its own in build-package/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Xvfb, the windows, bounded waits and the cleanup of everything started.
source "$root/models/forms/tests/smoke_lib.sh"
fail() { echo "check-package: $*" >&2; exit 1; }
say() { echo "check-package: $*"; }

if [ $# -ge 1 ]; then
  build="$(cd "$1" && pwd)"
else
  build="$root/build-package"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUNDLE_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" --target bundle_installed -j "$(nproc 2>/dev/null || echo 2)" >"$SMOKE_TMP/build.log" 2>&1 || { tail -n 40 "$SMOKE_TMP/build.log" >&2; fail "build failed"; }

# ---- the package -------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$SMOKE_TMP/cpack") >"$SMOKE_TMP/cpack.log" 2>&1 || { cat "$SMOKE_TMP/cpack.log" >&2; fail "cpack failed"; }
debs=("$SMOKE_TMP"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
deb="${debs[0]}"
say "built $(basename "$deb")"
dpkg-deb --info "$deb"
depends="$(dpkg-deb --field "$deb" Depends)"
say "dependencies: $depends"
# From dpkg-shlibdeps, and the ones loaded at run time that it cannot see.
names="$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')"
for need in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libqt6printsupport6 \
            qt6-qpa-plugins fonts-wine qt6-translations-l10n; do
  grep -qxF "$need" <<<"$names" || fail "the package does not depend on $need"
done

say "lintian (no errors allowed):"
lint=0
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" >"$SMOKE_TMP/lintian.log" 2>&1 || lint=$?
grep -v '^running with root privileges' "$SMOKE_TMP/lintian.log" || echo "(no tags)"
[ "$lint" -eq 0 ] || fail "lintian reports errors"

tree="$SMOKE_TMP/root"
dpkg-deb -x "$deb" "$tree"
# The bundle's own Russian texts, which the programs load beside Qt's.
[ -s "$tree/usr/share/course-bundle/translations/course_bundle_ru.qm" ] || fail "the package carries no course_bundle_ru.qm"

# ---- the programs from the unpacked tree -------------------------------------
start_xvfb
programs=(curvenest balltoss closedloop openloop plasticid fertid)

# run_program LOG COMMAND...: starts it on the display; sets PROGRAM_PID.
run_program() {
  local log="$1"; shift
  env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$@" </dev/null >"$log" 2>&1 &
  PROGRAM_PID=$!
  SMOKE_PIDS+=("$PROGRAM_PID")
}

# window_of PID: the visible top-level window the process shows.
window_of() {
  local i id
  for i in $(seq 1 100); do
    id="$(timeout 5 xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# check_icon NAME WINDOW: _NET_WM_ICON holds a picture with visible pixels.
check_icon() {
  local icon
  icon="$(timeout 5 xprop -id "$2" -notype 32c _NET_WM_ICON)"
  awk -F'[=,]' '
    NF < 4 { exit 1 }
    { w = $2 + 0; h = $3 + 0; if (w <= 0 || h <= 0 || NF < 3 + w * h) exit 1
      for (i = 4; i < 4 + w * h; i++) if ($i + 0 >= 16777216) seen++   # alpha above zero
      printf "%dx%d icon, %d of %d pixels visible\n", w, h, seen, w * h
      exit !(seen > w * h / 4) }' <<<"$icon" || fail "$1: no window icon ($(head -c 80 <<<"$icon"))"
}

for program in "${programs[@]}"; do
  run_program "$SMOKE_TMP/$program.log" "$tree/usr/bin/$program"
  win="$(window_of "$PROGRAM_PID")" || { cat "$SMOKE_TMP/$program.log" "$SMOKE_TMP/xvfb.log" >&2; fail "$program shows no window"; }
  icon="$(check_icon "$program" "$win")"
  class="$(timeout 5 xprop -id "$win" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')"
  wanted="$(sed -n 's/^StartupWMClass=//p' "$tree/usr/share/applications/$program.desktop")"
  [ -n "$class" ] && [ "$class" = "$wanted" ] || fail "$program: window class '$class', menu entry expects '$wanted'"
  say "$program: window '$(xdotool getwindowname "$win")', class $class, $icon"
  kill "$PROGRAM_PID" 2>/dev/null || true
  wait "$PROGRAM_PID" 2>/dev/null || true
done

# ---- curvenest some.cvn ------------------------------------------------------
# Ten CR LF lines in Windows-1251: blanks, an empty slot, Cyrillic letters.
project="$SMOKE_TMP/projects"
mkdir -p "$project"
slots=('sin(x)' '' 'x^2 - 1' 'abs(x)' '' '' '' 'cos(x) \xf3\xe3\xee\xeb' '' '1/x')
expected=('sin(x)' '' 'x^2 - 1' 'abs(x)' '' '' '' 'cos(x) угол' '' '1/x')
for s in "${slots[@]}"; do printf "$s\r\n"; done >"$project/some.cvn"
cd "$project"   # the name as typed in a terminal, relative to the current folder
run_program "$SMOKE_TMP/some.log" "$tree/usr/bin/curvenest" some.cvn
cd "$root"
win="$(window_of "$PROGRAM_PID")" || { cat "$SMOKE_TMP/some.log" >&2; fail "curvenest some.cvn shows no window"; }
caption=""
for _ in $(seq 1 50); do
  caption="$(timeout 5 xdotool getwindowname "$win")"
  [ "$caption" = "Curvenest - some.cvn" ] && break
  sleep 0.1
done
[ "$caption" = "Curvenest - some.cvn" ] || fail "caption is '$caption'"
say "caption: $caption"

# Each slot's text read through the window: choose the slot in Items, select
# all of the formula box and copy it. A sentinel shows an empty box, which
# copies nothing.
focus_window "$win"
window_origin "$win"
items=($((WIN_X + 30)) $((WIN_Y + 42)))
func=($((WIN_X + 200)) $((WIN_Y + 42)))
for k in "${!expected[@]}"; do
  if [ "$k" -gt 0 ]; then
    click "${items[@]}"                 # opens the list on the current slot
    timeout 5 xdotool key Down Return   # the next slot
    sleep 0.2
  fi
  printf '<empty>' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  SMOKE_PIDS+=("$!")
  sleep 0.2
  click "${func[@]}"
  timeout 5 xdotool key ctrl+a ctrl+c
  sleep 0.2
  got="$(timeout 5 xclip -selection clipboard -o -t UTF8_STRING)"
  [ "$got" = '<empty>' ] && got=""
  [ "$got" = "${expected[$k]}" ] || fail "slot y$((k + 1)) shows '$got', the file holds '${expected[$k]}'"
  say "y$((k + 1)): '${got}'"
done
kill "$PROGRAM_PID" 2>/dev/null || true
wait "$PROGRAM_PID" 2>/dev/null || true

# ---- a bare name saved and opened, as root with a fresh HOME -----------------
# Root may write /usr/bin; the installed copy still starts its dialogs at home,
# and Qt's dialogs leave no settings file there.
source "$root/plotter/shell/tests/file_dialog_lib.sh"
home="$SMOKE_TMP/home"
mkdir -p "$home"
[ "$(id -u)" -eq 0 ] || say "not root: the dialogs are checked as $(id -un)"
run_program "$SMOKE_TMP/home.log" env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
  HOME="$home" "$tree/usr/bin/curvenest"
win="$(window_of "$PROGRAM_PID")" || { cat "$SMOKE_TMP/home.log" >&2; fail "curvenest shows no window"; }
sleep 0.5
file_command "$win" 4                 # "Сохранить как..."
answer_file_dialog "$PROGRAM_PID" "$win" bare-name
wait_caption "$win" "Curvenest - bare-name"
[ -f "$home/bare-name" ] || fail "Save as with a bare name did not write into HOME"
[ ! -e "$tree/usr/bin/bare-name" ] || fail "Save as with a bare name wrote into /usr/bin"
file_command "$win" 1                 # "Создать"
wait_caption "$win" "Curvenest - New*"
file_command "$win" 2                 # "Открыть"
answer_file_dialog "$PROGRAM_PID" "$win" bare-name
wait_caption "$win" "Curvenest - bare-name"
file_command "$win" 5                 # "Выход"
wait_exit "$PROGRAM_PID"
left="$(cd "$home" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')"
[ "$left" = "bare-name " ] || fail "HOME holds '$left', not only the saved project"
say "as $(id -un) with HOME $home: Save as and Open of a bare name use HOME, which holds only it"
say "ok"
