#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The graph's right-button menu in the real plotter under Xvfb, driven as a
# user would with xdotool: a right click opens the menu and changes nothing,
# an armed zoom included; "Копировать рисунок" puts an image/png on the
# clipboard that equals the graph on the screen and `--export` of the same
# project; "Сохранить рисунок…" writes that picture through the real save
# dialog, and a read-only target gets the message and no file; "Печать…"
# prints it from the real print dialog into a PDF file. The new window's
# graph is measured on the screen: 389 × 420.
#
#   graph_menu_smoke.sh path/to/plotter
SMOKE_NAME="plotter graph menu smoke"
home="$(mktemp -d)"
export HOME="$home"  # where the print dialog proposes its PDF file
source "$(dirname "$0")/smoke_session.sh"
trap 'cleanup; rm -rf "$home"' EXIT

gx=$((X + 10)); gy=$((Y + 56))  # the graph: 10, 40 in the client area, below a menu bar of 16
graph_shot() { import -window root -crop "389x420+${gx}+${gy}" +repage "$1"; }
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
pixel() { convert "$work/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-F]\{6\}'; }
# popup: the id of a visible window of the plotter other than the main window
# (a menu has no WM_NAME to search by); fails when none shows up.
popup() {
  local id
  for _ in $(seq 50); do
    id="$(timeout 5 xdotool search --onlyvisible --pid "$plotter_pid" 2>/dev/null | grep -vx "$window" | head -n1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# no_popup: waits until the main window is the plotter's only visible one.
no_popup() {
  for _ in $(seq 50); do
    [ -z "$(timeout 5 xdotool search --onlyvisible --pid "$plotter_pid" 2>/dev/null | grep -vx "$window" || true)" ] &&
      return 0
    sleep 0.1
  done
  return 1
}
# focus ID: gives the window the keyboard focus (no window manager runs).
focus() {
  timeout 10 xdotool windowfocus --sync "$1" || fail "window $1 takes no focus"
  sleep 0.2
}
# menu_item N: right click at the pointer, then the Nth item (0: just close the menu).
menu_item() {
  xdotool click 3
  popup >/dev/null || fail "no menu after a right click"
  sleep 0.3
  if [ "$1" -eq 0 ]; then
    xdotool key Escape
  else
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
  fi
}
# wait_file PATH: until it exists and has stopped growing.
wait_file() {
  for _ in $(seq 50); do
    [ -s "$1" ] && sleep 0.3 && return 0
    sleep 0.1
  done
  return 1
}

# ---- the new window's graph: the black frame of 389 × 420 ------------------
import -window root "$work/screen.png"
for corner in "$gx $((gy + 200))" "$((gx + 388)) $((gy + 200))" "$((gx + 200)) $gy" "$((gx + 200)) $((gy + 419))"; do
  # shellcheck disable=SC2086
  [ "$(pixel $corner)" = '#000000' ] || fail "no frame of the graph at $corner"
done
for outside in "$((gx - 1)) $((gy + 200))" "$((gx + 389)) $((gy + 200))" "$((gx + 200)) $((gy + 420))"; do
  # shellcheck disable=SC2086
  [ "$(pixel $outside)" != '#000000' ] || fail "the graph reaches past 389 x 420 at $outside"
done
echo "$SMOKE_NAME: the graph of a new window is 389 x 420"

# ---- >x built, zoom-in armed ------------------------------------------------
# Dashes and shading lines: a graph drawn again shows another phase of them.
xdotool mousemove --window "$window" 200 42 click 1
xdotool type --window "$window" --delay 40 '>x'
xdotool mousemove --window "$window" 430 42 click 1  # "Строить!"
sleep 0.8
xdotool mousemove --window "$window" 429 96 click 1  # SpeedButton1: zoom in
xdotool mousemove --window "$window" 120 200
sleep 0.3
graph_shot "$work/before.png"

menu_item 0
no_popup || fail "the menu did not close"
sleep 0.5
graph_shot "$work/after.png"
d="$(differing "$work/before.png" "$work/after.png")"
[ "$d" = 0 ] || fail "opening and closing the menu changed $d pixels (or zoomed in)"
echo "$SMOKE_NAME: the menu opened and closed, nothing changed"

# ---- Копировать рисунок -----------------------------------------------------
menu_item 1
sleep 0.5
targets="$(timeout 5 xclip -selection clipboard -t TARGETS -o)"
grep -qx 'image/png' <<<"$targets" || fail "the clipboard offers no image/png: $targets"
timeout 5 xclip -selection clipboard -t image/png -o >"$work/copied.png"
d="$(differing "$work/copied.png" "$work/before.png")"
[ "$d" = 0 ] || fail "the copied picture differs from the graph on the screen in $d pixels"
printf '>x\r\n' >"$work/project.cvn"
env -u DISPLAY "$plotter" --export "$work/exported.png" "$work/project.cvn" 2>/dev/null || fail "--export failed"
d="$(differing "$work/copied.png" "$work/exported.png")"
[ "$d" = 0 ] || fail "the window's picture differs from --export in $d pixels"
echo "$SMOKE_NAME: copied image/png = the graph on the screen = --export"

# ---- Сохранить рисунок… -----------------------------------------------------
menu_item 2
dialog="$(visible_window --name '^Сохранить как$')" || fail "no save dialog"
focus "$dialog"
xdotool type --delay 20 "$work/saved"
xdotool key Return
wait_file "$work/saved.png" || fail "the picture was not saved as saved.png"
d="$(differing "$work/saved.png" "$work/copied.png")"
[ "$d" = 0 ] || fail "the saved picture differs in $d pixels"
no_popup || fail "the save dialog stayed"
echo "$SMOKE_NAME: saved through the dialog, .png added"

# A read-only target: a folder without write permission. Permissions do not
# stop root, so there the folder is a plain file, which no one can write into.
if [ "$(id -u)" -eq 0 ]; then
  readonly_dir="$work/plain"
  : >"$readonly_dir"
else
  readonly_dir="$work/readonly"
  mkdir "$readonly_dir"
  chmod 555 "$readonly_dir"
fi
xdotool mousemove --window "$window" 120 200
sleep 0.3
menu_item 2
dialog="$(visible_window --name '^Сохранить как$')" || fail "no save dialog"
focus "$dialog"
xdotool type --delay 20 "$readonly_dir/curvenest-smoke.png"
xdotool key Return
for _ in $(seq 50); do
  [ -z "$(timeout 5 xdotool search --onlyvisible --name '^Сохранить как$' 2>/dev/null || true)" ] && break
  sleep 0.1
done
box="$(visible_window --name '^Curvenest$')" || fail "no message for a read-only target"
focus "$box"
import -window "$box" "$work/box.png"
[ ! -e "$readonly_dir/curvenest-smoke.png" ] || fail "a file was written into the read-only folder"
if [ -d "$readonly_dir" ]; then
  [ -z "$(ls -A "$readonly_dir")" ] || fail "something was left in the read-only folder"
else
  [ ! -s "$readonly_dir" ] || fail "the plain file was written"
fi
xdotool key Return
no_popup || fail "the message did not close"
echo "$SMOKE_NAME: a read-only target gives the message and no file"

# ---- Печать… -----------------------------------------------------------------
# The dialogs covered the graph: uncovered, it was drawn again, its dashes and
# shading lines further on. What is printed is what shows now.
xdotool mousemove --window "$window" 120 200
sleep 0.3
graph_shot "$work/shown.png"
menu_item 3
dialog="$(visible_window --name '^Печать$')" || fail "no print dialog"
focus "$dialog"
sleep 0.5
xdotool key Return  # "Печать", to the PDF file the dialog proposes
wait_file "$home/Curvenest.pdf" || fail "nothing was printed to $home/Curvenest.pdf"
pdfinfo "$home/Curvenest.pdf" | grep -q '^Pages: *1$' || fail "the printed PDF has not one page"
(cd "$work" && pdfimages -png "$home/Curvenest.pdf" printed)
d="$(differing "$work/printed-000.png" "$work/shown.png")"
[ "$d" = 0 ] || fail "the printed picture differs in $d pixels"
echo "$SMOKE_NAME: printed from the print dialog to a one-page PDF"
echo "$SMOKE_NAME: ok"
