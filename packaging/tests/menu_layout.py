#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Evaluates desktop menu layouts over the bundle's menu entries alone and
checks that each program is listed under Education and nowhere else.

    menu_layout.py APPLICATIONS_DIR MENU_FILE...

APPLICATIONS_DIR holds the .desktop files as installed; each MENU_FILE is a
desktop's own layout, such as GNOME's gnome-applications.menu."""
import os
import sys
import tempfile

PROGRAMS = ["curvenest", "balltoss", "closedloop", "openloop", "plasticid", "fertid"]


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    applications = os.path.abspath(argv[1])
    layouts = argv[2:]
    with tempfile.TemporaryDirectory() as scratch:
        # Only the bundle's entries: a data folder whose applications/ are
        # they, and empty user folders (python-xdg reads these on import).
        data = os.path.join(scratch, "data")
        os.makedirs(data)
        os.symlink(applications, os.path.join(data, "applications"))
        os.environ["XDG_DATA_DIRS"] = data
        os.environ["XDG_DATA_HOME"] = os.path.join(scratch, "home-data")
        os.environ["XDG_CONFIG_HOME"] = os.path.join(scratch, "home-config")
        os.environ.pop("XDG_MENU_PREFIX", None)
        import xdg.Menu  # pylint: disable=import-outside-toplevel

        failures = 0
        for layout in layouts:
            failures += check_layout(xdg.Menu, layout)
    return 1 if failures else 0


def placements(menu, found):
    """Adds the menu path of every entry that menu and its submenus hold to
    found. Read from the menus' own entries: python-xdg's layout step drops
    the submenus of a <Merge type="all"/>, as XFCE's top level has."""
    for entry in menu.MenuEntries:
        found.setdefault(entry.DesktopFileID, []).append(menu.getPath())
    for submenu in menu.Submenus:
        placements(submenu, found)


def check_layout(menu_module, layout):
    name = os.path.basename(layout)
    found = {}
    placements(menu_module.parse(layout), found)
    failures = 0
    for program in PROGRAMS:
        where = found.pop(program + ".desktop", [])
        print(f"{name}: {program}.desktop under {' and '.join(where) or 'no menu'}")
        if where != ["Education"]:
            print(f"{name}: {program}.desktop must be under Education alone", file=sys.stderr)
            failures += 1
    for other, where in sorted(found.items()):
        print(f"{name}: unexpected entry {other} under {', '.join(where)}", file=sys.stderr)
        failures += 1
    return failures


if __name__ == "__main__":
    sys.exit(main(sys.argv))
