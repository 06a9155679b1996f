#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts balltoss under Xvfb, throws the example of the window and checks the
# picture: flight, axes and target in black on white, background pink.
source "$(dirname "${BASH_SOURCE[0]}")/../../forms/tests/smoke_lib.sh"

[ $# -eq 1 ] || fail "usage: smoke_balltoss.sh PROGRAM"
start_xvfb
start_program "$1"
win="$(find_window '^balltoss')"
sleep 0.5
window_origin "$win"

# pic1 sits at 8, 192 in the window with a 2-pixel frame; inside, y = 0 is
# row 142 and x = 30 column 273 (40 units over 365 columns, 15 over 213 rows).
pic_x=$((WIN_X + 8 + 2))
pic_y=$((WIN_Y + 192 + 2))

shoot
expect_pixel $((WIN_X + 390)) $((WIN_Y + 5)) '#FFC0FF' "window background"
expect_pixel $((pic_x + 100)) $((pic_y + 142)) '#FFFFFF' "blank picture before the throw"

type_into() {  # left top of a text box in window pixels, then the text
  click $((WIN_X + $1 + 20)) $((WIN_Y + $2 + 12))
  timeout 10 xdotool type --delay 30 "$3"
}
# The focus starts in txtA: type its angle without clicking.
focus_window "$win"
timeout 10 xdotool type --delay 30 35
type_into 48 8 18     # txtV0
type_into 48 104 30   # txtS
type_into 48 160 1    # txtH
click $((WIN_X + 152 + 40)) $((WIN_Y + 96 + 20))  # cmdCalc
sleep 0.5

shoot
expect_pixel $((pic_x + 100)) $((pic_y + 142)) '#000000' "x axis"
expect_pixel $((pic_x + 0)) $((pic_y + 20)) '#000000' "y axis"
expect_pixel $((pic_x + 273)) $((pic_y + 135)) '#000000' "target line at S = 30"
# The dot at t = 1 s of the example (x 14.75, y 5.41) shows that A = 35 was read.
expect_pixel $((pic_x + 134)) $((pic_y + 65)) '#000000' "flight dot at t = 1 s"
expect_pixel $((pic_x + 200)) $((pic_y + 200)) '#FFFFFF' "empty part of the picture"
# The verdict label shows black text on white.
[ "$(count_colour '#000000' $((WIN_X + 241)) $((WIN_Y + 105)) 110 22)" -gt 10 ] ||
  fail "no verdict shown in lblM"
echo "balltoss smoke: ok"
