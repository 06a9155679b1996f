#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts plasticid or fertid under Xvfb, runs the tree twice answering the
# question boxes from the keyboard (Return: "Да", the default; Escape: "Нет")
# and checks that each run adds a line to the list.
source "$(dirname "${BASH_SOURCE[0]}")/../../forms/tests/smoke_lib.sh"

[ $# -eq 2 ] || fail "usage: smoke_expert.sh plasticid|fertid PROGRAM"
program="$1"
SMOKE_NAME="$program"
case "$program" in
  # window caption, lst1 (left top width height), cmd1 centre, the keys of
  # the second run and the title of its last question
  plasticid) caption='^plasticid$' lst=(24 8 265 95) cmd=(156 140) second=(Escape Escape Escape) ;;
  fertid) caption='^Экспертная система$' lst=(24 16 209 100) cmd=(128 164) second=(Escape Return Return) ;;
  *) fail "unknown program $program" ;;
esac

start_xvfb
start_program "$2"
win="$(find_window "$caption")"
sleep 0.5
window_origin "$win"
lx=$((WIN_X + lst[0] + 2))
ly=$((WIN_Y + lst[1] + 2))
lw=$((lst[2] - 4))
lh=$((lst[3] - 4))

# answer TITLE KEY: waits for the question box so titled and answers it.
answer() {
  local box
  box="$(find_window "^$1\$")"
  focus_window "$box"
  timeout 10 xdotool key "$2"
  sleep 0.3
}

shoot
expect_pixel $((WIN_X + 3)) $((WIN_Y + 3)) '#008000' "window background"
[ "$(count_colour '#000000' "$lx" "$ly" "$lw" "$lh")" -eq 0 ] || fail "list not empty at start"

# The focus starts on cmd1: the first run is started with Space.
focus_window "$win"
timeout 10 xdotool key space
answer 'Первый вопрос' Return
answer 'Второй вопрос' Return
shoot
one="$(count_colour '#000000' "$lx" "$ly" "$lw" "$lh")"
[ "$one" -gt 20 ] || fail "no line after the first run"

click $((WIN_X + cmd[0])) $((WIN_Y + cmd[1]))
answer 'Первый вопрос' "${second[0]}"
answer 'Второй вопрос' "${second[1]}"
answer 'Третий вопрос' "${second[2]}"
shoot
two="$(count_colour '#000000' "$lx" "$ly" "$lw" "$lh")"
[ "$two" -gt $((one + 20)) ] || fail "no second line after the second run"
expect_pixel $((lx + lw - 5)) $((ly + lh - 5)) '#FFFFFF' "list background"
echo "$program smoke: ok"
