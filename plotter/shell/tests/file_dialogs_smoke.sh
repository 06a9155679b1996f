#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real file dialogs with a fresh HOME: a copy in a build tree saves a bare
# name in its own folder, an installed copy in HOME, and a run that saves and
# opens through the dialogs leaves nothing in HOME but the saved projects (no
# settings file of Qt's).
#
#   file_dialogs_smoke.sh path/to/plotter
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../../models/forms/tests/smoke_lib.sh"
source "$here/file_dialog_lib.sh"
plotter="${1:?usage: $0 path/to/plotter}"

home="$SMOKE_TMP/home"
built="$SMOKE_TMP/build"      # bin/ beside CMake's cache, as in a build tree
installed="$SMOKE_TMP/usr"    # as the install rules or the package lay it out
mkdir -p "$home" "$built/bin" "$installed/bin"
: >"$built/CMakeCache.txt"
cp "$plotter" "$built/bin/plotter"
cp "$plotter" "$installed/bin/curvenest"
start_xvfb

# run COPY: starts the copy with the fresh HOME; sets pid and win.
run() {
  start_program env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$home" "$1"
  pid="${SMOKE_PIDS[-1]}"
  win="$(find_window '^Curvenest')"
  sleep 0.5
}

run "$built/bin/plotter"
focus_window "$win"
timeout 10 xdotool type --delay 30 'sin(x)'   # the formula box has the focus
file_command "$win" 4
answer_file_dialog "$pid" "$win" "$home/saved.cvn"
wait_caption "$win" "Curvenest - saved.cvn"
[ "$(head -n1 "$home/saved.cvn")" = $'sin(x)\r' ] || fail "saved.cvn starts '$(head -c 40 "$home/saved.cvn")'"
file_command "$win" 4
answer_file_dialog "$pid" "$win" own-folder
wait_caption "$win" "Curvenest - own-folder"
[ -f "$built/bin/own-folder" ] || fail "in its build tree a bare name is not saved beside the program"
file_command "$win" 1
wait_caption "$win" "Curvenest - New*"
file_command "$win" 2
answer_file_dialog "$pid" "$win" "$home/saved.cvn"
wait_caption "$win" "Curvenest - saved.cvn"
file_command "$win" 5
wait_exit "$pid"

run "$installed/bin/curvenest"
file_command "$win" 4
answer_file_dialog "$pid" "$win" installed-copy
wait_caption "$win" "Curvenest - installed-copy"
[ -f "$home/installed-copy" ] || fail "an installed copy does not save a bare name in HOME"
[ ! -e "$installed/bin/installed-copy" ] || fail "an installed copy saves beside the program"
file_command "$win" 5
wait_exit "$pid"

left="$(cd "$home" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')"
[ "$left" = "installed-copy saved.cvn " ] || fail "HOME holds '$left', not only the saved projects"
echo "file dialogs: ok (HOME holds $left)"
