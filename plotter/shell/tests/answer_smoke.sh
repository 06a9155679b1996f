#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real plotter with a project whose y1 holds a formula of many megabytes
# (10 by default): typing, deleting, caret moves, selecting, copying and
# pasting, pointer moves, the menus and a change of slot must each be
# answered within a second (the goal is a tenth), and while nothing happens,
# with the caret blinking in the box, the program must leave the processor
# alone. Prints every answer time.
# usage: answer_smoke.sh path/to/plotter path/to/answer-time [megabytes]
SMOKE_NAME="plotter answer smoke"
answer_time="${2:?usage: $0 path/to/plotter path/to/answer-time [megabytes]}"
megabytes="${3:-10}"
bound_ms=1000
idle_bound_percent=10

projects="$(mktemp -d)"
project="$projects/long.cvn"
# y1 = x-x+x-x+... (the value x), the other nine slots empty.
{
  printf 'x'
  head -c $((megabytes * 1000000)) /dev/zero | tr '\0' 'a' | sed 's/aaaa/-x+x/g'
  printf '\r\n'
  for _ in $(seq 9); do printf '\r\n'; done
} >"$project"
SMOKE_ARGS=("$project")
source "$(dirname "$0")/smoke_session.sh"
trap 'cleanup; rm -rf "$projects"' EXIT

# The caption names the project once it is read.
for _ in $(seq 300); do
  xdotool getwindowname "$window" 2>/dev/null | grep -q 'long.cvn' && break
  sleep 0.1
done
xdotool getwindowname "$window" | grep -q 'long.cvn' || fail "the project was not opened"

# Below the menu bar, row 42 of the window meets the slot box (x 10 to 50),
# the formula box (from x 54 to the graph's right edge) and "Строить!".
steps="$work/steps"
cat >"$steps" <<'EOF'
click 200 42
key End
type x+1
key BackSpace
key Home
key Delete
key Right
key ctrl+Right
key End
key Left
key ctrl+Left
key shift+Left
key shift+Home
key shift+End
key ctrl+a
key ctrl+c
key Right
key ctrl+v
key ctrl+z
key ctrl+y
key Home
key shift+ctrl+Right
key ctrl+c
key End
key ctrl+v
key ctrl+a
key Delete
key ctrl+z
drag 120 42 300 42
dclick 150 42
move 250 44
move 260 40
move 300 200
move 220 42
rclick 200 42
key Escape
click 15 10
key Escape
click 30 42
key Down
key Return
click 30 42
key Up
key Return
click 200 42
type y
EOF
"$answer_time" "$window" <"$steps" >"$work/answers" || { cat "$work/answers"; fail "the steps could not be run"; }
kill -0 "$plotter_pid" 2>/dev/null || fail "the plotter ended during the steps"
sed "s/^/plotter answer smoke ($megabytes MB): /" "$work/answers"

# Nothing happens for three seconds, the caret blinking in the formula box.
ticks() { awk '{ print $14 + $15 }' "/proc/$plotter_pid/stat"; }
before="$(ticks)"
sleep 3
after="$(ticks)"
hz="$(getconf CLK_TCK)"
idle_percent=$(((after - before) * 100 / (3 * hz)))
echo "plotter answer smoke ($megabytes MB): $idle_percent % of a core while nothing happens"

slowest="$(awk -F'\t' '$1 == "slowest" { printf "%d", $2 }' "$work/answers")"
[ "$slowest" -le "$bound_ms" ] || fail "the slowest answer took $slowest ms (bound $bound_ms ms)"
[ "$idle_percent" -le "$idle_bound_percent" ] || fail "$idle_percent % of a core busy while nothing happens"
echo "plotter answer smoke ($megabytes MB): ok"
