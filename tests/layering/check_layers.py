#!/usr/bin/env python3
"""Fails, naming file and line, when a source file includes from a folder its
own folder may not use. Every include is written from the repository root
("engine/document/VolumeDocument.h"), so the folder of an include is its path.

Usage: check_layers.py REPOSITORY_ROOT
       check_layers.py --planted   (shows that a planted upward include fails)
"""
import pathlib
import re
import sys
import tempfile

# The engine's layers, bottom to top. A folder may include from its own folder
# and from any folder of a lower layer; folders of one layer do not include
# each other, but for the pairs in SIDEWAYS.
ENGINE_LAYERS = [
    ["engine/exceptions", "engine/maths"],
    ["engine/document"],
    ["engine/files"],
    ["engine/render", "engine/glview", "engine/measure"],
    ["engine/core"],
    ["engine/entry"],
]

# Includes between folders of one layer: (from, to). A folder's subfolders
# count as the folder itself (engine/render/geometry is engine/render).
SIDEWAYS = set()

# Folders outside the engine layers: the top folders each may include from.
# The public C headers (include/) and the platform layer sit below everything.
BELOW_EVERYTHING = ["platform"]
OUTSIDE = {
    "platform": [],
    "denoll": [],
    "virtualscan": ["engine/maths"],
    "viewer": [],
}

# The program's folders, bottom to top, in the same way as the engine's.
VIEWER_LAYERS = [
    ["viewer/numbers"],
    ["viewer/binding", "viewer/controls"],
    ["viewer/view"],
    ["viewer/app"],
]

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".c"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_table(layers):
    table = {}
    for level, folders in enumerate(layers):
        for folder in folders:
            table[folder] = level
    return table


ENGINE = folder_table(ENGINE_LAYERS)
VIEWER = folder_table(VIEWER_LAYERS)


def owning_folder(path, table):
    """The folder of `table` that holds `path`, the longest match."""
    best = None
    for folder in table:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def layered_verdict(source, target, table):
    """None when `source` may include `target` under `table`, else the reason."""
    own = owning_folder(source, table)
    other = owning_folder(target, table)
    if own is None:
        return None
    if other is None:
        return f"{own} may not include from outside its layers"
    if own == other:
        return None
    if table[other] < table[own]:
        return None
    if table[other] == table[own] and (own, other) in SIDEWAYS:
        return None
    if table[other] == table[own]:
        return f"{own} and {other} share a layer and may not include each other"
    return f"{own} (layer {table[own]}) includes upward from {other} (layer {table[other]})"


def verdict(root, source, include):
    if (root / "include" / include).is_file():
        return None
    top = include.split("/", 1)[0]
    source_top = source.split("/", 1)[0]
    if top in BELOW_EVERYTHING and source_top != top:
        return None
    if source_top == "engine":
        if top in BELOW_EVERYTHING:
            return None
        return layered_verdict(source, include, ENGINE)
    if source_top in OUTSIDE:
        if include.startswith(source_top + "/"):
            if source_top == "viewer":
                return layered_verdict(source, include, VIEWER)
            return None
        if top in BELOW_EVERYTHING:
            return None
        if any(include.startswith(folder + "/") for folder in OUTSIDE[source_top]):
            return None
        return f"{source_top} may not include from {include.rsplit('/', 1)[0]}"
    return None


def faults_of(root):
    faults = []
    for top in ["engine", *OUTSIDE]:
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            source = path.relative_to(root).as_posix()
            if top == "viewer" and owning_folder(source, VIEWER) is None:
                faults.append(f"{source}: lies outside the program's folders")
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                reason = verdict(root, source, match.group(1))
                if reason:
                    faults.append(f"{source}:{number}: #include \"{match.group(1)}\": {reason}")
    return faults


def planted():
    """A tree whose maths header includes the engine object, a program source
    that includes the document, a binding header that includes a control,
    and a program source outside the program's folders: each must be named."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        files = {
            "engine/maths/Planted.h": '#pragma once\n#include "engine/core/VolumeEngine.h"\n',
            "engine/core/VolumeEngine.h": '#pragma once\n#include "engine/maths/Planted.h"\n',
            "viewer/app/Planted.cpp": '#include "engine/document/VolumeDocument.h"\n',
            "viewer/binding/Planted.h": '#pragma once\n#include "viewer/controls/Any.h"\n',
            "viewer/Loose.cpp": "",
        }
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        found = faults_of(root)
    expected = ["engine/maths/Planted.h:2:", "viewer/app/Planted.cpp:1:",
                "viewer/binding/Planted.h:2:", "viewer/Loose.cpp:"]
    named = [any(fault.startswith(prefix) for fault in found) for prefix in expected]
    print("\n".join(found))
    if len(found) == len(expected) and all(named):
        print("the planted upward includes were found")
        return 0
    print("the planted upward includes were not all found")
    return 1


def main():
    if sys.argv[1] == "--planted":
        return planted()
    faults = faults_of(pathlib.Path(sys.argv[1]).resolve())
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) break the layering")
        return 1
    print("every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
