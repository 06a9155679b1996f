# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the plotter's File menu and its real file dialogs with xdotool.
# Sourced after models/forms/tests/smoke_lib.sh, whose Xvfb, click,
# focus_window and window_origin it uses; every wait is bounded.

# file_command WINDOW ITEM: opens "Файл" on the menu bar and chooses an item,
# counted from 1: 1 "Создать", 2 "Открыть", 3 "Сохранить", 4 "Сохранить как...",
# 5 "Выход" (the keys pass over the separator).
file_command() {
  local downs=() i
  for i in $(seq 1 "$2"); do downs+=(Down); done
  focus_window "$1"
  window_origin "$1"
  click $((WIN_X + 15)) $((WIN_Y + 10))
  timeout 10 xdotool key "${downs[@]}" Return
}

# answer_file_dialog PID MAIN_WINDOW TEXT: waits for the dialog the program
# opened, types TEXT into its name box (which has the focus) and presses
# Enter until the dialog is gone (a first Enter may only close the completer).
answer_file_dialog() {
  local dialog="" id i
  for i in $(seq 1 100); do
    for id in $(timeout 5 xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
      [ "$id" != "$2" ] && dialog="$id"
    done
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "no file dialog appeared"
  focus_window "$dialog"
  timeout 10 xdotool type --delay 20 "$3"
  sleep 0.3
  for i in $(seq 1 5); do
    timeout 10 xdotool key Return
    sleep 0.5
    timeout 5 xdotool search --onlyvisible --pid "$1" 2>/dev/null | grep -qx "$dialog" || return 0
  done
  fail "the file dialog stays open after '$3'"
}

# wait_caption WINDOW TEXT: waits until the window's caption is TEXT.
wait_caption() {
  local caption="" i
  for i in $(seq 1 50); do
    caption="$(timeout 5 xdotool getwindowname "$1" 2>/dev/null || true)"
    [ "$caption" = "$2" ] && return 0
    sleep 0.1
  done
  fail "caption is '$caption', expected '$2'"
}

# wait_exit PID: waits until the process has ended.
wait_exit() {
  local i
  for i in $(seq 1 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "process $1 did not end"
}
