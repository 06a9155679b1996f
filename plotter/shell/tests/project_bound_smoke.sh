#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Files no project can be: the kernel's endless /proc/self/pagemap (it stats
# as an empty regular file), a FIFO, and a sparse file one byte over the
# 1 GiB bound. Each, named on the command line and pasted into the real Open
# dialog, must be refused with the Open message ("Не удалось открыть файл
# …": the same box, pixel for pixel, as for a file that is not there) while
# the plotter runs under a memory limit that reading it whole would break,
# and must leave the window as it was.
# usage: project_bound_smoke.sh path/to/plotter
SMOKE_NAME="plotter project bound smoke"
source "$(dirname "$0")/smoke_session.sh"

files="$(mktemp -d)"
trap 'cleanup; rm -rf "$files"' EXIT

# Address space for the program and less than a gigabyte more. Sanitizers
# reserve terabytes of address space for themselves: there the limit stays off.
limit=(prlimit --as=$((1536 * 1024 * 1024)))
if ldd "$plotter" | grep -q -e libasan -e libtsan; then limit=(); fi

# message HOW PATH SHOT: waits for the box "Curvenest" over an unchanged main
# window, keeps a picture of it in SHOT, closes it and checks the plotter lives on.
message() {
  local how="$1" path="$2" shot="$3" box=""
  for _ in $(seq 150); do
    box="$(xdotool search --onlyvisible --name '^Curvenest$' 2>/dev/null | head -n1 || true)"
    [ -n "$box" ] && break
    kill -0 "$plotter_pid" 2>/dev/null || fail "the plotter ended on $path ($how)"
    sleep 0.1
  done
  [ -n "$box" ] || fail "no message for $path ($how)"
  sleep 0.3
  [ "$(xdotool getwindowname "$window")" = "Curvenest- New*" ] || fail "the caption changed on $path ($how)"
  import -window "$box" "$shot"
  xdotool key Return
  sleep 0.3
  kill -0 "$plotter_pid" 2>/dev/null || fail "the plotter ended after the message for $path ($how)"
}

# same SHOT: the box pictured in SHOT is the expected Open message.
same() {
  local differ
  differ="$(compare -metric AE "$files/expected.png" "$1" /dev/null 2>&1 || true)"
  [ "$differ" = "0" ] || fail "$kind: not the Open message ($differ pixels differ)"
}

stop_plotter
for kind in pagemap fifo sparse; do
  path="$files/$kind.cvn"
  # The file is not there yet: the message to expect.
  start_plotter "${limit[@]}" -- "$path"
  message "a missing file" "$path" "$files/expected.png"
  case "$kind" in
    pagemap) ln -s /proc/self/pagemap "$path" ;;
    fifo) mkfifo "$path" ;;
    sparse) truncate -s $((1024 * 1024 * 1024 + 1)) "$path" ;;
  esac
  file_dialog 2 '^Открыть$' "$path"
  xdotool key Return
  message "Open" "$path" "$files/shot.png"
  same "$files/shot.png"
  echo "plotter project bound smoke: $kind refused with the Open message (Open)"
  stop_plotter
  start_plotter "${limit[@]}" -- "$path"
  message "command line" "$path" "$files/shot.png"
  same "$files/shot.png"
  echo "plotter project bound smoke: $kind refused with the Open message (command line)"
  stop_plotter
done
# The pseudo-file under its own name.
start_plotter "${limit[@]}" -- /proc/self/pagemap
message "command line" /proc/self/pagemap "$files/shot.png"
echo "plotter project bound smoke: /proc/self/pagemap refused (command line)"
echo "plotter project bound smoke: ok"
