#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The plotter's command line, run as a user would with no display at all:
# --export draws exactly what plot-snapshot draws for the same project and
# view, PNG and one-page PDF; a bad formula, a project that cannot be read, a
# picture that cannot be written and bad options give their exit status and
# message and write nothing; --help and --version need no display.
#
#   export_cli_test.sh path/to/plotter path/to/plot-snapshot
set -euo pipefail
plotter="${1:?usage: $0 plotter plot-snapshot}"
snapshot="${2:?usage: $0 plotter plot-snapshot}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "export cli: $*" >&2; exit 1; }
# No display of any kind and no platform asked for, in the locale $locale.
locale=C.UTF-8
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL="$locale" "$@"; }
# curvenest ARGS...: runs it; sets rc, out and err.
curvenest() {
  rc=0
  nodisplay "$plotter" "$@" >"$work/out" 2>"$work/err" </dev/null || rc=$?
  out="$(cat "$work/out")"
  err="$(grep -v '^QStandardPaths: ' "$work/err" || true)"
}
differing() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# project NAME LINES...: a project of CR LF lines.
project() {
  local name="$1"; shift
  for line in "$@"; do printf '%s\r\n' "$line"; done >"$name"
}

project basic.cvn 'sin(x)' '>x/2' '1/x' '' '' '' '' '' '' '<=-x^2/4+3'
project ten.cvn 'tg(x)' 'sqrt(x)' 'log(2;x)' '<>x+1' '>=cos(x)' '<x/3-2' '=x' 'abs(x)-4' 'x^3/10' '2'
project bad.cvn 'x' 'sin(x)' 'abc'

# ---- --export equals plot-snapshot -----------------------------------------
views=(
  ""
  "--scale 60 --shift-x 37 --shift-y -15"
  "--trig --precision 250"
  "--size 640x300 --shift-x -400"
  "--scale 40 --precision 0500"
  "--size 200x500 --shift-x -77777.7 --trig"
)
for locale in C.UTF-8 ru_RU.UTF-8; do
  for p in basic.cvn ten.cvn; do
    for view in "${views[@]}"; do
      # shellcheck disable=SC2086  # the view is a list of options
      curvenest --export exported.png $view "$p"
      [ "$rc" -eq 0 ] || fail "--export $view $p: exit $rc ($err)"
      [ -z "$out" ] || fail "--export printed '$out'"
      size=""
      [[ "$view" == *--size* ]] || size="--size 389x420"  # the graph of a new window
      # shellcheck disable=SC2086
      nodisplay "$snapshot" $size $view -o snapshot.png "$p" >/dev/null 2>&1 ||
        fail "plot-snapshot $view $p failed"
      d="$(differing exported.png snapshot.png)"
      [ "$d" = 0 ] || fail "$locale $p '$view': $d pixels differ from plot-snapshot"
    done
  done
done
locale=C.UTF-8
echo "export cli: --export PNG = plot-snapshot PNG for 2 projects x ${#views[@]} views x 2 separators"
identify -format '%wx%h\n' exported.png | grep -qx 200x500 || fail "--size not kept"
curvenest --export default.png basic.cvn
[ "$(identify -format '%wx%h' default.png)" = 389x420 ] || fail "default size is not the new window's graph"

# The separator is the locale's: the labels of the far view differ.
curvenest --export point.png --shift-x -77777.7 --trig basic.cvn
locale=ru_RU.UTF-8 curvenest --export comma.png --shift-x -77777.7 --trig basic.cvn
[ "$(differing point.png comma.png)" != 0 ] || fail "the labels ignore the locale's decimal separator"

# Both read a project as Open does: 0x1A ends the file, a carriage return
# inside a line is dropped.
printf 'si\rn(x)\r\n>x/2\r\n\x1a1/x\r\n' >textmode.cvn
project clean.cvn 'sin(x)' '>x/2'
curvenest --export clean.png clean.cvn
nodisplay "$snapshot" --size 389x420 -o textmode.png textmode.cvn >/dev/null 2>&1 || fail "plot-snapshot textmode.cvn"
[ "$(differing textmode.png clean.png)" = 0 ] || fail "plot-snapshot reads a project otherwise than Open"
curvenest --export textmode.png textmode.cvn
[ "$(differing textmode.png clean.png)" = 0 ] || fail "--export reads a project otherwise than Open"

