#!/usr/bin/env python3
"""Checks that a shared library exports exactly the named functions."""
import subprocess
import sys


def exported_functions(library):
    output = subprocess.run(["nm", "-D", "--defined-only", library],
                            check=True, capture_output=True, text=True).stdout
    names = set()
    for line in output.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in ("T", "W", "i", "D", "B", "R", "V"):
            names.add(fields[2].split("@")[0])
    return names


def main():
    library, expected = sys.argv[1], set(sys.argv[2:])
    actual = exported_functions(library)
    if actual != expected:
        print(f"exports of {library}: {sorted(actual)}; expected {sorted(expected)}")
        print("0 passed, 1 failed")
        return 1
    print(f"exports of {library}: {sorted(actual)}")
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
