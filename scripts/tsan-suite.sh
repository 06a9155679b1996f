#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the plotter with ThreadSanitizer in build-tsan/ and runs the tests
# that start drawing threads: the renderer on a worker and its slots sampled
# on several threads, the compiled form shared by threads, the background
# drawing and cancelling, and the window tests whose drawings may go to the
# background. Any report of a data race fails the run. Qt is not built with
# ThreadSanitizer; scripts/tsan.supp says what of it is ignored and why.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build-tsan}"
# BUNDLE_JOBS bounds the build and the tests on a shared machine.
jobs="${BUNDLE_JOBS:-$(nproc 2>/dev/null || echo 2)}"
"$root/scripts/install-deps.sh"

targets=(render_tests formula_tests plotter_background_tests plotter_shell_tests)
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUNDLE_WERROR=ON -DBUNDLE_BENCHMARKS=OFF \
  "-DCMAKE_C_FLAGS=-fsanitize=thread -fno-omit-frame-pointer" \
  "-DCMAKE_CXX_FLAGS=-fsanitize=thread -fno-omit-frame-pointer" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread"
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp"
# The sanitizer needs the fixed address layout that some kernels only give
# with randomisation off; setarch turns it off for this run alone.
pattern="^($(IFS='|'; echo "${targets[*]}"))\\."
(cd "$dir" && setarch "$(uname -m)" -R ctest --output-on-failure -j "$jobs" -R "$pattern")
