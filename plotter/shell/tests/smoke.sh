#!/usr/bin/env bash
# Starts the real plotter under its own X server, types "x" into the formula
# box, presses "Строить!" and looks for the red curve of y1 in a screenshot.
set -euo pipefail

plotter="${1:?usage: smoke.sh path/to/plotter}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "plotter smoke: $*" >&2; exit 1; }

# A display number nobody uses.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free display"

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
export DISPLAY="$display"
unset QT_QPA_PLATFORM
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# Our own server must be the one answering, not another on the same number.
kill -0 "$xvfb" 2>/dev/null && xdpyinfo >/dev/null 2>&1 || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }

"$plotter" </dev/null >"$work/plotter.log" 2>&1 &
pids+=($!)

window=""
for _ in $(seq 100); do
  window="$(xdotool search --onlyvisible --name '^Curvenest' 2>/dev/null | head -n1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { cat "$work/plotter.log" >&2; fail "the window did not appear"; }
sleep 0.5

# The screen, cut to the window so that only the plotter's pixels count.
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"; }
# Counts pure red pixels and prints "count min(x+y) max(x+y)" over them.
red_pixels() {
  convert "$1" -depth 8 txt:- | awk -F'[ ,:]+' '/#FF0000/ { n++; s = $1 + $2; if (n == 1 || s < lo) lo = s; if (n == 1 || s > hi) hi = s } END { print n + 0, lo + 0, hi + 0 }'
}

eval "$(xdotool getwindowgeometry --shell "$window")"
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
