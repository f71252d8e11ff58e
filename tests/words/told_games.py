"""Generated games for the tests of what the programs tell: key scripts that bump an item,
bump it again, bump another, find kitten, and start the next game, planned on the runner's
--state as each part is reached."""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import field_walk  # noqa: E402

# Clocks whose games the tests play.
CLOCKS = ["12:34:56", "07:00:01", "23:59:58"]
# Frames left for the found-kitten animation before Start, with room to spare.
ENDING_WAIT = 240
# What the programs tell when kitten is found: the upper screen's words, then the picture.
FOUND_WORDS = "You found kitten! Way to go, robot! Press Start to continue"
ENDING_PICTURE = "A picture of robot and kitten."


def state(runner, clock, script):
    out = subprocess.run([runner, "--clock", clock, "--keys", script, "--state"],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def cells(game):
    items = [(item["x"], item["y"]) for item in game["items"]]
    return (game["robot"]["x"], game["robot"]["y"]), (game["kitten"]["x"], game["kitten"]["y"]), items


def walk_script(walk):
    return " ".join(walk)


def game_script(runner, clock):
    """A key script: title, Start, two bumps of one item, one of another, kitten, Start, a
    bump in the second game."""
    script = "wait 20 start wait 6"
    game = state(runner, clock, script)
    robot, kitten, items = cells(game)
    blocked = set(items) | {kitten}
    # The two items nearest by walk, then kitten.
    plans = sorted((field_walk.walk_to_bump(robot, item, blocked - {item}) or ([0] * 999, None),
                    item) for item in items)
    (first_walk, first_stand), first_item = plans[0]
    script += " " + walk_script(first_walk)
    script += " " + first_walk[-1]  # the same item bumped again
    robot = first_stand
    second = None
    for item in items:
        if item == first_item:
            continue
        plan = field_walk.walk_to_bump(robot, item, blocked - {item})
        if plan and (second is None or len(plan[0]) < len(second[0])):
            second = plan
    script += " " + walk_script(second[0])
    robot = second[1]
    to_kitten = field_walk.walk_to_bump(robot, kitten, blocked - {kitten})
    script += " " + walk_script(to_kitten[0]) + " wait %d start wait 6" % ENDING_WAIT
    game = state(runner, clock, script)
    robot, kitten, items = cells(game)
    blocked = set(items) | {kitten}
    near = min((field_walk.walk_to_bump(robot, item, blocked - {item}) or ([0] * 999, None))
               for item in items)
    return script + " " + walk_script(near[0]) + " wait 10"


if __name__ == "__main__":
    print(game_script(sys.argv[1], sys.argv[2]))
