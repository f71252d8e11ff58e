#!/usr/bin/env python3
"""Save states in every scene, loaded into every scene: a table of scenes (the title, a field,
a bump, the ending's walk, the ending's wait, the next field, a recording given as content,
after a reset, after an earlier load), a state saved in each by one run of libretro-probe that
then goes on, and loaded in each by another run that then presses the same keys. The frames
after the load and the state saved at their end must be those of the run that never stopped.

--states DIR keeps the table's states (the save-state fuzz target's seed corpus)."""

import argparse
import concurrent.futures
import json
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "helpers"))
from field_walk import walk_to_bump  # noqa: E402

CLOCK = "12:34:56"
FIXED = ["--option", "zovrantequimbles_clock=fixed time",
         "--option", "zovrantequimbles_clock_hour=12",
         "--option", "zovrantequimbles_clock_minute=34",
         "--option", "zovrantequimbles_clock_second=56",
         "--option", "zovrantequimbles_repeat=off"]
# Pressed after the save and after the load alike: Start (for the title and the ending) and
# steps (for a field).
AFTER = "wait 2 start wait 3 up wait 3 right wait 3 start wait 3 down wait 3 left wait 20"
AFTER_FRAMES = 60


class Failure(Exception):
    pass


class Table:
    def __init__(self, arguments):
        self.probe_command = shlex.split(arguments.probe)
        self.core = arguments.core
        self.runner = arguments.headless
        self.out = Path(arguments.out)
        shutil.rmtree(self.out, ignore_errors=True)
        self.out.mkdir(parents=True)

    def probe(self, *steps):
        command = self.probe_command + [self.core, *map(str, steps)]
        result = subprocess.run(command, capture_output=True, text=True, timeout=240)
        if result.returncode != 0:
            raise Failure("%s ended with %d: %s" % (" ".join(command), result.returncode,
                                                    (result.stdout + result.stderr)[-800:]))
        return result

    def frames_of(self, keys):
        return int(self.state_of(keys)["frame"])

    def state_of(self, keys):
        result = subprocess.run([self.runner, "--clock", CLOCK, "--keys", keys, "--state"],
                                capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise Failure("the runner failed: " + result.stderr.strip())
        return json.loads(result.stdout)

    def path(self, name):
        return str(self.out / name)


def plan(table):
    """The keys of a whole game and the next field's start, and the frame of each scene."""
    start = "wait 20 start wait 12"
    state = table.state_of(start)
    robot = (state["robot"]["x"], state["robot"]["y"])
    kitten = (state["kitten"]["x"], state["kitten"]["y"])
    items = [(item["x"], item["y"]) for item in state["items"]]
    blocked = set(items) | {kitten}
    to_item, beside = min((b for b in (walk_to_bump(robot, item, blocked) for item in items)
                           if b), key=lambda b: len(b[0]))
    to_kitten, _ = walk_to_bump(beside, kitten, blocked)
    bump = "%s %s" % (start, " ".join(to_item))
    found = "%s wait 10 %s" % (bump, " ".join(to_kitten))
    next_field = "%s wait 200 start wait 20" % found
    keys = "%s right wait 5 down wait 5 left wait 300" % next_field
    frames = {"title": 10,
              "field": table.frames_of(start) + 3,
              "bump": table.frames_of(bump) + 1,
              "animation": table.frames_of(found) + 25,
              "ending's wait": table.frames_of(found) + 150,
              "next field": table.frames_of(next_field) + 2}
    return keys, frames


def scenes(table, keys, frames):
    """Each scene: the probe's steps that reach it, in a process of its own."""
    recording = table.path("game.keys")
    subprocess.run([table.runner, "--clock", CLOCK, "--keys", keys, "--record", recording],
                   check=True, capture_output=True, timeout=120)
    table_scenes = {name: [*FIXED, "--keys", keys, "--run", at] for name, at in frames.items()}
    table_scenes["content"] = [*FIXED, "--content", recording, "--run", frames["bump"] - 4]
    table_scenes["after a reset"] = [*FIXED, "--keys", keys, "--run", frames["animation"],
                                     "--reset", "--keys", keys, "--run", frames["field"] + 4]
    # A state of the field loaded on the ending, then played on: saved after that load.
    table_scenes["after a load"] = [*FIXED, "--keys", keys, "--run", frames["ending's wait"],
                                    "--load", table.path("field.state"),
                                    "--at", frames["field"], "--run", 7]
    return table_scenes


def file_name(scene):
    return scene.replace(" ", "-").replace("'", "")


def after_steps(name):
    """The keys pressed from the save on, two frames kept and the state at the end."""
    return ["--keys", AFTER, "--run", 1, "--frame", name + "-1.ppm",
            "--run", AFTER_FRAMES - 1, "--frame", name + "-%d.ppm" % AFTER_FRAMES,
            "--save", name + "-end.state"]


def outcome(name):
    return [Path(name + "-1.ppm").read_bytes(),
            Path(name + "-%d.ppm" % AFTER_FRAMES).read_bytes(),
            portable(Path(name + "-end.state").read_bytes())]


def portable(state):
    """A state without the game copied whole, which only the process that took it loads: the
    version, the key stages' fields and the recording."""
    fields_end = 12 + 54
    length = int.from_bytes(state[fields_end:fields_end + 8], "little")
    return state[:fields_end + 8 + length]


def main():
    parser = argparse.ArgumentParser()
    for flag in ("--probe", "--core", "--headless", "--out"):
        parser.add_argument(flag, required=True)
    parser.add_argument("--states")
    table = Table(parser.parse_args())
    keys, frames = plan(table)
    table_scenes = scenes(table, keys, frames)

    # The straight runs: each scene saved, then played on. The field's state comes first, as
    # the scene after a load loads it.
    order = ["field"] + [name for name in table_scenes if name != "field"]
    for scene in order:
        straight = table.path("straight-" + file_name(scene))
        table.probe(*table_scenes[scene], "--save", table.path(file_name(scene) + ".state"),
                    *after_steps(straight))

    def load(pair):
        saved, into = pair
        name = table.path("%s-into-%s" % (file_name(saved), file_name(into)))
        table.probe(*table_scenes[into], "--load", table.path(file_name(saved) + ".state"),
                    *after_steps(name))
        got = outcome(name)
        expected = outcome(table.path("straight-" + file_name(saved)))
        what = [part for part, a, b in zip(("the next frame", "the frame %d on" % AFTER_FRAMES,
                                            "the state after"), got, expected) if a != b]
        return what

    pairs = [(saved, into) for saved in order for into in order]
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for (saved, into), what in zip(pairs, pool.map(load, pairs)):
            if what:
                failures += 1
                print("FAIL a state of %s loaded into %s: %s differs from the run that went on"
                      % (saved, into, ", ".join(what)))
            else:
                print("PASS a state of %s loaded into %s" % (saved, into))
    sizes = {scene: len(Path(table.path(file_name(scene) + ".state")).read_bytes())
             for scene in order}
    print("state sizes: " + ", ".join("%s %d" % each for each in sizes.items()))
    if parser.parse_args().states:
        kept = Path(parser.parse_args().states)
        kept.mkdir(parents=True, exist_ok=True)
        for scene in order:
            shutil.copy(table.path(file_name(scene) + ".state"),
                        kept / (file_name(scene) + ".state"))
    print("%d of %d pairs passed" % (len(pairs) - failures, len(pairs)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
