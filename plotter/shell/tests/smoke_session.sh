# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the plotter's smoke tests: a private Xvfb with the real plotter
# on it. Sets `window` and the window's X, Y, WIDTH, HEIGHT, and kills
# everything it started on exit. The caller sets SMOKE_NAME first, and may
# set the array SMOKE_ARGS to the plotter's arguments; start_plotter and
# stop_plotter run it again, file_dialog fills in its Open and Save dialogs.
set -euo pipefail

plotter="${1:?usage: $0 path/to/plotter}"
[ -n "${SMOKE_ARGS+set}" ] || SMOKE_ARGS=()
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "$SMOKE_NAME: $*" >&2; exit 1; }

# visible_window ARGS...: the id of the first visible window xdotool finds.
visible_window() {
  local id
  for _ in $(seq 100); do
    id="$(timeout 5 xdotool search --onlyvisible "$@" 2>/dev/null | head -n1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Xvfb picks a free display itself and writes its number to fd 3. -noreset:
# a client connecting while the server resets after its last client is refused.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM

# start_plotter [COMMAND PREFIX...] -- [ARGS...]: starts the plotter (after the
# prefix, such as a prlimit) and waits for its window; sets plotter_pid,
# window, X, Y, WIDTH and HEIGHT.
start_plotter() {
  local prefix=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do prefix+=("$1"); shift; done
  [ "$#" -gt 0 ] && shift
  "${prefix[@]}" "$plotter" "$@" </dev/null >"$work/plotter.log" 2>&1 &
  plotter_pid=$!
  pids+=("$plotter_pid")
  window="$(visible_window --name '^Curvenest')" || { cat "$work/plotter.log" >&2; fail "the window did not appear"; }
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

# file_dialog DOWNS CAPTION PATH: "Файл" on the menu bar, the item DOWNS rows
# down, then, once the dialog CAPTION shows, PATH pasted into its name box
# (typed, a path in /proc stalls in the dialog's completer). The caller
# presses Return.
file_dialog() {
  xdotool mousemove --window "$window" 15 10 click 1
  sleep 0.5
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
  visible_window --name "$2" >/dev/null || fail "no dialog '$2'"
  sleep 0.3
  printf '%s' "$3" | xclip -loops 1 -selection clipboard
  xdotool key ctrl+v
  sleep 0.3
}

# stop_plotter: ends the plotter started last.
stop_plotter() {
  kill "$plotter_pid" 2>/dev/null || true
  wait "$plotter_pid" 2>/dev/null || true
}

start_plotter -- "${SMOKE_ARGS[@]}"
