#!/usr/bin/env python3
"""The check of the drawing routines the host model charges: quiet on the game's library as it
is, and, for a routine whose signature is not the game's, one line naming it and what the game
has instead, in words, and a failure.

usage: charged_routines_test.py CHECKER NM CXXFILT LIBRARY ROUTINE...
"""
import subprocess
import sys


def check(checker, nm, cxxfilt, library, routines):
    return subprocess.run([sys.executable, checker, nm, cxxfilt, library, *routines],
                          capture_output=True, text=True)


def main():
    checker, nm, cxxfilt, library, *routines = sys.argv[1:]
    problems = []
    as_built = check(checker, nm, cxxfilt, library, routines)
    if as_built.returncode != 0 or as_built.stderr:
        problems.append(f"the library as built fails: {as_built.stderr.strip()}")
    # pgPrint with a 16-bit colour, as a changed pg.h would declare it.
    changed = [name.replace("_Z7pgPrintjjjPKc", "_Z7pgPrintjjtPKc") for name in routines]
    refused = check(checker, nm, cxxfilt, library, changed)
    lines = refused.stderr.splitlines()
    if refused.returncode == 0 or len(lines) != 1:
        problems.append(f"a changed pgPrint is not one failing line: {refused.stderr!r}")
    elif ("pgPrint(unsigned int, unsigned int, unsigned short, char const*)" not in lines[0] or
          "the game has pgPrint(unsigned int, unsigned int, unsigned int, char const*)"
          not in lines[0]):
        problems.append(f"the line does not name the routine in words: {lines[0]}")
    for problem in problems:
        print("FAIL -", problem)
    print(f"{2 - len(problems)} passed, {len(problems)} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
