#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Covers the real plotter's graph with another window under Xvfb (no window
# manager, no compositor: the X server keeps no pixels of covered windows)
# and uncovers it. The uncovered graph must show the formulas as they stand
# then, and after an abandoned plot the grid alone; a repaint must not
# cause another.
SMOKE_NAME="plotter expose smoke"
source "$(dirname "$0")/smoke_session.sh"

shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/shot.png"; }
# count COLOUR: pixels of that colour in the last shot.
count() {
  convert "$work/shot.png" -depth 8 -format %c histogram:info:- |
    awk -v c="$1" 'toupper($0) ~ toupper(c) { n += $1 } END { print n + 0 }'
}
# lowest_red: the lowest window row that holds a red (y1) pixel, -1 for none.
lowest_red() {
  convert "$work/shot.png" -depth 8 txt:- |
    awk -F'[ ,:]+' 'BEGIN { lo = -1 } /#FF0000/ { if ($2 > lo) lo = $2 } END { print lo }'
}
red='#FF0000'
shade='#DB7093'  # the shading lines of y1
grid='#D3D3D3'

# Places a plain X window over the whole plotter window, then takes it away.
cover_and_uncover() {
  xmessage -geometry "$((WIDTH + 40))x$((HEIGHT + 40))+$((X - 20))+$((Y - 20))" cover >/dev/null 2>&1 &
  local cover=$!
  pids+=("$cover")
  visible_window --class Xmessage >/dev/null || fail "the covering window did not appear"
  sleep 0.3
  shot
  [ "$(count "$grid")" -eq 0 ] || fail "the covering window does not cover the graph"
  kill "$cover"
  wait "$cover" 2>/dev/null || true
  for _ in $(seq 25); do
    sleep 0.2
    shot
    [ "$(count "$grid")" -ge 1000 ] && break
  done
  sleep 0.5  # a drawing still under way has ended by now
  shot
}

type_formula() {
  xdotool mousemove --window "$window" 200 42 click 1
  xdotool key --window "$window" ctrl+a
  xdotool type --window "$window" --delay 40 "$1"
  sleep 0.3
}
build() { xdotool mousemove --window "$window" 430 42 click 1; sleep 0.8; }

# 1. y1 = >x drawn, then changed to x^2 without building: the old picture stays.
type_formula '>x'
build
shot
[ "$(count "$shade")" -ge 1000 ] || fail "the shading of >x is missing"
[ "$(lowest_red)" -ge $((HEIGHT * 8 / 10)) ] || fail "the line of >x does not reach the bottom"
type_formula 'x^2'
shot
[ "$(count "$shade")" -ge 1000 ] || fail "typing alone redrew the graph"

# 2. Uncovered, the graph shows x^2: no shading, red only down to the origin.
cover_and_uncover
[ "$(count "$shade")" -eq 0 ] || fail "the uncovered graph still shows >x"
[ "$(count "$red")" -ge 100 ] || fail "the uncovered graph lacks the curve of x^2"
lowest="$(lowest_red)"
[ "$lowest" -le $((HEIGHT * 6 / 10)) ] || fail "red below the origin (row $lowest): not the parabola"
echo "plotter expose smoke: x^2 shown after uncovering, lowest red row $lowest"

# A repaint causes no expose of its own: the program falls idle.
ticks() { awk '{ print $14 + $15 }' "/proc/$plotter_pid/stat"; }
before="$(ticks)"
sleep 1
busy=$(($(ticks) - before))
[ "$busy" -le 30 ] || fail "the program keeps drawing after an expose ($busy ticks in one second)"

# 3. An abandoned plot: y1 = x is drawn, y2 = abc stops the plot with a box.
type_formula 'x'
xdotool mousemove --window "$window" 25 42 click 1
sleep 0.4
xdotool key Down Return
sleep 0.3
type_formula 'abc'
build
# The box is named after the program alone; the main window's caption goes on.
visible_window --name '^Curvenest$' >/dev/null || fail "no error box"
xdotool key Return
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name '^Curvenest$' 2>/dev/null || true)" ] || fail "the error box stays open"
cover_and_uncover
[ "$(count "$red")" -eq 0 ] || fail "the curve of the abandoned plot is still shown"
[ "$(count "$grid")" -ge 1000 ] || fail "the grid is missing after the abandoned plot"
echo "plotter expose smoke: ok"
