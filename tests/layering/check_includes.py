#!/usr/bin/env python3
"""Fails when a source file includes one of our headers from a floor above its own.

The floors, lowest first, are the order docs/code-layers.md gives. A file's floor is its folder's, unless
a more specific pattern below places it; folders sharing a floor may include each other, except on the
floors listed as apart, whose folders stand side by side and include only themselves and below.

Usage: check_includes.py <repository root>
"""
import fnmatch
import os
import re
import sys

# (floor, pattern). The first pattern that matches a file's path decides its floor.
FLOORS = [
    # Plain value records with no includes of ours: every floor may pass rectangles around.
    (1, "framework/graphics/Rect.h"),
    # The resources' manager loads images, fonts and sounds, so it stands above them.
    (6, "framework/resources/ResourceManager*"),
    (6, "framework/resources/ResourceManifest*"),
    (6, "framework/resources/DuplicateImages*"),
    (0, "platform/*"),
    (1, "framework/base/*"),
    (2, "framework/log/*"),
    (3, "framework/resources/*"),
    (4, "framework/graphics/*"),
    (4, "framework/images/*"),
    (4, "framework/raster/*"),
    (5, "framework/audio/*"),
    (7, "framework/widgets/*"),
    (8, "framework/app/*"),
    (9, "framework/particles/*"),
    # The game. The application object's bodies put the boards together, so they stand on top; its
    # header, the languages, sounds, music and profiles stand with the game's ground.
    (15, "src/GameApp*.cpp"),
    (15, "src/main.cpp"),
    (10, "src/game/ground/*"),
    (11, "src/game/quest/*"),
    (12, "src/game/ispy/*"),
    (12, "src/game/minigames/*"),
    (12, "src/game/editor/*"),
    (13, "src/game/shell/*"),
    (10, "src/*"),
]

# Floors whose folders are siblings: a file may include from its own folder there, not from another.
APART_FLOORS = {12}

# Code above images and widgets may reach the application object itself (gAppBase); images and
# widgets reach it only through ImageHost and WidgetHost.
APP_OBJECT = "framework/app/PavoAppBase.h"
APP_OBJECT_USERS = [
    "framework/audio/*",
    "framework/resources/ResourceManager*",
    "framework/resources/ResourceManifest*",
    "framework/resources/DuplicateImages*",
    "framework/graphics/BMFont*",
    "framework/graphics/SysFont*",
    "framework/graphics/Font.*",
]

CHECKED_TOP = ("platform", "framework", "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def floor_of(path):
    for floor, pattern in FLOORS:
        if fnmatch.fnmatchcase(path, pattern):
            return floor
    return None


def top_folder(path):
    # The floor's folder: src/game/<folder>.
    parts = path.split("/")
    return "/".join(parts[:3])


def matches_any(path, patterns):
    return any(fnmatch.fnmatchcase(path, p) for p in patterns)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = sys.argv[1]
    problems = []
    checked = 0
    for top in CHECKED_TOP:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith((".h", ".hpp", ".c", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                own = floor_of(path)
                if own is None:
                    problems.append(f"{path}: its folder has no place in the floor order")
                    continue
                checked += 1
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for header in INCLUDE.findall(text):
                    if not header.startswith(CHECKED_TOP):
                        continue
                    theirs = floor_of(header)
                    if theirs is None:
                        problems.append(f"{path}: includes {header}, whose folder has no place in the floor order")
                    elif theirs > own and not (header == APP_OBJECT and matches_any(path, APP_OBJECT_USERS)):
                        problems.append(f"{path} (floor {own}) includes {header} (floor {theirs}), a floor above")
                    elif theirs == own and own in APART_FLOORS and top_folder(header) != top_folder(path):
                        problems.append(f"{path} (floor {own}) includes {header}, a sibling folder on its floor")
    for line in problems:
        print(line)
    if not checked:
        print(f"no sources found under {root}")
        return 1
    if problems:
        print(f"{len(problems)} include(s) break the floor order")
        return 1
    print(f"{checked} files keep the floor order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
