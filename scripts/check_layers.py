#!/usr/bin/env python3
"""Fails when an #include crosses a forbidden arrow between the layers of the tree.

Each folder is a layer and may include only the folders listed for it (its own always);
the table is the layout of the project. Prints every offending include as
FILE:LINE: FOLDER may not include TARGET, and exits 1 when there is one.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folder -> folders it may include. Tests (*_test.cc) may also use the test kit; the test
# kit, the tools and the fuzz targets may include what they need.
ALLOWED = {
    "platform": set(),
    "pm": {"platform"},
    "display": {"pm"},
    "resources": {"pm"},
    "core": {"platform"},
    "payload": {"core", "platform"},
    "actions": {"payload", "core", "platform"},
    "hardware": {"payload", "core", "platform"},
    "update": {"actions", "payload", "core", "platform", "pm", "resources"},
    "wizard": {"actions", "hardware", "update", "payload", "core", "platform", "pm", "resources"},
    "app": None,  # everything
    "testing": None,
    "tools": None,
    "tests": None,
    "bench": None,
    "fuzz": None,
}
# Only the program includes a display (and the fuzz targets, which may include anything).
DISPLAY_USERS = {"app", "display", "fuzz"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    return path.split("/", 1)[0]


def main():
    problems = []
    for folder in ALLOWED:
        base = os.path.join(ROOT, folder)
        for dirpath, _, names in os.walk(base):
            for name in names:
                if not name.endswith((".h", ".cc")):
                    continue
                full = os.path.join(dirpath, name)
                relative = os.path.relpath(full, ROOT)
                is_test = name.endswith("_test.cc")
                with open(full, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match or "/" not in match.group(1):
                            continue
                        target = layer_of(match.group(1))
                        if target not in ALLOWED or target == folder:
                            continue
                        allowed = ALLOWED[folder]
                        ok = allowed is None or target in allowed
                        if is_test and target == "testing":
                            ok = True
                        if target == "display" and folder not in DISPLAY_USERS and not is_test:
                            ok = False
                        if not ok:
                            problems.append(
                                f"{relative}:{number}: {folder}/ may not include {match.group(1)}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
