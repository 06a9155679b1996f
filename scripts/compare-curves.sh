#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compares the curves of this tree with those of another build (the starting
# point of a change, say) on the fixed table of drawings of curves-exactness:
# every picture, every field of the plot state and the renderer, every label
# and outcome, byte for byte, for the plain drawing and for the kept compiled
# forms and the single sampling thread of this tree.
#
#   scripts/compare-curves.sh OTHER_BUILD [THIS_BUILD]
#
# OTHER_BUILD is a configured and built folder of the other tree (its static
# libraries and sources are used); THIS_BUILD defaults to build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
other="$(cd "${1:?usage: $0 OTHER_BUILD [THIS_BUILD]}" && pwd)"
this="$(cd "${2:-$root/build}" && pwd)"
jobs="${BUNDLE_JOBS:-6}"
work="$(mktemp -d)"
export XDG_RUNTIME_DIR="$work"
trap 'rm -rf "$work"' EXIT

cmake --build "$this" --target curves-exactness >/dev/null
otherSource="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$other/CMakeCache.txt")"
# The tool of this tree against the other tree's renderer: plain calls only.
c++ -std=c++20 -O2 -fPIC -I"$otherSource" $(pkg-config --cflags Qt6Gui) \
  "$root/plotter/render/tools/curves_exactness.cpp" \
  "$other/plotter/render/libplotter_render.a" "$other/plotter/formula/libplotter_formula.a" \
  "$other/plotter/toolkit/libplotter_toolkit.a" "$other/common/libbundle_wine_fonts.a" \
  $(pkg-config --libs Qt6Gui) -o "$work/other-exactness"

run() {  # binary variant output
  local pids=()
  for ((k = 0; k < jobs; ++k)); do
    "$1" --variant "$2" --shard "$k/$jobs" >"$work/$3.$k" & pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  cat "$work/$3".* | sort >"$work/$3"
}
run "$work/other-exactness" plain other
status=0
for variant in plain kept one; do
  run "$this/bin/curves-exactness" "$variant" "$variant"
  if cmp -s "$work/other" "$work/$variant"; then
    echo "$variant: $(wc -l <"$work/other") drawings the same"
  else
    echo "$variant: drawings differ:"
    diff "$work/other" "$work/$variant" | head -20
    status=1
  fi
done
exit "$status"
