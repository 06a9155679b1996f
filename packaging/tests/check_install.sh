#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the bundle into a temporary root as a package would (prefix /usr)
# and checks that exactly the expected files arrive, each in its place with
# its mode, and that the menu entries, metadata and file type are valid and
# name each other consistently.
set -euo pipefail

build="${1:?usage: check_install.sh BUILD_DIR APPSTREAM_PREFIX}"
prefix="${2:?usage: check_install.sh BUILD_DIR APPSTREAM_PREFIX}"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "install check: $*" >&2; exit 1; }

DESTDIR="$root" cmake --install "$build" --prefix /usr >"$root.log" 2>&1 || { cat "$root.log" >&2; rm -f "$root.log"; fail "cmake --install failed"; }
rm -f "$root.log"

commands=(curvenest balltoss closedloop openloop plasticid fertid)
expected=()
for c in "${commands[@]}"; do
  expected+=(
    "755 usr/bin/$c"
    "644 usr/share/applications/$c.desktop"
    "644 usr/share/icons/hicolor/scalable/apps/$c.svg"
    "644 usr/share/metainfo/$prefix.$c.metainfo.xml"
    "644 usr/share/man/man1/$c.1.gz"
  )
done
expected+=(
  "644 usr/share/course-bundle/translations/course_bundle_ru.qm"
  "644 usr/share/mime/packages/curvenest.xml"
  "644 usr/share/doc/course-bundle/copyright"
  "644 usr/share/doc/course-bundle/changelog.gz"
)
# Every file, no more and no less, with its permission bits.
diff -u <(printf '%s\n' "${expected[@]}" | sort -k2) \
        <(cd "$root" && find . -type f -printf '%m %P\n' | sort -k2) \
  || fail "installed files differ from the list above (- expected, + installed)"
[ -z "$(cd "$root" && find . ! -type f ! -type d)" ] || fail "links or special files installed"

share="$root/usr/share"
for c in "${commands[@]}"; do
  desktop="$share/applications/$c.desktop"
  # Not a hint either: a hint names a menu fault, such as two main categories.
  said="$(desktop-file-validate "$desktop" 2>&1)" || fail "$c.desktop is not valid: $said"
  [ -z "$said" ] || fail "desktop-file-validate: $said"
  metainfo="$share/metainfo/$prefix.$c.metainfo.xml"
  said="$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)" || fail "$c metainfo is not valid: $said"
  [ "$said" = "✔ Validation was successful." ] || fail "$c metainfo: $said"
  grep -qx '  <project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "$c metainfo names no project licence"
  grep -qx '  <metadata_license>CC0-1.0</metadata_license>' "$metainfo" || fail "$c metainfo names no metadata licence"
  key() { sed -n "s/^$1=//p" "$desktop"; }
  exec_line="$(key Exec)"
  [ "${exec_line%% *}" = "$c" ] || fail "$c.desktop starts '$exec_line', not $c"
  [ "$(key Icon)" = "$c" ] || fail "$c.desktop names icon '$(key Icon)'"
  [ "$(key Terminal)" = false ] || fail "$c.desktop runs in a terminal"
  [ -n "$(key 'Name\[ru\]')" ] && [ -n "$(key 'Comment\[ru\]')" ] || fail "$c.desktop has no Russian name or comment"
  grep -q "<launchable type=\"desktop-id\">$c.desktop</launchable>" "$metainfo" \
    || fail "$c metainfo does not launch $c.desktop"
  grep -q '<summary xml:lang="ru">' "$metainfo" || fail "$c metainfo has no Russian summary"
  gzip -t "$share/man/man1/$c.1.gz" || fail "$c.1.gz is not gzip"
  # One main category, Education, and the subject: the menus then list the
  # six programs together (packaging/tests/menu_layout.py checks two desktops).
  case "$c" in
    curvenest) want_categories="Education;Math;" want_class=Curvenest ;;
    balltoss) want_categories="Education;Physics;" want_class="$c" ;;
    closedloop | openloop) want_categories="Education;ComputerScience;" want_class="$c" ;;
    plasticid | fertid) want_categories="Education;Chemistry;" want_class="$c" ;;
  esac
  [ "$(key Categories)" = "$want_categories" ] || fail "$c.desktop has categories '$(key Categories)'"
  said="$(grep -o '<category>[^<]*</category>' "$metainfo" | sed 's/<[^>]*>//g' | tr '\n' ';')"
  [ "$said" = "$want_categories" ] || fail "$c metainfo has categories '$said', its menu entry '$want_categories'"
  [ "$(key StartupWMClass)" = "$want_class" ] || fail "$c.desktop expects window class '$(key StartupWMClass)'"
