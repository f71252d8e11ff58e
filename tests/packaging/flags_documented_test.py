#!/usr/bin/env python3
"""Every program's flags are named alike in its --help, its manual page and the README.

For each program, the flags its --help lists (the rows its flag table writes, each with the name
of its value: "--clock HH:MM:SS") must be exactly those its manual page lists under OPTIONS,
those in its SYNOPSIS, and those in the README's table under the heading that names it; the
runner's one-line usage, printed when it is run bare, must name them too. Each --help fits an
80-column terminal. Every manual page belongs to one of the programs given, and every program
has one.

    flags_documented_test.py --pages DIR --readme README.md PROGRAM...
"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

FLAG = r"--[a-z][a-z0-9-]*"
failures = []


def fail(message):
    failures.append(message)
    print("FAIL -", message)


def help_rows(text):
    """'--flag ARG' for each row of a usage: two spaces, the flag, its value's name."""
    return {" ".join(row.split()) for row in
            re.findall(rf"^  ({FLAG}(?: [A-Z][A-Z0-9:]*)?)(?:  |$)", text, re.MULTILINE)}


def synopsis_items(text):
    """'--flag ARG' for each [--flag ARG] of a one-line usage."""
    return set(re.findall(rf"\[({FLAG}(?: [A-Z][A-Z0-9:]*)?)\]", text))


def page_sections(source):
    """The roff source of a manual page by section, '\\-' read as '-'."""
    sections, name = {}, None
    for line in source.replace("\\-", "-").splitlines():
        if line.startswith(".SH "):
            name = line[4:].strip().strip('"')
            sections[name] = []
        elif name:
            sections[name].append(line)
    return sections


def page_options(lines):
    """'--flag ARG' for each tagged paragraph (.TP) of OPTIONS."""
    found = set()
    for tag, line in zip(lines, lines[1:]):
        if tag == ".TP":
            words = line.split(None, 1)[1].replace('"', " ").split()
            found.add(" ".join(words[:2] if len(words) > 1 else words))
    return found


def page_synopsis(lines):
    return set(re.findall(FLAG, "\n".join(lines)))


def readme_table(readme, program):
    """'--flag ARG' of each first cell in the table under the heading ending `PROGRAM`."""
    found, inside, heading = set(), False, False
    for line in readme.splitlines():
        if line.startswith("## "):
            inside = line.endswith(f"`{program}`")
            heading = heading or inside
        elif inside and line.startswith("| `--"):
            found.update(re.findall(r"`(--[^`]+)`", line.split("|")[1]))
    return found if heading else None


def compare(program, ours, theirs, where):
    for flag in sorted(ours - theirs):
        fail(f"{program} --help lists {flag}, {where} does not")
    for flag in sorted(theirs - ours):
        fail(f"{where} lists {flag}, {program} --help does not")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pages", type=Path, required=True, help="the .6.in manual pages")
    parser.add_argument("--readme", type=Path, required=True)
    parser.add_argument("programs", nargs="+", type=Path)
    arguments = parser.parse_args()
    readme = arguments.readme.read_text()
    names = {program.name for program in arguments.programs}
    for page in sorted(arguments.pages.glob("*.6.in")):
        if page.name.removesuffix(".6.in") not in names:
            fail(f"{page.name} is the manual page of no program given")
    for program in arguments.programs:
        name = program.name
        usage = subprocess.run([str(program), "--help"], capture_output=True, text=True)
        if usage.returncode != 0:
            fail(f"{name} --help exits with status {usage.returncode}")
        for line in usage.stdout.splitlines():
            if len(line) > 80:
                fail(f"{name} --help has a line of {len(line)} columns: {line!r}")
        rows = help_rows(usage.stdout)
        if not rows:
            fail(f"{name} --help lists no flags")
            continue
        bare_names = {row.split()[0] for row in rows}
        page = arguments.pages / f"{name}.6.in"
        if not page.is_file():
            fail(f"{name} has no manual page {page.name}")
        else:
            sections = page_sections(page.read_text())
            compare(name, rows, page_options(sections.get("OPTIONS", [])),
                    f"{page.name} OPTIONS")
            compare(name, bare_names, page_synopsis(sections.get("SYNOPSIS", [])),
                    f"{page.name} SYNOPSIS")
        table = readme_table(readme, name)
        if table is None:
            fail(f"the README has no section headed with `{name}`")
        else:
            compare(name, rows, table, f"the README's table for {name}")
        if name.endswith("-headless"):
            bare = subprocess.run([str(program)], capture_output=True, text=True,
                                  stdin=subprocess.DEVNULL)
            compare(name, rows, synopsis_items(bare.stderr), f"{name}'s one-line usage")
    print(f"{len(arguments.programs)} programs, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
