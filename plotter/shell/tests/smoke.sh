#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real plotter under its own X server, types "x" into the formula
# box, presses "Строить!" and looks for the red curve of y1 in a screenshot.
SMOKE_NAME="plotter smoke"
source "$(dirname "$0")/smoke_session.sh"

# The screen, cut to the window so that only the plotter's pixels count.
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"; }
# Counts pure red pixels and prints "count min(x+y) max(x+y)" over them.
red_pixels() {
  convert "$1" -depth 8 txt:- | awk -F'[ ,:]+' '/#FF0000/ { n++; s = $1 + $2; if (n == 1 || s < lo) lo = s; if (n == 1 || s > hi) hi = s } END { print n + 0, lo + 0, hi + 0 }'
}

shot "$work/before.png"
read -r before _ _ < <(red_pixels "$work/before.png")
[ "$before" -eq 0 ] || fail "red before anything was built ($before pixels)"

# The formula box starts with the focus; the controls sit below the menu bar,
# so a row 42 pixels down the window meets both the formula box and the button.
xdotool mousemove --window "$window" 200 42 click 1
xdotool type --window "$window" --delay 50 x
sleep 0.3
xdotool mousemove --window "$window" 430 42 click 1
sleep 1
shot "$work/after.png"

read -r count lo hi < <(red_pixels "$work/after.png")
echo "plotter smoke: $count red pixels, x+y from $lo to $hi"
# y = x across the graph: well over 300 pixels, all on one rising diagonal.
[ "$count" -ge 300 ] || fail "the curve of y1 is missing ($count red pixels)"
[ $((hi - lo)) -le 3 ] || fail "red pixels off the diagonal of y = x (x+y spans $lo..$hi)"
echo "plotter smoke: ok"
