#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and starts one program of the bundle
# (the plotter when none is named).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${1:-plotter}"
case "$program" in
  plotter|balltoss|closedloop|openloop|plasticid|fertid) ;;
  *) echo "run: unknown program '$program'; choose plotter, balltoss, closedloop, openloop, plasticid or fertid" >&2; exit 2 ;;
esac
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target "$program"
exec "$root/build/bin/$program"
