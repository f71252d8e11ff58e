#!/usr/bin/env python3
"""Playing by words alone, end to end: on fixed fields, a player that reads nothing but the
runner's --messages and --where (each where-am-I it asks counts as a key) must find kitten within
1.2 times the keys of a sighted model that sees the whole field. Both go to the nearest thing not
yet bumped into (a diagonal is one step), around the things in the way; the sighted model knows
them all, the player only what the words told it. It prints the keys, the W asked, and the words
told per game with their listening time."""
import argparse
import json
import re
import subprocess
import sys

FIELD_WIDTH, FIELD_HEIGHT = 32, 23
MOVES = {"up": (0, -1), "down": (0, 1), "left": (-1, 0), "right": (1, 0),
         "up+left": (-1, -1), "up+right": (1, -1), "down+left": (-1, 1), "down+right": (1, 1)}
# A field for each hour, at minutes and seconds that spread the generator's seeds.
CLOCKS = ["%02d:%02d:%02d" % (hour, hour * 7 % 60, hour * 13 % 60) for hour in range(24)]
START = "wait 30 start wait 6"
WORST_RATIO = 1.2
FOUND = "You found kitten!"

CELL = re.compile(r"^Robot at column (\d+), row (\d+)\.")
THING = re.compile(r"'(.)'(?: \([^)]*\))?: (?:(\d+) (left|right))?(?:, )?(?:(\d+) (up|down))?")


def run(runner, clock, script, *flags):
    return subprocess.run([runner, "--clock", clock, "--keys", script] + list(flags),
                          check=True, capture_output=True, text=True).stdout


def distance(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]))


def nearest(robot, cells):
    return min(cells, key=lambda cell: (distance(robot, cell), cell[1], cell[0]))


def walk_to_bump(start, target, blocked):
    """The fewest steps from start into target over cells not blocked: the names of the steps."""
    previous = {start: None}
    frontier = [start]
    while frontier:
        following = []
        for cell in frontier:
            for name, (dx, dy) in MOVES.items():
                near = (cell[0] + dx, cell[1] + dy)
                if near == target:
                    walk = [name]
                    while previous[cell] is not None:
                        cell, step = previous[cell]
                        walk.append(step)
                    return walk[::-1]
                if (0 <= near[0] < FIELD_WIDTH and 0 <= near[1] < FIELD_HEIGHT and
                        near not in blocked and near not in previous):
                    previous[near] = (cell, name)
                    following.append(near)
        frontier = following
    return None


def sighted_keys(runner, clock):
    """Start, then the steps of the sighted model until it bumps into kitten."""
    state = json.loads(run(runner, clock, START, "--state"))
    robot = (state["robot"]["x"], state["robot"]["y"])
    kitten = (state["kitten"]["x"], state["kitten"]["y"])
    things = {(item["x"], item["y"]) for item in state["items"]} | {kitten}
    untouched, keys = set(things), 1
    while True:
        target = nearest(robot, untouched)
        walk = walk_to_bump(robot, target, things)
        keys += len(walk)
        if target == kitten:
            return keys
        untouched.discard(target)
        for name in walk[:-1]:
            robot = (robot[0] + MOVES[name][0], robot[1] + MOVES[name][1])


class WordsPlayer:
    """Knows only what it was told: the texts, and the answers to the W it asked."""

    def __init__(self, runner, clock):
        self.runner, self.clock = runner, clock
        self.script, self.keys, self.asked, self.words = [START], 1, 0, 0
        self.told = 0  # texts read so far
        self.things = {}  # cell -> touched, from the answers
        self.robot = None
        self.sure_within = 0  # every thing this near the last answer's cell was listed
        self.asked_at = None

    def texts(self):
        out = run(self.runner, self.clock, " ".join(self.script), "--messages")
        lines = [line.split("\t", 1)[1] for line in out.splitlines()]
        new, self.told = lines[self.told:], len(lines)
        self.words += sum(len(text.split()) for text in new)
        return new

    def ask_where(self):
        self.keys += 1
        self.asked += 1
        answer = run(self.runner, self.clock, " ".join(self.script), "--where").strip()
        self.words += len(answer.split())
        found = CELL.match(answer)
        self.robot = (int(found.group(1)) - 1, int(found.group(2)) - 1)
        listed = 0
        untouched_part, _, touched_part = answer.partition(" Touched:")
        for part, touched in ((untouched_part, False), (touched_part, True)):
            for thing in THING.finditer(part):
                dx = int(thing.group(2) or 0) * (-1 if thing.group(3) == "left" else 1)
                dy = int(thing.group(4) or 0) * (-1 if thing.group(5) == "up" else 1)
                cell = (self.robot[0] + dx, self.robot[1] + dy)
                self.things[cell] = touched or self.things.get(cell, False)
                if not touched:
                    listed += 1
                    last = distance(self.robot, cell)
        # Five untouched listed: the others are as far as the fifth or farther.
        self.sure_within = last if listed == 5 else FIELD_WIDTH
        self.asked_at = self.robot

    def play(self):
        self.texts()  # the title's instructions
        self.ask_where()
        while True:
            untouched = [cell for cell, touched in self.things.items() if not touched]
            target = nearest(self.robot, untouched) if untouched else None
            # Nearer than anything unheard of, else ask again.
            if target is None or distance(self.robot, target) > \
                    self.sure_within - distance(self.asked_at, self.robot):
                self.ask_where()
                continue
            walk = walk_to_bump(self.robot, target, set(self.things))
            self.script += walk + ["wait 6"]
            self.keys += len(walk)
            new = self.texts()
            if not new:  # kitten, maybe: its words come after the animation
                self.script.append("wait 240")
                new = self.texts()
            if any(text.startswith(FOUND) for text in new):
                return
            if len(new) == 1:  # the bump it walked for, and nothing on the way
                self.things[target] = True
                for name in walk[:-1]:
                    self.robot = (self.robot[0] + MOVES[name][0], self.robot[1] + MOVES[name][1])
            else:  # something unheard of was in the way: where is the robot now?
                self.ask_where()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--headless", required=True)
    options = parser.parse_args()
    sighted_total = words_total = 0
    for clock in CLOCKS:
        sighted = sighted_keys(options.headless, clock)
        player = WordsPlayer(options.headless, clock)
        player.play()
        sighted_total += sighted
        words_total += player.keys
        print("%s: sighted %d keys; by words %d keys (%d W), %.2f times; %d words told, "
              "%.1f min at 180 words a minute, %.1f at 400" % (
                  clock, sighted, player.keys, player.asked, player.keys / sighted, player.words,
                  player.words / 180, player.words / 400))
    ratio = words_total / sighted_total
    print("all: sighted %d keys, by words %d keys: %.3f times" % (
        sighted_total, words_total, ratio))
    if ratio > WORST_RATIO:
        print("FAIL playing by words took %.3f times the sighted model's keys, more than %.1f" % (
            ratio, WORST_RATIO))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
