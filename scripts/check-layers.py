#!/usr/bin/env python3
"""Checks that the layer drawing in docs/architecture.md matches the code's includes.

The drawing lists the library's folders top to bottom; a folder may include only itself and the
folders drawn below it. This script reads that order from the drawing, collects which folder
includes which from the `#include "folder/..."` lines, and fails on every include that points
upwards, and on every library folder the drawing leaves out.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DOCUMENT = ROOT / "docs" / "architecture.md"
SOURCE_SUFFIXES = {".h", ".cpp"}
# A folder's line in the drawing: one space, the folder name and its slash.
FOLDER_LINE = re.compile(r"^ ([a-z]+)/\s")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/')


def drawn_order(document):
    """The folders in the first code block after the Layers heading, top to bottom."""
    text = document.read_text(encoding="utf-8")
    section = text.split("\n## Layers\n", 1)
    if len(section) != 2:
        sys.exit(f"{document}: no '## Layers' section")
    block = section[1].split("```", 2)
    if len(block) < 3:
        sys.exit(f"{document}: the Layers section has no drawing")
    return [m.group(1) for m in map(FOLDER_LINE.match, block[1].splitlines()) if m]


def include_edges(folders):
    """(including folder, included folder, file, line) for every include between two folders."""
    for folder in folders:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if match and match.group(1) in folders and match.group(1) != folder:
                    yield folder, match.group(1), path.relative_to(ROOT), number


def library_folders():
    """Top-level folders whose sources are built into the plug-in library."""
    outside = {"host", "tests", "bench", "fuzz", "cmake", "scripts", "docs", "build", "resources"}
    return sorted(p.name for p in ROOT.iterdir()
                  if p.is_dir() and not p.name.startswith(".") and p.name not in outside
                  and any(f.suffix in SOURCE_SUFFIXES for f in p.rglob("*")))


def main():
    order = drawn_order(DOCUMENT)
    problems = [f"{DOCUMENT.relative_to(ROOT)}: folder {name}/ is missing from the layer drawing"
                for name in library_folders() if name not in order]
    rank = {name: position for position, name in enumerate(order)}
    for folder, included, path, number in include_edges(order):
        if rank[included] < rank[folder]:
            problems.append(f"{path}:{number}: {folder}/ includes {included}/, which the layer "
                            f"drawing puts above it")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print("layers: " + " > ".join(order) + " (each includes only those after it)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
