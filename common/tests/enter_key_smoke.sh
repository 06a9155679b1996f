#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts each of the six programs under one private Xvfb, moves the focus to
# a push button with Tab and presses Enter (or the keypad's Enter), and checks
# in a screenshot that the button's click happened; Enter in an edit box
# before that changes nothing, and the question boxes answer Enter as before.
# Xvfb, the windows, bounded waits and the cleanup of everything started.
source "$(dirname "${BASH_SOURCE[0]}")/../../models/forms/tests/smoke_lib.sh"
[ $# -eq 6 ] || fail "usage: $0 PLOTTER BALLTOSS CLOSEDLOOP OPENLOOP PLASTICID FERTID"
plotter="$1" balltoss="$2" closedloop="$3" openloop="$4" plasticid="$5" fertid="$6"
export HOME="$SMOKE_TMP/home"
mkdir -p "$HOME"
start_xvfb

# open PROGRAM CAPTION-REGEX: starts it with the focus in its window; sets WIN_X, WIN_Y.
open() {
  SMOKE_NAME="enter key, $(basename "$1")"
  start_program "$1"
  program_pid=$!
  win="$(find_window "$2")"
  sleep 0.3
  window_origin "$win"
  focus_window "$win"
}
close() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}
key() { timeout 10 xdotool key "$@"; sleep 0.15; }
# colour_in COLOUR X Y W H: how many pixels of the colour an area of the window holds now.
colour_in() {
  shoot
  count_colour "$1" $((WIN_X + $2)) $((WIN_Y + $3)) "$4" "$5"
}

# The focus starts in the formula box; the graph lies below the menu bar.
open "$plotter" '^Curvenest'
timeout 10 xdotool type --delay 40 x
key Return
[ "$(colour_in '#FF0000' 10 50 389 407)" -eq 0 ] || fail "Enter in the formula box drew the curves"
key Tab
key Return
red="$(colour_in '#FF0000' 10 50 389 407)"
[ "$red" -ge 300 ] || fail "Enter on Строить! drew no curve ($red red pixels)"
close

# txtV0, txtS, txtH, then txtA, which keeps the focus (window pixels of the boxes).
open "$balltoss" '^balltoss'
for field in "48 8 18" "48 104 30" "48 160 1" "48 48 35"; do
  read -r fx fy text <<<"$field"
  click $((WIN_X + fx + 20)) $((WIN_Y + fy + 12))
  timeout 10 xdotool type --delay 30 "$text"
done
key KP_Enter
[ "$(colour_in '#000000' 10 194 365 213)" -eq 0 ] || fail "Enter in txtA threw the ball"
key Tab
key KP_Enter
black="$(colour_in '#000000' 10 194 365 213)"
[ "$black" -gt 50 ] || fail "keypad Enter on Бросок drew no throw ($black black pixels)"
close

# The focus starts on ">"; four Tabs reach "Точка", which puts the point.
for variant in closedloop openloop; do
  case "$variant" in
    closedloop) open "$closedloop" '^closedloop$'; pic=(18 18 117 117) ;;
    openloop) open "$openloop" '^openloop$'; pic=(18 26 149 149) ;;
  esac
  key Tab Tab Tab Tab
  [ "$(colour_in '#FF0000' "${pic[@]}")" -eq 0 ] || fail "a point before Enter"
  key Return
  [ "$(colour_in '#FF0000' "${pic[@]}")" -gt 0 ] || fail "Enter on Точка put no point"
  close
done

# The focus starts on cmd1; Tab goes to the list and back. Enter starts the
# tree; in the question boxes Enter stays "Да", the default.
for expert in plasticid fertid; do
  case "$expert" in
    plasticid) open "$plasticid" '^plasticid$'; lst=(26 10 261 91) ;;
    fertid) open "$fertid" '^Экспертная система$'; lst=(26 18 205 96) ;;
  esac
  key Tab Tab
  key Return
  box="$(find_window '^Первый вопрос$')" || fail "Enter on the start button asked nothing"
  focus_window "$box"
  key Return
  box="$(find_window '^Второй вопрос$')" || fail "Enter in the question box did not answer Да"
  focus_window "$box"
  key Return
  for _ in $(seq 20); do [ "$(colour_in '#000000' "${lst[@]}")" -gt 20 ] && break; sleep 0.1; done
  [ "$(colour_in '#000000' "${lst[@]}")" -gt 20 ] || fail "no answer in the list after two times Да"
  close
done
echo "enter key smoke: ok"
