#!/usr/bin/env python3
"""Checks that two builds of the headless runner are the same machine.

Generates key scripts (random walks with bumps, diagonals, cancelling keys, held keys, ignored
buttons and Start; with --generator also whole chains of games played by soak-script, through
the found-kitten ending into the next game), runs both runners on each at several frame counts
and compares what they print and write: exit status, standard output (--text and --state),
standard error and the PNG, byte for byte. Prints one line per difference and a summary;
exits 1 on any difference.

usage: compare_runners.py --baseline RUNNER --candidate RUNNER [--scripts N] [--chains N]
                          [--generator SOAK_SCRIPT] [--seed S] [--jobs J] [--keep DIR]
"""
import argparse
import concurrent.futures
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile

DIRECTIONS = ["up", "down", "left", "right"]
DIAGONALS = ["up+left", "up+right", "down+left", "down+right"]
CANCELLING = ["left+right", "up+down", "left+right+up", "up+down+left+right"]
IGNORED = ["a", "b", "l", "r", "select", "a+b", "l+r+select"]
# Frames past the script at which both runners are read.
CHECKPOINTS = [0, 1, 37, 250]


def random_clock(pick):
    return f"{pick.randrange(24):02}:{pick.randrange(60):02}:{pick.randrange(60):02}"


def random_token(pick):
    roll = pick.random()
    if roll < 0.45:
        token = pick.choice(DIRECTIONS)
        if pick.random() < 0.3:
            token += f"*{pick.randrange(2, 12)}"
        return token
    if roll < 0.55:
        return pick.choice(DIAGONALS)
    if roll < 0.60:
        return pick.choice(CANCELLING)
    if roll < 0.68:
        return f"hold {pick.choice(DIRECTIONS + DIAGONALS)} {pick.randrange(1, 90)}"
    if roll < 0.76:
        return f"wait {pick.randrange(0, 40)}"
    if roll < 0.82:
        return pick.choice(IGNORED)
    if roll < 0.86:
        return f"hold {pick.choice(IGNORED)} {pick.randrange(1, 20)}"
    if roll < 0.90:
        return "start"
    if roll < 0.95:
        return f"hold {pick.choice(DIRECTIONS)}+start {pick.randrange(1, 10)}"
    return f"hold start {pick.randrange(1, 8)}"


def random_script(pick):
    """A random walk from the title screen: several hundred tokens, so items get bumped and
    now and then the kitten is found and the ending plays."""
    tokens = []
    if pick.random() < 0.9:
        tokens.append("start")
        tokens.append(f"wait {pick.randrange(0, 9)}")
    tokens.extend(random_token(pick) for _ in range(pick.randrange(1, 600)))
    return " ".join(tokens) + "\n"


def digest(path):
    if not os.path.exists(path):
        return "no file"
    with open(path, "rb") as png:
        return hashlib.sha256(png.read()).hexdigest()


def run_once(runner, clock, script, frames, png):
    done = subprocess.run(
        [runner, "--clock", clock, "--keys", "@" + script, "--frames", str(frames), "--png", png,
         "--text", "--state"], capture_output=True, stdin=subprocess.DEVNULL, timeout=600)
    return {"status": done.returncode, "stdout": done.stdout, "stderr": done.stderr,
            "png": digest(png)}


def compare_case(options, case, workdir):
    name, clock, script = case
    differences = []
    for frames in CHECKPOINTS:
        results = []
        for side, runner in (("baseline", options.baseline), ("candidate", options.candidate)):
            png = os.path.join(workdir, f"{name}-{frames}-{side}.png")
            results.append(run_once(runner, clock, script, frames, png))
        for what in ("status", "stdout", "stderr", "png"):
            if results[0][what] != results[1][what]:
                differences.append(f"{name} (clock {clock}, --frames {frames}): {what} differs")
    return differences


def whole_game_cases(options, workdir, pick):
    cases = []
    for chain in range(options.chains):
        clock = random_clock(pick)
        script = os.path.join(workdir, f"chain{chain}.keys")
        games = pick.randrange(2, 6)
        subprocess.run([options.generator, "--seed", str(options.seed * 1000 + chain), "--games",
                        str(games), "--clock", clock, "--script", script], check=True,
                       capture_output=True)
        cases.append((f"chain{chain}", clock, script))
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--baseline", required=True, help="the runner before the change")
    parser.add_argument("--candidate", required=True, help="the runner after the change")
    parser.add_argument("--scripts", type=int, default=300, help="random scripts")
    parser.add_argument("--chains", type=int, default=20,
                        help="whole-game chains, with --generator")
    parser.add_argument("--generator", help="soak-script, which plays whole games")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--keep", help="keep scripts and pictures in this directory")
    options = parser.parse_args()

    workdir = options.keep or tempfile.mkdtemp(prefix="zq-identity-")
    os.makedirs(workdir, exist_ok=True)
    pick = random.Random(options.seed)
    cases = []
    for number in range(options.scripts):
        path = os.path.join(workdir, f"walk{number}.keys")
        with open(path, "w") as script:
            script.write(random_script(pick))
        cases.append((f"walk{number}", random_clock(pick), path))
    if options.generator:
        cases += whole_game_cases(options, workdir, pick)

    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        found = list(pool.map(lambda case: compare_case(options, case, workdir), cases))
    if not options.keep:
        shutil.rmtree(workdir)
    differences = [line for lines in found for line in lines]
    for line in differences:
        print(line)
    print(f"{len(cases)} scripts x {len(CHECKPOINTS)} frame counts: "
          f"{len(differences)} differences")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