# ---- PDF: one page, the picture stored whole, in the middle -----------------
curvenest --export graph.pdf basic.cvn
[ "$rc" -eq 0 ] || fail "--export graph.pdf: exit $rc ($err)"
pdfinfo graph.pdf >pdfinfo.txt || fail "pdfinfo cannot read the PDF"
grep -q '^Pages: *1$' pdfinfo.txt || fail "the PDF has not one page: $(grep Pages pdfinfo.txt)"
grep -q '^Page size:.*(A4)' pdfinfo.txt || fail "the page is not A4: $(grep 'Page size' pdfinfo.txt)"
pdfimages -png graph.pdf stored
[ "$(ls stored-*.png | wc -l)" -eq 1 ] || fail "the PDF holds $(ls stored-*.png | wc -l) images"
[ "$(differing stored-000.png default.png)" = 0 ] || fail "the PDF's picture differs from the PNG"
# At 24 dpi each picture pixel is half a page pixel: the picture, 24 times
# enlarged at 1200 dpi from (290, 1976), covers 187 x 202 pixels from (6, 40).
pdftoppm -r 24 -png graph.pdf page
bbox="$(convert page-1.png -threshold 60% -negate -trim -format '%w %h %X %Y' info:)"
read -r w h x y <<<"$bbox"
for pair in "$w 187" "$h 202" "${x#+} 6" "${y#+} 40"; do
  read -r got want <<<"$pair"
  [ $((got - want)) -le 1 ] && [ $((want - got)) -le 1 ] || fail "picture on the page at $bbox, not 187 202 +6 +40"
done
echo "export cli: PDF of one A4 page holds the picture ($bbox at 24 dpi)"

# ---- failures write nothing ---------------------------------------------------
printf 'old picture' >kept.png
curvenest --export kept.png bad.cvn
[ "$rc" -eq 1 ] || fail "bad formula: exit $rc"
[ "$err" = "Неправильно составлена функция" ] || fail "bad formula: message '$err'"
[ "$(cat kept.png)" = 'old picture' ] || fail "bad formula: the existing file changed"
curvenest --export new.png bad.cvn
[ ! -e new.png ] || fail "bad formula: a file was written"

curvenest --export new.png missing.cvn
[ "$rc" -eq 1 ] || fail "missing project: exit $rc"
[ "$err" = "Не удалось открыть файл missing.cvn" ] || fail "missing project: message '$err'"
mkdir folder.cvn
curvenest --export new.pdf folder.cvn
[ "$rc" -eq 1 ] && [ "$err" = "Не удалось открыть файл folder.cvn" ] || fail "folder as project: $rc '$err'"

: >plain
mkdir folder.png
for target in missing/new.png plain/new.png folder.png; do
  curvenest --export "$target" basic.cvn
  [ "$rc" -eq 1 ] || fail "unwritable $target: exit $rc"
  [ "$err" = "Не удалось сохранить рисунок в файл $target" ] || fail "unwritable $target: message '$err'"
done
[ "$(ls | grep -c '^new\.')" -eq 0 ] || fail "a failure left a file: $(ls)"

# An existing picture is replaced whole.
curvenest --export kept.png basic.cvn
[ "$rc" -eq 0 ] && [ "$(differing kept.png default.png)" = 0 ] || fail "the existing file was not replaced"

# ---- bad options: usage on standard error, exit 2, nothing written ----------
bad_options=(
  "--bogus"
  "-x basic.cvn"
  "--export"
  "--export new.png"
  "--export new.png basic.cvn ten.cvn"
  "--export new.jpg basic.cvn"
  "--export new basic.cvn"
  "--export new.png --size 0x10 basic.cvn"
  "--export new.png --size 10001x10 basic.cvn"
  "--export new.png --size big basic.cvn"
  "--export new.png --scale 19 basic.cvn"
  "--export new.png --scale inf basic.cvn"
  "--export new.png --shift-x 1e31 basic.cvn"
  "--export new.png --shift-y nan basic.cvn"
  "--trig basic.cvn"
  "--size 100x100"
)
for options in "${bad_options[@]}"; do
  # shellcheck disable=SC2086
  curvenest $options
  [ "$rc" -eq 2 ] || fail "'$options': exit $rc, not 2"
  [ -z "$out" ] || fail "'$options': printed on standard output"
  grep -q '^curvenest: ' <<<"$err" || fail "'$options': no reason given ($err)"
  grep -q '^Использование: ' <<<"$err" || fail "'$options': no usage"
done
[ "$(ls | grep -c '^new')" -eq 0 ] || fail "a bad option left a file: $(ls)"
echo "export cli: ${#bad_options[@]} bad command lines refused with exit 2"

# ---- --help and --version with no display -----------------------------------
curvenest --help
[ "$rc" -eq 0 ] && [ -z "$err" ] || fail "--help: exit $rc, '$err'"
for text in '--export <ФАЙЛ>' '--size <ШxВ>' '--precision <N>' '--trig' '--scale <n>' '--shift-x <px>' \
            '--shift-y <px>' 'Показать эту справку и выйти.' '[проект.cvn]'; do
  grep -qF -- "$text" <<<"$out" || fail "--help does not show '$text'"
done
curvenest -h
[ "$rc" -eq 0 ] && grep -q '^Использование: ' <<<"$out" || fail "-h"
curvenest --version
[ "$rc" -eq 0 ] && [ -z "$err" ] && [ "$out" = "curvenest 1.0" ] || fail "--version: $rc '$out' '$err'"
echo "export cli: ok"
