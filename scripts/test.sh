#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds and runs every test: a plain build with the
# long differential run, the Debian package check and the lean package built
# without the tests, a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, and a
# bounded run of every fuzz target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
"$root/scripts/install-deps.sh"

run_suite() {
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja -DBUNDLE_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== plain build =="
run_suite "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== long differential run =="
"$root/scripts/test-long.sh" "$root/build"

echo "== Debian package =="
"$root/scripts/check-package.sh" "$root/build"

echo "== lean package (BUNDLE_TESTS=OFF) =="
JOBS="$jobs" "$root/scripts/check-lean-package.sh" "$root/build" "$root/build-lean"

echo "== sanitizer build (ASan + UBSan) =="
# Leak checking stays off: Qt and fontconfig keep process-lifetime caches
# that LeakSanitizer would report; every other report fails the run.
(
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DBUNDLE_SANITIZE=ON -DBUNDLE_BENCHMARKS=OFF
)
echo "== monkey tests (sanitizer build): seeds and event counts =="
cat "$root"/build-asan/bin/monkey_*.summary

echo "== threaded tests (ThreadSanitizer) =="
"$root/scripts/tsan-suite.sh" "$root/build-tsan"

echo "== fuzz targets =="
"$root/scripts/fuzz.sh"
