#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A project whose y2 holds a 10 MB formula is opened with y1 shown, and
# "Строить!" is pressed: the window must go on answering. Within a second
# "Очистить" leaves the grid alone, and within a second the close request
# (WM_DELETE_WINDOW, as a window manager's close box sends it) ends the
# process, although the drawing it cancelled is still busy.
# usage: background_smoke.sh path/to/plotter path/to/wm-close
SMOKE_NAME="plotter background smoke"
wm_close="${2:?usage: $0 path/to/plotter path/to/wm-close}"
source "$(dirname "$0")/smoke_session.sh"

shot() {
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/shot.png"
  # SMOKE_SHOTS=folder keeps every screenshot, for looking at a failure.
  if [ -n "${SMOKE_SHOTS:-}" ]; then shots=$((${shots:-0} + 1)); cp "$work/shot.png" "$SMOKE_SHOTS/background-$shots.png"; fi
  convert "$work/shot.png" -depth 8 -format %c histogram:info:- >"$work/colours"
}
# count COLOUR: pixels of that colour in the last shot.
count() { awk -v c="$1" 'toupper($0) ~ toupper(c) { n += $1 } END { print n + 0 }' "$work/colours"; }
now_ms() { date +%s%3N; }
red='#FF0000'
grid='#D3D3D3'
track='#D8D8D8'  # the progress bar at the bottom of the graph (a few such pixels lie elsewhere)

# y1 = x, y2 = x-x+x-... (10 MB, the value x), y3 to y10 empty.
project="$work/long.cvn"
{
  echo x
  printf 'x'
  head -c 10000000 /dev/zero | tr '\0' 'a' | sed 's/aaaa/-x+x/g'
  echo
  for _ in $(seq 8); do echo; done
} >"$project"
[ "$(wc -l <"$project")" -eq 10 ] || fail "the project has not ten lines"

# Файл, then its second item "Открыть", then the path into the dialog.
xdotool mousemove --window "$window" 15 10 click 1
sleep 0.5
xdotool key Down Down Return
sleep 1
xdotool type --delay 20 "$project"
xdotool key Return
sleep 1.5
kill -0 "$plotter_pid" 2>/dev/null || fail "the plotter ended while opening the project"

shot
[ "$(count "$red")" -eq 0 ] || fail "curves before anything was built"

xdotool mousemove --window "$window" 430 42 click 1
sleep 0.8
shot
[ "$(count "$red")" -ge 300 ] || fail "the curve of y1 is not shown while y2 is drawn ($(count "$red") red pixels)"
[ "$(count "$track")" -ge 600 ] || fail "no progress bar while the long drawing runs"

# "Очистить": handled within a second, the grid alone shown.
start="$(now_ms)"
xdotool mousemove --window "$window" 500 42 click 1
cleared=""
while [ $(($(now_ms) - start)) -le 1000 ]; do
  shot
  if [ "$(count "$red")" -eq 0 ] && [ "$(count "$track")" -lt 100 ] && [ "$(count "$grid")" -ge 1000 ]; then
    cleared="$(($(now_ms) - start))"
    break
  fi
  sleep 0.05
done
[ -n "$cleared" ] || fail "\"Очистить\" was not handled within a second"
echo "plotter background smoke: grid alone $cleared ms after the click on \"Очистить\""

# The close request ends the process within a second.
start="$(now_ms)"
"$wm_close" "$window" || fail "the close request could not be sent"
ended=""
while [ $(($(now_ms) - start)) -le 1000 ]; do
  if ! kill -0 "$plotter_pid" 2>/dev/null; then ended="$(($(now_ms) - start))"; break; fi
  sleep 0.02
done
[ -n "$ended" ] || fail "the process did not end within a second of the close request"
wait "$plotter_pid" 2>/dev/null && code=0 || code=$?
[ "$code" -eq 0 ] || fail "the plotter ended with exit code $code"
echo "plotter background smoke: ended $ended ms after the close request; ok"
