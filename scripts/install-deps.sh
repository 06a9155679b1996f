#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing the bundle need.
# Only what is missing is installed; works as root or through sudo.
#
#   scripts/install-deps.sh          everything: build, run and every test
#   scripts/install-deps.sh --lean   only what the lean build needs
#                                    (-DBUNDLE_TESTS=OFF: the six programs and their .deb)
set -euo pipefail

# The lean build: compiler and CMake, Qt with its tools (Print Support is in
# qt6-base-dev), lrelease for the project's own translation, and file and
# dpkg-dev (in build-essential), with which CPack finds the programs and
# their library dependencies.
lean_packages=(
  build-essential cmake ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-l10n-tools
  file
)

packages=(
  "${lean_packages[@]}"
  pkg-config libqt6svg6 qt6-qpa-plugins libgl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev
  fonts-wine fontconfig qt6-translations-l10n
  xvfb xauth xdotool imagemagick x11-utils libx11-dev libxtst-dev
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  desktop-file-utils appstream libxml2-utils lintian dpkg-dev fakeroot xclip
  gnome-menus libgarcon-common python3-xdg poppler-utils
)

case "${1:-}" in
  "") ;;
  --lean) packages=("${lean_packages[@]}") ;;
  -h | --help) sed -n '3,8s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "install-deps: unknown option '$1' (--lean or none)" >&2; exit 2 ;;
esac

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: apt-get not found; this script needs a Debian-based system." >&2
  echo "install-deps: install by hand: ${packages[*]}" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and neither root nor sudo is available." >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
