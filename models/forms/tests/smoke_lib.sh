# SPDX-License-Identifier: GPL-3.0-or-later
# Shared helpers of the model programs' smoke tests; sourced by each script.
# Starts a private Xvfb, runs one program on it, and reads screen pixels.
# Every wait is bounded and everything started here is killed on exit.
set -euo pipefail

SMOKE_TMP="$(mktemp -d /tmp/models-smoke.XXXXXX)"
SMOKE_PIDS=()

smoke_cleanup() {
  local pid i
  for pid in "${SMOKE_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${SMOKE_PIDS[@]}"; do
    for i in $(seq 1 30); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$SMOKE_TMP"
}
trap smoke_cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "smoke: $*" >&2
  if [ -f "$SMOKE_TMP/program.log" ]; then sed 's/^/program: /' "$SMOKE_TMP/program.log" >&2; fi
  exit 1
}

# Xvfb picks a free display itself and writes its number to fd 3. -noreset:
# by default the server resets when its last client leaves, and a program
# that connects during the reset is refused ("could not connect to display").
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$SMOKE_TMP/display" \
    >"$SMOKE_TMP/xvfb.log" 2>&1 &
  SMOKE_PIDS+=("$!")
  local i
  for i in $(seq 1 100); do
    if [ -s "$SMOKE_TMP/display" ]; then break; fi
    sleep 0.1
  done
  [ -s "$SMOKE_TMP/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$SMOKE_TMP/display")"
  for i in $(seq 1 50); do
    if timeout 5 xdpyinfo >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  fail "display $DISPLAY does not answer"
}

start_program() {
  env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$@" >"$SMOKE_TMP/program.log" 2>&1 &
  SMOKE_PIDS+=("$!")
}

# find_window NAME-REGEX: prints the id of the first visible window so named.
find_window() {
  local i id
  for i in $(seq 1 100); do
    id="$(timeout 5 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)"
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  fail "no window named '$1'"
}

# window_origin ID: sets WIN_X, WIN_Y to the top-left corner of its client area.
window_origin() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(timeout 5 xdotool getwindowgeometry --shell "$1")"
  WIN_X="$X"
  WIN_Y="$Y"
}

# focus_window ID: gives the window the keyboard focus (no window manager runs).
focus_window() {
  timeout 10 xdotool windowfocus --sync "$1" || fail "window $1 takes no focus"
  sleep 0.2
}

# click X Y: a left click at a screen position.
# (No --sync: it waits for a move that never comes when the pointer is there.)
click() {
  timeout 10 xdotool mousemove "$1" "$2"
  sleep 0.1
  timeout 10 xdotool click 1
  sleep 0.2
}

SMOKE_SHOTS=0
# SMOKE_SHOT_DIR, when set, keeps a copy of every screenshot for looking at.
shoot() {
  timeout 30 import -window root "$SMOKE_TMP/shot.png" || fail "no screenshot"
  SMOKE_SHOTS=$((SMOKE_SHOTS + 1))
  if [ -n "${SMOKE_SHOT_DIR:-}" ]; then
    cp "$SMOKE_TMP/shot.png" "$SMOKE_SHOT_DIR/${SMOKE_NAME:-$(basename "$0" .sh)}-$SMOKE_SHOTS.png"
  fi
}

# pixel X Y: the colour of a screen pixel in the last screenshot, as #RRGGBB.
pixel() {
  convert "$SMOKE_TMP/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- |
    tail -n1 | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1 | tr 'a-f' 'A-F'
}

expect_pixel() {
  local got
  got="$(pixel "$1" "$2")"
  [ "$got" = "$3" ] || fail "pixel $1,$2 is $got, expected $3 ($4)"
}

# count_colour COLOUR X Y W H: how many pixels of the colour lie in the area.
count_colour() {
  convert "$SMOKE_TMP/shot.png" -crop "$4x$5+$2+$3" -depth 8 txt:- |
    grep -ci "$1" || true
}

# glyph_height X Y W H: the height in pixels of the first black glyph from the
# left in the area: the rows that its columns (up to the first column without
# black) cover. Prints 0 when the area holds no black.
glyph_height() {
  convert "$SMOKE_TMP/shot.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- |
    awk -F'[,: ]+' -v w="$3" '
      / #000000 / { ink[$1] = 1; if (!($1 in top) || $2 < top[$1]) top[$1] = $2
                    if (!($1 in bottom) || $2 > bottom[$1]) bottom[$1] = $2 }
      END {
        for (x = 0; x < w && !(x in ink); x++) {}
        if (x >= w) { print 0; exit }
        t = top[x]; b = bottom[x]
        for (; x < w && (x in ink); x++) { if (top[x] < t) t = top[x]; if (bottom[x] > b) b = bottom[x] }
        print b - t + 1
      }'
}
