"""Generated games for the tests of what the programs tell: a plan that bumps an item, bumps it
again, bumps another, finds kitten and bumps an item in the next game, made on the runner's
--state as each part is reached. The plan is a key script for the runner and, for the
interactive programs, steps that wait for what the program tells before going on."""
import json
import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "helpers"))
import field_walk  # noqa: E402

# Clocks whose games the tests play.
CLOCKS = ["12:34:56", "07:00:01", "23:59:58"]
# Frames left for the found-kitten animation before Start, with room to spare.
ENDING_WAIT = 240
# What the programs tell when kitten is found: the upper screen's words, then the picture.
FOUND_WORDS = "You found kitten! Way to go, robot! Press Start to continue"
ENDING_PICTURE = "A picture of robot and kitten."
# The start of every "where am I" answer during play.
WHERE_PREFIX = "Robot at "
WHERE_TEXT = re.compile(r"Robot at column (\d+), row (\d+)\.")
# What the frontends tell of their own beside the game's texts (the greeting, a new field, a
# step the field's edge stops, a Start dropped), which the runner's --messages leaves out: the
# game's texts are compared without them.
FRONTEND_TEXT = re.compile(r"Start is [^.]+\. .+\.|New field\. Robot at column \d+, row \d+\.|"
                           r"(Left|Right|Top|Bottom) edge\.|(Top|Bottom) (left|right) corner\.|"
                           r"Start was too early\. Press it again now\.")


def game_text(line):
    """A line the game told, neither a where-am-I answer nor the frontend's own."""
    return not line.startswith(WHERE_PREFIX) and not FRONTEND_TEXT.fullmatch(line)


def state(runner, clock, script):
    out = subprocess.run([runner, "--clock", clock, "--keys", script, "--state"],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def field(runner, clock, script):
    game = state(runner, clock, script)
    items = [(item["x"], item["y"]) for item in game["items"]]
    kitten = (game["kitten"]["x"], game["kitten"]["y"])
    return (game["robot"]["x"], game["robot"]["y"]), kitten, items


class Plan:
    """The runner's key script and the steps of the same game for a program played live."""

    def __init__(self):
        self.script = ["wait 20"]
        self.steps = [("await_told", 1)]  # the title's instructions
        self.told = 1

    def start(self):
        self.script.append("start wait 6")
        self.steps.append(("key", "start"))

    def wait_at(self, robot):
        self.steps.append(("await_at", robot))

    def bump(self, robot, walk, texts=1):
        """Walks and bumps; the robot ends on the cell it bumped from."""
        for index, name in enumerate(walk):
            self.script.append(name)
            self.steps.append(("key", name))
            if index < len(walk) - 1:
                dx, dy = field_walk.MOVES[name]
                robot = (robot[0] + dx, robot[1] + dy)
                self.steps.append(("await_at", robot))
        self.told += texts
        self.steps.append(("await_told", self.told))
        return robot

    def key_script(self):
        return " ".join(self.script)


def nearest_bump(robot, targets, blocked):
    best = None
    for target in targets:
        plan = field_walk.walk_to_bump(robot, target, blocked - {target})
        if plan and (best is None or len(plan[0]) < len(best[0][0])):
            best = (plan, target)
    return best


def plan_game(runner, clock):
    plan = Plan()
    plan.start()
    robot, kitten, items = field(runner, clock, plan.key_script())
    plan.wait_at(robot)  # a key pressed before the field is up would go to the title
    blocked = set(items) | {kitten}
    (walk, _), first = nearest_bump(robot, items, blocked)
    robot = plan.bump(robot, walk)
    robot = plan.bump(robot, walk[-1:])  # the same item again
    (walk, _), _ = nearest_bump(robot, [i for i in items if i != first], blocked)
    robot = plan.bump(robot, walk)
    (walk, _), _ = nearest_bump(robot, [kitten], blocked)
    robot = plan.bump(robot, walk, texts=2)  # the words, then the picture
    plan.script.append("wait %d" % ENDING_WAIT)
    plan.start()
    robot, kitten, items = field(runner, clock, plan.key_script())
    plan.wait_at(robot)
    (walk, _), _ = nearest_bump(robot, items, set(items) | {kitten})
    plan.bump(robot, walk)
    plan.script.append("wait 10")
    return plan


def game_script(runner, clock):
    return plan_game(runner, clock).key_script()


def drive(plan, press, lines, what, timeout=30):
    """Plays the plan's steps in a live program: press(name) presses start, up, down, left,
    right or where; lines() gives every line the program has told so far."""
    def told():
        return [line for line in lines() if game_text(line)]

    def wait(condition, description, retry=None, every=1.0):
        deadline = time.monotonic() + timeout
        last_try = time.monotonic()
        while not condition():
            now = time.monotonic()
            if now > deadline:
                raise AssertionError("%s: %s never came; told: %r" % (what, description, lines()))
            if retry and now - last_try > every:
                retry()
                last_try = now
            time.sleep(0.02)

    def answered():
        """A "where am I" asked and answered: the program has been round its loop since."""
        seen = len(lines())
        press("where")
        wait(lambda: len(lines()) > seen, "an answer to where am I")

    last_key = None
    for step in plan.steps:
        if step[0] == "key":
            # The same key again must be a new press: the game has to see it let go first,
            # which two rounds of the program's loop make sure of.
            if step[1] == last_key:
                answered()
                answered()
            press(step[1])
            last_key = step[1]
        elif step[0] == "await_told":
            wait(lambda n=step[1]: len(told()) >= n, "text %d" % step[1])
        elif step[0] == "await_at":
            want = "Robot at column %d, row %d." % (step[1][0] + 1, step[1][1] + 1)
            answers = lambda: [l for l in lines() if l.startswith(WHERE_PREFIX)]  # noqa: E731
            seen = len(answers())
            press("where")

            def there(seen=seen, want=want):
                got = answers()[seen:]
                return any(line.startswith(want) for line in got)
            wait(there, want, retry=lambda: press("where"), every=0.15)
    return told()


def runner_texts(runner, clock, script):
    out = subprocess.run([runner, "--clock", clock, "--keys", script, "--messages"],
                         check=True, capture_output=True, text=True).stdout
    return [line.split("\t", 1)[1] for line in out.splitlines()]


if __name__ == "__main__":
    # For the page's test: the plan of each clock's game and what the runner told of it.
    runner = sys.argv[1]
    plans = []
    for clock in CLOCKS:
        plan = plan_game(runner, clock)
        plans.append({"clock": clock, "script": plan.key_script(), "steps": plan.steps,
                      "texts": runner_texts(runner, clock, plan.key_script())})
    print(json.dumps({"where_prefix": WHERE_PREFIX, "frontend_text": FRONTEND_TEXT.pattern,
                      "games": plans}))
