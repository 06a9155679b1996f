#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests labelled "long" in an existing build folder (default: build),
# which the plain ctest run skips: the compiled formula engine against the
# three text stages on twenty million random triples, and a 100 MB project
# opened and saved back in the real window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build}"
cd "$dir"
BUNDLE_LONG_TESTS=1 ctest --output-on-failure -L long