done

# The metadata and the menu entries as one installed tree.
appstreamcli validate-tree --no-net --pedantic "$root" >/dev/null \
  || { appstreamcli validate-tree --no-net --pedantic --explain "$root" >&2 || true; fail "the installed tree is not valid AppStream"; }

# The plotter opens the project type that the mime file declares.
mime="$share/mime/packages/curvenest.xml"
xmllint --noout "$mime" || fail "the mime file is not well-formed XML"
type="$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' "$mime")"
[ "$type" = "application/x-curvenest-project" ] || fail "the mime file declares '$type'"
grep -qx "MimeType=$type;" "$share/applications/curvenest.desktop" || fail "curvenest.desktop does not open $type"
grep -qx 'Exec=curvenest %f' "$share/applications/curvenest.desktop" || fail "curvenest.desktop does not pass the file"
# The database built from the file maps *.cvn to the type.
update-mime-database "$share/mime" >/dev/null 2>&1 || fail "update-mime-database rejects the mime file"
grep -qx "50:$type:\*\.cvn" "$share/mime/globs2" || fail "*.cvn does not map to $type"

# The licence: every stanza names source paths that exist, the bundle is
# GPL-3.0-or-later, and each licence points to its text on the system.
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
copyright="$share/doc/course-bundle/copyright"
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not in the machine-readable format"
while read -r pattern; do
  matches=$(cd "$source_dir" && compgen -G "$pattern" | head -n1 || true)
  [ -n "$matches" ] || fail "copyright: 'Files: $pattern' names nothing in the source tree"
done < <(sed -n 's/^Files: //p' "$copyright" | tr ' ' '\n')
[ "$(sed -n '/^Files: \*$/,/^$/s/^License: //p' "$copyright")" = GPL-3.0-or-later ] \
  || fail "copyright: the files are not under GPL-3.0-or-later"
for licence in GPL-3.0-or-later:GPL-3 CC0-1.0:CC0-1.0; do
  grep -qx "License: ${licence%%:*}" "$copyright" || fail "copyright: no stanza of ${licence%%:*}"
  grep -q "\"/usr/share/common-licenses/${licence#*:}\"" "$copyright" || fail "copyright: no pointer to ${licence#*:}"
done
! grep -q LicenseRef "$copyright" || fail "copyright: a licence is still unnamed"
[ -f "$source_dir/LICENSE" ] && grep -qx 'SPDX-License-Identifier: GPL-3.0-or-later' "$source_dir/LICENSE" \
  || fail "LICENSE does not name the licence"

# Asked for, the install strips every program, the renamed plotter too.
stripped="$root/stripped"
DESTDIR="$stripped" cmake --install "$build" --prefix /usr --strip >/dev/null 2>&1 || fail "cmake --install --strip failed"
for c in "${commands[@]}"; do
  said="$(file -b "$stripped/usr/bin/$c")"
  case "$said" in
    ELF*", stripped"*) ;;
    *) fail "--strip left $c as: $said" ;;
  esac
done
rm -rf "$stripped"

echo "install check: ok (${#expected[@]} files)"
