#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts balltoss or closedloop under Xvfb and measures the glyphs on screen:
# every "MS Sans Serif" size must come from its own strike, so a capital is
# 9 pixels tall at 8.25 pt, 10 at 9.75 pt and 12 at 12 pt.
source "$(dirname "${BASH_SOURCE[0]}")/smoke_lib.sh"

[ $# -eq 2 ] || fail "usage: font_sizes_smoke.sh balltoss|closedloop PROGRAM"
program="$1"
SMOKE_NAME="$program-fonts"

# expect_glyph NAME LEFT TOP WIDTH HEIGHT EXPECTED: the first glyph in the
# area (window pixels) is EXPECTED pixels tall; prints the height.
expect_glyph() {
  local got
  got="$(glyph_height $((WIN_X + $2)) $((WIN_Y + $3)) "$4" "$5")"
  [ "$got" = "$6" ] || fail "$1: glyph $got pixels tall, expected $6"
  echo "$got"
}

start_xvfb
start_program "$2"
case "$program" in
  balltoss)
    win="$(find_window '^balltoss')"
    sleep 0.5
    window_origin "$win"
    focus_window "$win"
    click $((WIN_X + 48 + 20)) $((WIN_Y + 8 + 12))  # txtV0, 12 pt
    timeout 10 xdotool type --delay 30 18
    click $((WIN_X + 48 + 20)) $((WIN_Y + 160 + 12))  # txtH, the window's 9.75 pt
    timeout 10 xdotool type --delay 30 1
    timeout 10 xdotool key Tab  # the text cursor leaves txtH for the empty txtA
    sleep 0.3
    shoot
    big="$(expect_glyph 'H of Label2 (12 pt)' 8 160 33 25 12)"
    expect_glyph 'A of lblA (12 pt)' 8 48 33 25 12 >/dev/null
    expect_glyph 'S of lblS (12 pt)' 8 104 33 25 12 >/dev/null
    expect_glyph '1 in txtV0 (12 pt)' 51 11 43 19 12 >/dev/null
    window="$(expect_glyph 'L of lbl4 (9.75 pt)' 168 160 33 25 10)"
    expect_glyph 'Р of Label4 (9.75 pt)' 8 80 153 17 10 >/dev/null
    expect_glyph 'В of Label5 (9.75 pt)' 8 136 121 17 10 >/dev/null
    expect_glyph '1 in txtH (9.75 pt)' 51 163 43 19 10 >/dev/null
    small="$(expect_glyph 'Б of cmdCalc (8.25 pt)' 156 100 73 33 9)"
    [ "$big" -gt "$window" ] && [ "$window" -gt "$small" ] ||
      fail "sizes out of order: 12 pt $big, 9.75 pt $window, 8.25 pt $small"
    ;;
  closedloop)
    win="$(find_window '^closedloop$')"
    sleep 0.5
    window_origin "$win"
    # The focus starts on ">": Space before any "Точка" makes X = 1.
    focus_window "$win"
    timeout 10 xdotool key space
    sleep 0.3
    shoot
    big="$(expect_glyph '1 of lblX (12 pt)' 16 160 49 33 12)"
    small="$(expect_glyph 'Т of cmd1 (8.25 pt)' 196 19 65 19 9)"
    expect_glyph 'М of cmd2 (8.25 pt)' 196 171 65 19 9 >/dev/null
    [ "$big" -gt "$small" ] || fail "12 pt read-out $big not taller than 8.25 pt caption $small"
    ;;
  *) fail "unknown program $program" ;;
esac
echo "$program font sizes: ok"
