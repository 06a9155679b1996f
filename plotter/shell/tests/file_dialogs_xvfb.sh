#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the file dialog tests on a private X server, in Russian, for a new user
# (a fresh HOME, so no settings of Qt's dialog).
# Xvfb, bounded waits and the cleanup of everything started.
source "$(dirname "${BASH_SOURCE[0]}")/../../../models/forms/tests/smoke_lib.sh"
tests="${1:?usage: $0 path/to/plotter_file_dialog_tests}"
start_xvfb
# A home whose name is longer than the side bar's first width.
home="$SMOKE_TMP/ученица-Мария-Петрова"
mkdir -p "$home"
env -u QT_QPA_PLATFORM -u LANGUAGE -u XDG_CONFIG_HOME QT_QPA_PLATFORM=xcb \
  HOME="$home" LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 "$tests" "${@:2}"
