#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the bundle the lean way (-DBUNDLE_TESTS=OFF) in a fresh folder and
# checks that it found none of the test tools, built only the six programs,
# and packs a .deb with the same files, modes, data and dependencies as the
# package of a full build.
#
#   scripts/check-lean-package.sh FULL_BUILD_DIR [LEAN_BUILD_DIR]
#
# LEAN_BUILD_DIR (build-lean/ by default) is emptied first. JOBS sets the
# parallel build jobs (all processors by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fail() { echo "check-lean-package: $*" >&2; exit 1; }
say() { echo "check-lean-package: $*"; }
[ $# -ge 1 ] || fail "usage: $0 FULL_BUILD_DIR [LEAN_BUILD_DIR]"
full="$(cd "$1" && pwd)"
lean="${2:-$root/build-lean}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rm -rf "$lean"
cmake -S "$root" -B "$lean" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUNDLE_WERROR=ON -DBUNDLE_TESTS=OFF \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "configure failed"; }
# The lean build looks for none of the test tools.
if grep -E '^(GTest_DIR|GTEST_[A-Z_]*LIBRARY|benchmark_DIR|Qt6Test_DIR|X11_X11_LIB|MUPARSER_[A-Z_]*):' \
     "$lean/CMakeCache.txt" | grep -v -- '-NOTFOUND$' >"$work/found"; then
  cat "$work/found" >&2
  fail "the lean build looked for test tools"
fi
cmake --build "$lean" -j "$jobs" >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log" >&2; fail "build failed"; }
built="$(cd "$lean/bin" && ls | sort | tr '\n' ' ')"
[ "$built" = "balltoss closedloop fertid openloop plasticid plotter " ] || fail "the lean build made: $built"
say "built $built"

# package DIR NAME: packs the build folder into $work/NAME.deb and unpacks it.
package() {
  (cd "$1" && cpack -G DEB -B "$work/$2") >"$work/$2.log" 2>&1 || { cat "$work/$2.log" >&2; fail "cpack failed in $1"; }
  local debs=("$work/$2"/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb in $1"
  mv "${debs[0]}" "$work/$2.deb"
  dpkg-deb -x "$work/$2.deb" "$work/$2.tree"
}
package "$full" full
package "$lean" lean

# Every entry with its type, mode and owner; sizes of the programs may differ.
listing() { dpkg-deb -c "$1" | awk '{ print $1, $2, $NF }' | sort -k3; }
diff -u <(listing "$work/full.deb") <(listing "$work/lean.deb") || fail "the packages hold different files (- full, + lean)"
diff -r -x bin "$work/full.tree" "$work/lean.tree" || fail "the packages' data files differ"
for field in Package Version Architecture Depends Section Maintainer; do
  [ "$(dpkg-deb --field "$work/full.deb" "$field")" = "$(dpkg-deb --field "$work/lean.deb" "$field")" ] \
    || fail "the packages differ in $field"
done
for program in "$work/lean.tree"/usr/bin/*; do
  file -b "$program" | grep -q 'ELF.*stripped' && ! file -b "$program" | grep -q 'not stripped' \
    || fail "$(basename "$program") is not a stripped program"
done
say "$(listing "$work/lean.deb" | wc -l) entries, the same in both packages; Depends: $(dpkg-deb --field "$work/lean.deb" Depends)"
say "ok"
