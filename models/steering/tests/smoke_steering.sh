#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts closedloop or openloop under Xvfb, presses "Точка", ">" and
# "Мишень", and checks the red trail, the black circle and the read-out.
source "$(dirname "${BASH_SOURCE[0]}")/../../forms/tests/smoke_lib.sh"

[ $# -eq 2 ] || fail "usage: smoke_steering.sh closedloop|openloop PROGRAM"
variant="$1"
SMOKE_NAME="$variant"
case "$variant" in
  # pic1 inner area (left top size), cmd1, cmdR and cmd2 centres, window pixels
  closedloop) pic=(18 18 117) cmd1=(228 28) cmdR=(268 108) cmd2=(228 180) ;;
  openloop) pic=(18 26 149) cmd1=(244 28) cmdR=(284 108) cmd2=(244 180) ;;
  *) fail "unknown variant $variant" ;;
esac

start_xvfb
start_program "$2"
win="$(find_window "^$variant\$")"
sleep 0.5
window_origin "$win"
px=$((WIN_X + pic[0]))
py=$((WIN_Y + pic[1]))

shoot
expect_pixel $((WIN_X + 3)) $((WIN_Y + 3)) '#0000C0' "window background"
[ "$(count_colour '#FF0000' "$px" "$py" "${pic[2]}" "${pic[2]}")" -eq 0 ] || fail "red before any press"

# The focus starts on ">": Space presses it before any "Точка", which puts
# a dot at the top-left corner of the picture (X = 1 twip, Y unset).
focus_window "$win"
timeout 10 xdotool key space
sleep 0.3
shoot
expect_pixel "$px" "$py" '#FF0000' "dot of > before Точка"

click $((WIN_X + cmd1[0])) $((WIN_Y + cmd1[1]))
shoot
first="$(count_colour '#FF0000' "$px" "$py" "${pic[2]}" "${pic[2]}")"
[ "$first" -gt 0 ] || fail "no red dot after Точка"
if [ "$variant" = closedloop ]; then
  # lblX and lblY show the point as black digits on white.
  [ "$(count_colour '#000000' $((WIN_X + 17)) $((WIN_Y + 161)) 47 31)" -gt 5 ] || fail "lblX shows nothing"
  [ "$(count_colour '#000000' $((WIN_X + 89)) $((WIN_Y + 161)) 47 31)" -gt 5 ] || fail "lblY shows nothing"
else
  [ "$(count_colour '#FFFFFF' $((WIN_X + 17)) $((WIN_Y + 185)) 120 15)" -eq 0 ] || fail "openloop shows a read-out"
fi

click $((WIN_X + cmdR[0])) $((WIN_Y + cmdR[1]))
shoot
[ "$(count_colour '#FF0000' "$px" "$py" "${pic[2]}" "${pic[2]}")" -gt "$first" ] || fail "no trail after >"

click $((WIN_X + cmd2[0])) $((WIN_Y + cmd2[1]))
shoot
# The circle about the middle of the field: its left edge at x = 5.
mid=$((py + pic[2] / 2))
left=$((px + pic[2] / 4))
[ "$(count_colour '#000000' $((left - 3)) $((mid - 3)) 7 7)" -gt 0 ] || fail "no target circle"
echo "$variant smoke: ok"
