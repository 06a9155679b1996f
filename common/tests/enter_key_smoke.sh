#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts each of the six programs under one private Xvfb, moves the focus to
# a push button with Tab and presses Enter (or the keypad's Enter), and checks
# in a screenshot that the button's click happened; Enter in an edit box
# before that changes nothing, and the question boxes answer Enter as before.
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: $0 PLOTTER BALLTOSS CLOSEDLOOP OPENLOOP PLASTICID FERTID" >&2; exit 2; }
plotter="$1" balltoss="$2" closedloop="$3" openloop="$4" plasticid="$5" fertid="$6"

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
program_name=""
fail() { echo "enter key smoke, $program_name: $*" >&2; [ -f "$work/program.log" ] && sed 's/^/program: /' "$work/program.log" >&2; exit 1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
export HOME="$work/home"
mkdir -p "$HOME"

# start PROGRAM CAPTION-REGEX: runs it and sets win, WX, WY to its window.
start() {
  env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$1" </dev/null >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  win="$(wait_window "$2")" || fail "the window did not appear"
  sleep 0.4
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(timeout 5 xdotool getwindowgeometry --shell "$win")"
  WX=$X WY=$Y
  timeout 10 xdotool windowfocus --sync "$win" || fail "the window takes no focus"
  sleep 0.2
}
stop() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}
wait_window() {
  local id
  for _ in $(seq 100); do
    id="$(timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
key() { timeout 10 xdotool key "$@"; sleep 0.15; }
# count COLOUR X Y W H: pixels of the colour in an area of the window.
count() {
  import -window root -crop "$4x$5+$((WX + $2))+$((WY + $3))" +repage "$work/shot.png"
  convert "$work/shot.png" -depth 8 txt:- | grep -ci "$1" || true
}
click() {
  timeout 10 xdotool mousemove "$((WX + $1))" "$((WY + $2))"
  sleep 0.1
  timeout 10 xdotool click 1
  sleep 0.2
}

program_name=plotter
start "$plotter" '^Curvenest'
# The focus starts in the formula box; the graph lies below the menu bar.
timeout 10 xdotool type --delay 40 x
key Return
[ "$(count '#FF0000' 10 50 389 407)" -eq 0 ] || fail "Enter in the formula box drew the curves"
key Tab
key Return
red="$(count '#FF0000' 10 50 389 407)"
[ "$red" -ge 300 ] || fail "Enter on Строить! drew no curve ($red red pixels)"
stop

program_name=balltoss
start "$balltoss" '^balltoss'
# txtV0, txtS, txtH, then txtA, which keeps the focus (window pixels of the boxes).
for field in "48 8 18" "48 104 30" "48 160 1" "48 48 35"; do
  read -r fx fy text <<<"$field"
  click $((fx + 20)) $((fy + 12))
  timeout 10 xdotool type --delay 30 "$text"
done
key KP_Enter
[ "$(count '#000000' 10 194 365 213)" -eq 0 ] || fail "Enter in txtA threw the ball"
key Tab
key KP_Enter
black="$(count '#000000' 10 194 365 213)"
[ "$black" -gt 50 ] || fail "keypad Enter on Бросок drew no throw ($black black pixels)"
stop

# The focus starts on ">"; four Tabs reach "Точка", which puts the point.
for variant in closedloop openloop; do
  program_name=$variant
  case "$variant" in
    closedloop) start "$closedloop" '^closedloop$'; pic=(18 18 117) ;;
    openloop) start "$openloop" '^openloop$'; pic=(18 26 149) ;;
  esac
  key Tab Tab Tab Tab
  [ "$(count '#FF0000' "${pic[0]}" "${pic[1]}" "${pic[2]}" "${pic[2]}")" -eq 0 ] || fail "a point before Enter"
  key Return
  [ "$(count '#FF0000' "${pic[0]}" "${pic[1]}" "${pic[2]}" "${pic[2]}")" -gt 0 ] || fail "Enter on Точка put no point"
  stop
done

# The focus starts on cmd1; Tab goes to the list and back. Enter starts the
# tree; in the question boxes Enter stays "Да", the default.
for expert in plasticid fertid; do
  program_name=$expert
  case "$expert" in
    plasticid) start "$plasticid" '^plasticid$'; lst=(26 10 261 91) ;;
    fertid) start "$fertid" '^Экспертная система$'; lst=(26 18 205 96) ;;
  esac
  key Tab Tab
  key Return
  box="$(wait_window '^Первый вопрос$')" || fail "Enter on the start button asked nothing"
  timeout 10 xdotool windowfocus --sync "$box" && sleep 0.2
  key Return
  box="$(wait_window '^Второй вопрос$')" || fail "Enter in the first question box did not answer Да"
  timeout 10 xdotool windowfocus --sync "$box" && sleep 0.2
  key Return
  for _ in $(seq 20); do [ "$(count '#000000' "${lst[@]}")" -gt 20 ] && break; sleep 0.1; done
  [ "$(count '#000000' "${lst[@]}")" -gt 20 ] || fail "no answer in the list after two times Да"
  stop
done
echo "enter key smoke: ok"
