#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets of fuzz/ (clang, ASan + UBSan) and runs each for
# a bounded time on a temporary copy of its seed corpus. Prints per target the
# executions, the corpus size and "no findings"; any finding fails the run and
# leaves its input under build-fuzz/findings/.
#
#   FUZZ_SECONDS=30   time per target
#   FUZZ_BUILD=dir    build folder (build-fuzz)
#   scripts/fuzz.sh [target ...]   only these targets
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
jobs="$(nproc 2>/dev/null || echo 2)"
"$root/scripts/install-deps.sh"

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUNDLE_FUZZ=ON -DBUNDLE_WERROR=ON -DBUNDLE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for dir in "$root"/fuzz/corpus/*/; do
    name="$(basename "$dir")"
    [ -x "$build/bin/$name" ] && targets+=("$name")
  done
fi

for t in "${targets[@]}"; do
  if [ ! -x "$build/bin/$t" ] || [ ! -d "$root/fuzz/corpus/$t" ]; then
    echo "fuzz: no target $t (targets: $(ls "$root/fuzz/corpus" | tr '\n' ' '))" >&2
    exit 2
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
export QT_QPA_PLATFORM=offscreen
# Qt keeps process-lifetime caches that LeakSanitizer would report at exit;
# a leak inside one input is still found by libFuzzer's own leak check.
export ASAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# All targets run at once, each on its own copy of its corpus.
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  cp "$root/fuzz/corpus/$t/"* "$work/$t/corpus/"
  extra=()
  [ -f "$root/fuzz/$t.options" ] && read -r -a extra <"$root/fuzz/$t.options"
  [ -f "$root/fuzz/$t.dict" ] && extra+=("-dict=$root/fuzz/$t.dict")
  "$build/bin/$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$work/$t/artifacts/" "${extra[@]}" "$work/$t/corpus" \
    >"$work/$t/log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t/log" | tail -n 1)"
  seed="$(sed -n 's/^INFO: Seed: *//p' "$work/$t/log" | head -n 1)"
  corpus="$(find "$work/$t/corpus" -type f | wc -l)"
  artifacts="$(find "$work/$t/artifacts" -type f | wc -l)"
  if [ "$status" -eq 0 ] && [ "$artifacts" -eq 0 ]; then
    echo "fuzz $t: ${executions:-0} executions in ${seconds} s, corpus $corpus inputs, seed $seed, no findings"
  else
    failed=1
    mkdir -p "$findings/$t"
    cp "$work/$t/artifacts/"* "$findings/$t/" 2>/dev/null || true
    echo "fuzz $t: FINDING (exit $status), inputs kept in $findings/$t; log:"
    grep -v '^#' "$work/$t/log" | tail -n 60
  fi
done
exit "$failed"
