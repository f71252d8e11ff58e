#!/usr/bin/env python3
"""Save states loaded in the process that saved them: the game copied whole. In one run of
libretro-probe, over generated games: a state saved (as a slot's, and as run-ahead's for this
instance only), 1,000 frames of generated keys, the state loaded and the same 1,000 frames
again, three times over; each time the frames and the recording's state at the end must be
those of the first time, so that nothing the game depends on is left out of the copy. The
loads must be from the copy (as the core's log says; their times are printed, and
bench_libretro measures them), every state the same size, and another process must
load the slot's state by replaying its recording (asked for as a slot's, a second instance's
and a netplay peer's state).

--probe may be a command line ("wine64 libretro-probe.exe"), so that the same checks run the
core built for another system."""

import argparse
import random
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "helpers"))
from wine_server import WineServerFailed, one_wine_server  # noqa: E402

FIXED = ["--option", "zovrantequimbles_clock=fixed time",
         "--option", "zovrantequimbles_clock_hour=12",
         "--option", "zovrantequimbles_clock_minute=34",
         "--option", "zovrantequimbles_clock_second=56",
         "--option", "zovrantequimbles_repeat=off"]
AFTER_FRAMES = 1000


class Failure(Exception):
    pass


def generated_keys(seed, frames):
    """A random player: walks, holds, Start now and then (the title, the ending), waits."""
    chooser = random.Random(seed)
    words, total = [], 0
    while total < frames:
        kind = chooser.random()
        if kind < 0.55:
            count = chooser.randint(1, 4)
            words.append("%s*%d" % (chooser.choice(["up", "down", "left", "right"]), count))
            total += 2 * count
        elif kind < 0.7:
            hold = chooser.randint(2, 30)
            words.append("hold %s %d" % (chooser.choice(["up", "down", "left", "right",
                                                         "up+left", "a"]), hold))
            total += hold
        elif kind < 0.8:
            words.append("start")
            total += 2
        else:
            wait = chooser.randint(1, 40)
            words.append("wait %d" % wait)
            total += wait
    return " ".join(words)


def portable(state):
    """A state without the game copied whole: the version, the key stages and the recording."""
    fields_end = 12 + 54
    length = int.from_bytes(state[fields_end:fields_end + 8], "little")
    return state[:fields_end + 8 + length]


def main():
    parser = argparse.ArgumentParser()
    for flag in ("--probe", "--core", "--out"):
        parser.add_argument(flag, required=True)
    arguments = parser.parse_args()
    probe_command = shlex.split(arguments.probe)
    out = Path(arguments.out)
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)

    def probe(*steps):
        command = probe_command + [arguments.core, *map(str, steps)]
        with tempfile.TemporaryFile() as stdout, tempfile.TemporaryFile() as stderr:
            ended = subprocess.run(command, stdout=stdout, stderr=stderr, timeout=600)
            stdout.seek(0)
            stderr.seek(0)
            text, errors = stdout.read().decode(), stderr.read().decode()
        if ended.returncode != 0:
            raise Failure("%s ended with %d: %s" % (" ".join(command[-8:]), ended.returncode,
                                                    (text + errors)[-800:]))
        return text, errors

    try:
        with one_wine_server(probe_command):
            return run_games(probe, out)
    except WineServerFailed as failure:
        print("FAIL " + str(failure))
        return 1


def run_games(probe, out):
    failures = 0
    sizes = set()
    # Games at the title, in play, in the ending and in the games after: the save points.
    for seed, at in ((1, 7), (2, 300), (3, 1400), (4, 2900), (5, 5200)):
        keys = generated_keys(seed, at + 3 * AFTER_FRAMES)
        script = out / ("game-%d.keys" % seed)
        script.write_text(keys + "\n")
        name = lambda what: str(out / ("%d-%s" % (seed, what)))  # noqa: E731
        steps = [*FIXED, "--keys", "@%s" % script, "--run", at,
                 "--save", name("slot.state"),
                 "--context", "same-instance", "--save", name("instant.state"),
                 "--context", "normal"]
        for turn, state in enumerate(("", "slot", "instant", "slot")):
            if state:
                steps += ["--context", "same-instance" if state == "instant" else "normal",
                          "--time-load", name(state + ".state"), "--context", "normal"]
            steps += ["--at", at, "--run", AFTER_FRAMES, "--frame", name("%d.ppm" % turn),
                      "--save", name("%d.state" % turn)]
        try:
            timing, log = probe(*steps)
            copies = log.count("state loaded from the game's copy")
            if copies != 3:
                raise Failure("%d of the 3 loads were from the copy: %s" % (copies, log[-400:]))
            times = [float(line.split()[1]) for line in timing.splitlines()
                     if line.startswith("load-seconds ")]
            first = [Path(name("0.ppm")).read_bytes(),
                     portable(Path(name("0.state")).read_bytes())]
            for turn in (1, 2, 3):
                again = [Path(name("%d.ppm" % turn)).read_bytes(),
                         portable(Path(name("%d.state" % turn)).read_bytes())]
                if again != first:
                    raise Failure("after load %d the %s differs from the first time" % (
                        turn, "frame" if again[0] != first[0] else "recording"))
            if len(times) != 3:
                raise Failure("the probe timed %d loads, not 3: %s" % (len(times), timing))
            for each in ("slot.state", "0.state"):
                sizes.add(Path(name(each)).stat().st_size)
            # Another process loads the slot's state by its recording.
            # As a second instance or a netplay peer asks for it, the state of the slot's kind.
            other = ("normal", "same-binary", "netplay")[seed % 3]
            _, log = probe(*FIXED, "--context", other, "--keys", "@%s" % script,
                           "--load", name("slot.state"), "--at", at, "--run", AFTER_FRAMES,
                           "--frame", name("other.ppm"))
            if "state loaded by replay" not in log:
                raise Failure("another process did not replay the state: " + log[-400:])
            if Path(name("other.ppm")).read_bytes() != first[0]:
                raise Failure("another process loaded the state otherwise")
            print("PASS a game saved at frame %d: loads of %s ms" % (
                at, ", ".join("%.3f" % (t * 1000) for t in times)))
        except Failure as failure:
            failures += 1
            print("FAIL a game saved at frame %d: %s" % (at, failure))
    if len(sizes) != 1:
        failures += 1
        print("FAIL the states' sizes differ: %s" % sorted(sizes))
    else:
        print("PASS every state is %d bytes" % sizes.pop())
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
