#!/usr/bin/env python3
"""Checks that two builds of the programs take their command lines alike.

Runs the window, the terminal program and the runner of both builds on the same command lines:
each flag alone, each with a few values, each with an inline value, and random mixes of flags
and values (good and bad clocks, scales, frame counts, key scripts, recordings that exist, that
are bad or missing, paths that cannot be written). Compares exit status, standard output,
standard error and the files made, byte for byte. The window runs with no display and the
terminal program with no terminal, so a command line they accept ends in the same refusal
after the flags are taken; the runner runs its few frames. A --help (and the runner's bare
one-line usage) may differ in its text. Prints one line per difference and a summary; exits 1
on any difference.

usage: compare_flags.py --baseline DIR --candidate DIR [--mixes N] [--seed S]
  (each DIR holds zovrantequimbles, zovrantequimbles-term and zovrantequimbles-headless)
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
from pathlib import Path

PROGRAMS = ["zovrantequimbles-headless", "zovrantequimbles-term", "zovrantequimbles"]
FLAGS = ["--clock", "--keys", "--frames", "--png", "--record", "--text", "--state",
         "--messages", "--check", "--help", "--version", "--scale", "--fullscreen",
         "--no-repeat", "--repeat", "--speak", "--force", "--replay", "--fast",
         "--screen-reader", "--bogus", "-h", "play", "", "--help=1", "--fast=1", "--force=1",
         "--text=1", "--no-repeat=1", "--speak=no"]


def values(folder):
    for name, text in [("empty.keys", ""), ("game.keys", "clock 12:00:00\nright*3\nwait 5\n"),
                       ("bad.keys", "right\njump\n")]:
        (folder / name).write_text(text)
    return ["", "12:34:56", "24:00:00", "3", "0", "17", "2x", "-", "--text", "--state",
            str(folder / "game.keys"), str(folder / "bad.keys"), str(folder / "empty.keys"),
            "@" + str(folder / "game.keys"), "@" + str(folder / "bad.keys"), "@/nonexistent",
            "right*2", "jump", "wait 3", str(folder / "out/made"), str(folder / "none/made"),
            "5", "1", str(folder)]


def command_lines(pick, mixes, choices):
    lines = [[]] + [[flag] for flag in FLAGS]
    lines += [[flag, value] for flag in FLAGS for value in choices[:10]]
    lines += [[f"{flag}={value}"] for flag in FLAGS[:5] + ["--scale", "--replay"]
              for value in choices]
    for _ in range(mixes):
        line = []
        for _ in range(pick.randrange(1, 5)):
            line.append(pick.choice(FLAGS))
            if pick.random() < 0.6:
                line.append(pick.choice(choices))
        lines.append(line)
    return lines


LOCAL_CLOCK_LINE = re.compile(rb"^clock \d\d:\d\d:\d\d$", re.MULTILINE)


def run(program, arguments, out):
    out.mkdir(exist_ok=True)
    for made in out.iterdir():
        made.unlink()
    environment = {**os.environ, "DISPLAY": "", "WAYLAND_DISPLAY": "",
                   "SDL_VIDEODRIVER": "nonexistent", "TZ": "UTC"}
    # Run inside `out`, so a value taken for a file name ("--record 3") is written there and
    # compared like the rest, not left in the caller's folder.
    result = subprocess.run([str(program.resolve())] + arguments, capture_output=True, cwd=out,
                            stdin=subprocess.DEVNULL, env=environment, timeout=60)
    files = {made.name: made.read_bytes() for made in sorted(out.iterdir())}
    if not any(argument.startswith("--clock") for argument in arguments):
        # Without --clock a program starts at the local time, which moves between the two runs.
        files = {name: LOCAL_CLOCK_LINE.sub(b"clock <local>", data) for name, data in files.items()}
    return result.returncode, result.stdout, result.stderr, files


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--baseline", type=Path, required=True)
    parser.add_argument("--candidate", type=Path, required=True)
    parser.add_argument("--mixes", type=int, default=600)
    parser.add_argument("--seed", type=int, default=1)
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="compare-flags-") as temporary:
        folder = Path(temporary)
        lines = command_lines(random.Random(arguments.seed), arguments.mixes, values(folder))
        differences = 0
        for name in PROGRAMS:
            for line in lines:
                old = run(arguments.baseline / name, line, folder / "out")
                new = run(arguments.candidate / name, line, folder / "out")
                if old == new:
                    continue
                usage = "--help" in line or (not line and name.endswith("-headless"))
                if usage and old[0] == new[0] and old[3] == new[3]:
                    continue
                differences += 1
                print(f"{name} {line}: status {old[0]} -> {new[0]}, stderr "
                      f"{old[2][:120]!r} -> {new[2][:120]!r}")
    print(f"{len(PROGRAMS)} programs x {len(lines)} command lines: {differences} differences")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
