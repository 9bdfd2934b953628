#!/usr/bin/env python3
"""Fails, naming file and line, when a source file includes from a folder its
own folder may not use. Every include is written from the repository root
("engine/document/VolumeDocument.h"), so the folder of an include is its path.

The scalar references (every file under tests/reference, and every file named
*Reference.h or *Reference.cpp elsewhere under tests) stand apart from the code
they check: they include only the public headers (include/), the standard
library and other references, so that no table or kernel of production can
slip into an expected value.

Usage: check_layers.py REPOSITORY_ROOT
       check_layers.py --planted             (a planted upward include fails)
       check_layers.py --planted-reference   (a planted production include in a
                                              reference fails)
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
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')

# Where the references live, and how a reference elsewhere under tests is named.
REFERENCE_FOLDER = "tests/reference"
REFERENCE_NAME = re.compile(r"Reference\.(h|cpp)$")

# The headers of the C++ standard library (and its C headers) a reference may use.
STANDARD_HEADERS = {
    "algorithm", "any", "array", "atomic", "bit", "bitset", "cassert", "cctype", "cerrno",
    "cfloat", "charconv", "chrono", "cinttypes", "climits", "cmath", "compare", "complex",
    "concepts", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "deque", "exception",
    "functional", "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream",
    "iterator", "limits", "list", "map", "memory", "new", "numbers", "numeric", "optional",
    "ostream", "queue", "random", "ranges", "set", "span", "sstream", "stack", "stdexcept",
    "string", "string_view", "tuple", "type_traits", "unordered_map", "unordered_set",
    "utility", "valarray", "variant", "vector",
}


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


def is_reference(source):
    """True for a scalar reference: under tests/reference, or named *Reference."""
    if not source.startswith("tests/"):
        return False
    return source.startswith(REFERENCE_FOLDER + "/") or bool(REFERENCE_NAME.search(source))


def reference_verdict(root, line):
    """None when a reference may hold this line, else the reason."""
    match = INCLUDE.match(line)
    if match:
        include = match.group(1)
        if (root / "include" / include).is_file() or is_reference(include):
            return None
        return (f'#include "{include}": a reference includes only the public headers, '
                "the standard library and other references")
    match = SYSTEM_INCLUDE.match(line)
    if match and match.group(1) not in STANDARD_HEADERS:
        return (f"#include <{match.group(1)}>: a reference includes only the public headers, "
                "the standard library and other references")
    return None


def reference_faults_of(root):
    faults = []
    for path in sorted((root / "tests").rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        source = path.relative_to(root).as_posix()
        if not is_reference(source):
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            reason = reference_verdict(root, line)
            if reason:
                faults.append(f"{source}:{number}: {reason}")
    return faults


def faults_of(root):
    faults = reference_faults_of(root)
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


def planted_tree(files, expected, what):
    """Writes `files` into a temporary tree and checks that exactly the faults
    starting with the prefixes in `expected` are named."""
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        found = faults_of(root)
    named = [any(fault.startswith(prefix) for fault in found) for prefix in expected]
    print("\n".join(found))
    if len(found) == len(expected) and all(named):
        print(f"the planted {what} were found")
        return 0
    print(f"the planted {what} were not all found")
    return 1


def planted():
    """A tree whose maths header includes the engine object, a program source
    that includes the document, a binding header that includes a control,
    and a program source outside the program's folders: each must be named."""
    files = {
        "engine/maths/Planted.h": '#pragma once\n#include "engine/core/VolumeEngine.h"\n',
        "engine/core/VolumeEngine.h": '#pragma once\n#include "engine/maths/Planted.h"\n',
        "viewer/app/Planted.cpp": '#include "engine/document/VolumeDocument.h"\n',
        "viewer/binding/Planted.h": '#pragma once\n#include "viewer/controls/Any.h"\n',
        "viewer/Loose.cpp": "",
    }
    expected = ["engine/maths/Planted.h:2:", "viewer/app/Planted.cpp:1:",
                "viewer/binding/Planted.h:2:", "viewer/Loose.cpp:"]
    return planted_tree(files, expected, "upward includes")


def planted_reference():
    """References that include a production table builder, a fixture of the
    production tests and a library outside the standard one, beside references
    that keep to the public headers, the standard library and each other: only
    the first three must be named."""
    public = '#include <array>\n#include "quadrel/msg3d.h"\n'
    files = {
        "include/quadrel/msg3d.h": "",
        "engine/render/GammaLut.h": "#pragma once\n",
        "tests/reference/Planted.cpp": public + '#include "engine/render/GammaLut.h"\n',
        "tests/reference/geometry/PlantedFixture.h":
            '#pragma once\n#include "tests/engine/render/geometry/fixtures/Rig.h"\n',
        "tests/engine/measure/PlantedReference.cpp": public + "#include <gtest/gtest.h>\n",
        "tests/reference/Clean.cpp": public + '#include "tests/reference/Planted.h"\n',
        "tests/engine/render/CleanReference.h":
            public + '#include "tests/engine/measure/PlantedReference.h"\n',
        "tests/engine/render/CleanTest.cpp": '#include "engine/render/GammaLut.h"\n',
    }
    expected = ["tests/reference/Planted.cpp:3:", "tests/reference/geometry/PlantedFixture.h:2:",
                "tests/engine/measure/PlantedReference.cpp:3:"]
    return planted_tree(files, expected, "production includes in references")


def main():
    if sys.argv[1] == "--planted":
        return planted()
    if sys.argv[1] == "--planted-reference":
        return planted_reference()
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
