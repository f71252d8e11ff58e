#!/usr/bin/env python3
"""Says in words which drawing routine the host model charges that the game's library lacks.

The model charges the drawing library's routines their DS time by wrapping them at the link
(drawing_costs.cpp, the --wrap list in CMakeLists.txt), by their mangled names. A routine whose
signature changed has another name, and the link then fails on a name such as
__real__Z7pgPrintjjjPKc. Run on the library as soon as it is built, this names the routine and
what the game has of that name instead.

usage: check_charged_routines.py NM CXXFILT LIBRARY ROUTINE...
"""
import subprocess
import sys


def defined_functions(nm, library):
    listing = subprocess.run([nm, "--defined-only", "-P", library], check=True,
                             capture_output=True, text=True).stdout
    return {fields[0] for fields in (line.split() for line in listing.splitlines())
            if len(fields) >= 2 and fields[1] in ("T", "t", "W")}


def in_words(cxxfilt, names):
    if not names:
        return {}
    try:
        shown = subprocess.run([cxxfilt], input="\n".join(names) + "\n", check=True,
                               capture_output=True, text=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return {name: name for name in names}
    return dict(zip(names, shown)) if len(shown) == len(names) else {n: n for n in names}


def base_name(words):
    return words.split("(")[0]


def main():
    nm, cxxfilt, library, *charged = sys.argv[1:]
    defined = defined_functions(nm, library)
    missing = [name for name in charged if name not in defined]
    if not missing:
        return 0
    words = in_words(cxxfilt, sorted(defined | set(missing)))
    for name in missing:
        wanted = words[name]
        instead = sorted(words[other] for other in defined
                         if base_name(words[other]) == base_name(wanted))
        has = ("; the game has " + " and ".join(instead)) if instead else ""
        print(f"the host model charges {wanted} its DS time, but the game's library has no "
              f"such routine{has}: change its wrapper in platform/host/drawing_costs.cpp and "
              f"its name in platform/host/CMakeLists.txt to match", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
