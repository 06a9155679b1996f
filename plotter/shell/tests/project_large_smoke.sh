#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A 100 MB project (one line of 100 MB in y1) opened through the real Open
# dialog: the memory it takes is printed and bounded, the window then
# answers typing, caret moves, the pointer, the menu and a change of slot,
# and Save as through the real dialog writes the file back byte for byte.
# It takes a while: it runs in the long run (BUNDLE_LONG_TESTS=1).
# usage: project_large_smoke.sh path/to/plotter path/to/answer-time [megabytes]
if [ -z "${BUNDLE_LONG_TESTS:-}" ]; then
  echo "[  SKIPPED ] set BUNDLE_LONG_TESTS=1"
  exit 0
fi
SMOKE_NAME="plotter project large smoke"
answer_time="${2:?usage: $0 path/to/plotter path/to/answer-time [megabytes]}"
megabytes="${3:-100}"
bound_ms=1000
source "$(dirname "$0")/smoke_session.sh"

files="$(mktemp -d)"
trap 'cleanup; rm -rf "$files"' EXIT
project="$files/large.cvn"
{
  printf 'x'
  head -c $((megabytes * 1000000)) /dev/zero | tr '\0' 'a' | sed 's/aaaa/-x+x/g'
  printf '\r\nsin(x)\r\n'
  for _ in $(seq 8); do printf '\r\n'; done
} >"$project"
size="$(stat -c %s "$project")"

status() { awk -v key="$1:" '$1 == key { print $2 * 1024 }' "/proc/$plotter_pid/status"; }
# caption TEXT: waits up to a minute for the window's caption.
caption() {
  for _ in $(seq 600); do
    [ "$(xdotool getwindowname "$window")" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the caption did not become \"$1\""
}

file_dialog 2 '^Открыть$' "$project"
before="$(status VmRSS)"
start="$(date +%s%N)"
xdotool key Return
caption "Curvenest - large.cvn"
opened_ms=$((($(date +%s%N) - start) / 1000000))
sleep 1
grown=$(($(status VmHWM) - before))
echo "plotter project large smoke: $size bytes opened in $opened_ms ms; memory grew by $((grown / 1000000)) MB at most ($((grown * 100 / size)) % of the file)"
# The slot holds the text once in bytes and the box once in UTF-16: three
# times the file; the graph's first paint then copies the slot twice more
# (the renderer's formula body and work text).
[ "$grown" -le $((11 * size / 2)) ] || fail "opening took $((grown / 1000000)) MB"

steps="$work/steps"
cat >"$steps" <<'EOF'
click 200 42
key End
type x
key BackSpace
key Home
key Right
move 300 200
click 15 10
key Escape
click 30 42
key Down
key Return
click 30 42
key Up
key Return
EOF
"$answer_time" "$window" <"$steps" >"$work/answers" || { cat "$work/answers"; fail "the steps could not be run"; }
sed "s/^/plotter project large smoke: /" "$work/answers"
slowest="$(awk -F'\t' '$1 == "slowest" { printf "%d", $2 }' "$work/answers")"
[ "$slowest" -le "$bound_ms" ] || fail "the slowest answer took $slowest ms (bound $bound_ms ms)"

file_dialog 4 '^Сохранить как$' "$files/saved.cvn"
xdotool key Return
caption "Curvenest - saved.cvn"
for _ in $(seq 100); do [ "$(stat -c %s "$files/saved.cvn" 2>/dev/null || echo 0)" -eq "$size" ] && break; sleep 0.1; done
cmp -s "$project" "$files/saved.cvn" || fail "the saved project differs from the opened one"
echo "plotter project large smoke: saved back byte for byte; ok"
