#!/usr/bin/env python3
"""What the terminal program draws, seen in tmux panes as a player sees them.

replay_beside: at 80x24, where the screens take every row, a replay's line sits in the margin
beside them, wrapped: while it plays and after its hand-over every cell of both screens is the
runner's (the field's bar too, which the line once covered).
wide_text: at 200x60 the screens stand one above the other, two columns a DS cell, and no text
is letter-spaced: each line of the title, the bar and the description is the runner's line,
one column a character, centred; the field's objects keep their places two columns a cell.
where_am_i: w in the ordinary mode shows the whole answer over the lower screen, wrapped,
word for word the line --screen-reader writes for the same game, and the next key takes it away.
ending_quadrants, ending_sextants: the found-kitten picture at 80x24 in each set of blocks, read
back from the pane (each character its blocks, each block its cell's ink or paper) and held to
the runner's PNG: every colour shown is one of its cell's own (no blur), and of the pixels of
the cells that are not of one colour at least a share come out exactly (quadrants 80 %,
sextants 82 %; 82.0 and 83.6 % when written, against 14 % for half blocks and their means).

usage: drawing_e2e.py [--scenario NAME]... --term PATH --headless PATH --out DIR"""

import argparse
import os
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "helpers"))
import scenarios  # noqa: E402
import terminal_e2e as tmux  # noqa: E402  (the panes, the runner and the screens' checks)

Failure = tmux.Failure
TITLE = "wait 30"
FIELD = TITLE + " start wait 30"
ANSWER_PAPER = tmux.rgb_of(0x2884)


def replay_beside(args, work, runner):
    path = os.path.join(work, "slow.keys")
    with open(path, "w") as out:
        out.write("clock %s\nwait 400\nstart\nwait 60\n" % tmux.CLOCK)
    pane = tmux.Pane(args, work, "replay-beside", 80, 24, tmux.TRUE_COLOUR,
                     flags=("--replay", path))
    title = tmux.screens_show(tmux.SIDE_BY_SIDE_80x24, *runner.text(TITLE))
    field = tmux.screens_show(tmux.SIDE_BY_SIDE_80x24, *runner.text("@" + path))

    def both(words, screens):
        def check(cells):
            notice = tmux.notice_text(cells)
            if words not in notice:
                return "the notice is %r" % notice
            problem = screens(cells)
            if problem is None and any(c[2] == tmux.NOTICE_PAPER for line in cells
                                       for c in line[7:72]):
                problem = "the notice reaches over the screens"
            return problem
        return check
    try:
        pane.wait_until("replaying", both("Your keys at its end", title))
        pane.wait_until("handed over", both("Replay over: the keys are yours now", field))
        pane.send("q")
        pane.wait_for_end()
    finally:
        pane.close()


def wide_text(args, work, runner):
    pane = tmux.Pane(args, work, "wide-text", 200, 60, tmux.TRUE_COLOUR)
    left, upper_row, lower_row = 68, 5, 30

    def lines_at(upper, lower, rows=range(24)):
        def check(cells):
            for name, screen, top in (("upper", upper, upper_row), ("lower", lower, lower_row)):
                for y in rows:
                    got = "".join(c[0] if c[0] < "\x7f" or w != " " else " " for c, w in
                                  zip(cells[top + y][left + 16:left + 48], screen[y]))
                    if got != screen[y]:
                        return "%s row %d shows %r, the runner %r" % (name, y, got, screen[y])
            return None
        return check
    try:
        pane.wait_until("title", lines_at(*runner.text(TITLE)))
        pane.send("Enter")
        upper, lower = runner.text(FIELD)
        state = runner.state(FIELD)
        things = state["items"] + [state["kitten"], state["robot"]]

        def field(cells):
            problem = lines_at([upper[0]] * 24, lower, rows=[0])(cells)
            for thing in things:
                x, y = left + 2 * thing["x"], upper_row + 1 + thing["y"]
                shown = cells[y][x][0] + cells[y][x + 1][0]
                if problem is None and shown != chr(thing["glyph"]) + " ":
                    problem = "the object at %d,%d shows %r" % (thing["x"], thing["y"], shown)
            return problem
        pane.wait_until("field", field)
        pane.send("q")
        pane.wait_for_end()
    finally:
        pane.close()


def screen_reader_answer(args, work, runner):
    """The line --screen-reader writes for w on the first field (w is pressed again until the
    answer is the field's, not the title's)."""
    state = runner.state(FIELD)
    wanted = "Robot at column %d, row %d." % (state["robot"]["x"] + 1, state["robot"]["y"] + 1)
    pane = tmux.Pane(args, work, "where-spoken", 80, 24, tmux.TRUE_COLOUR,
                     flags=("--screen-reader",))

    def answers():
        lines = pane.tmux("capture-pane", "-p", "-J", "-S", "-", "-t", "game").split("\n")
        return [line.strip() for line in lines if line.startswith(wanted)]
    try:
        pane.wait_until("instructions", lambda cells: None if any(
            "Press the start button" in "".join(c[0] for c in line) for line in cells)
            else "no instructions yet")
        pane.send("Enter")
        deadline = time.monotonic() + tmux.SETTLE_SECONDS
        while not answers():
            if time.monotonic() > deadline:
                raise Failure("--screen-reader never answered %r" % wanted)
            pane.send("w")
            time.sleep(0.3)
        pane.send("q")
        pane.wait_for_end()
        return answers()[0]
    finally:
        pane.close()


def where_am_i(args, work, runner):
    spoken = screen_reader_answer(args, work, runner)
    pane = tmux.Pane(args, work, "where-shown", 80, 24, tmux.TRUE_COLOUR)
    upper, lower = runner.text(FIELD)
    shows_field = tmux.screens_show(tmux.SIDE_BY_SIDE_80x24, upper, lower)

    def answer(cells):
        lines = ["".join(c[0] for c in line[40:72] if c[2] == ANSWER_PAPER).strip()
                 for line in cells]
        shown = " ".join(line for line in lines if line)
        if shown != spoken:
            return "the box shows %r, --screen-reader says %r" % (shown, spoken)
        # The field stays as it was.
        field = [[(c[0] if c[0] < "\x7f" else " ") for c in line[7:39]] for line in cells]
        return None if ["".join(line) for line in field[:24]] == upper else "the field changed"
    try:
        pane.wait_until("title", tmux.screens_show(tmux.SIDE_BY_SIDE_80x24, *runner.text(TITLE)))
        pane.send("Enter")
        pane.wait_until("field", shows_field)
        pane.send("w")
        pane.wait_until("answer", answer)
        pane.send("x")  # A: the game has no use for it, and the answer goes
        pane.wait_until("answer gone", shows_field)
        pane.send("q")
        pane.wait_for_end()
    finally:
        pane.close()


QUADRANTS = {" ": 0, "\u2598": 1, "\u259d": 2, "\u2580": 3, "\u2596": 4, "\u258c": 5,
             "\u259e": 6, "\u259b": 7, "\u2597": 8, "\u259a": 9, "\u2590": 10, "\u259c": 11,
             "\u2584": 12, "\u2599": 13, "\u259f": 14, "\u2588": 15}
SEXTANT_MASKS = [mask for mask in range(1, 63) if mask not in (21, 42)]
SEXTANTS = dict({chr(0x1FB00 + index): mask for index, mask in enumerate(SEXTANT_MASKS)},
                **{" ": 0, "\u258c": 21, "\u2590": 42, "\u2588": 63})
# The block each pixel of a cell is shown by: its column of two, its row of two or three.
BLOCK_OF_PIXEL = {
    "quadrants": (QUADRANTS, [[(y // 4) * 2 + x // 4 for x in range(8)] for y in range(8)]),
    "sextants": (SEXTANTS, [[band * 2 + x // 4 for x in range(8)]
                            for band in (0, 0, 0, 1, 1, 2, 2, 2)]),
}


def ending_keys(args, work):
    to_item, item, to_kitten = tmux.emulator_test.plan(args.headless)
    script = FIELD + " " + " ".join(to_item) + " wait 30 " + " ".join(to_kitten) + " wait 400"
    path = os.path.join(work, "ending.keys")
    with open(path, "w") as out:
        out.write("clock %s\n%s\n" % (tmux.CLOCK, script))
    return path, script


def picture_in_blocks(cells, pixels, text, blocks, least_share):
    """None if the lower screen at column 40 shows the picture in `blocks` as it should."""
    characters, block_of = BLOCK_OF_PIXEL[blocks]
    exact = total = 0
    for row in range(24):
        for column in range(32):
            if text[row][column] != " ":
                continue
            character, fore, back = cells[row][40 + column]
            if character not in characters:
                return "row %d column %d shows %r, none of the %s" % (row, column, character,
                                                                       blocks)
            mask = characters[character]
            own = set()
            for y in range(8):
                for x in range(8):
                    at = ((row * 8 + y) * 256 + column * 8 + x) * 3
                    own.add(tuple(pixels[at:at + 3]))
            if len(own) == 1:
                continue  # plain: exact in any set of blocks
            for y in range(8):
                for x in range(8):
                    at = ((row * 8 + y) * 256 + column * 8 + x) * 3
                    shown = fore if mask >> block_of[y][x] & 1 else back
                    if shown not in own:
                        return "row %d column %d shows %s, not a colour of its cell's %s" % (
                            row, column, shown, sorted(own))
                    exact += shown == tuple(pixels[at:at + 3])
                    total += 1
    if total == 0 or exact < least_share * total:
        return "%d of %d pixels come out exactly" % (exact, total)
    return None


def ending_in(blocks, least_share):
    def scenario(args, work, runner):
        path, script = ending_keys(args, work)
        upper, lower = runner.text(script)
        pixels = runner.lower_pixels(script)
        pane = tmux.Pane(args, work, "ending-" + blocks, 80, 24, tmux.TRUE_COLOUR,
                         flags=("--replay", path, "--fast", "--blocks", blocks))
        try:
            pane.wait_until("ending", lambda cells: picture_in_blocks(
                cells, pixels, lower, blocks, least_share))
            pane.send("q")
            pane.wait_for_end()
        finally:
            pane.close()
    return scenario


# Each its own CTest, terminal_drawing.<name>.
SCENARIOS = {"replay_beside": replay_beside, "wide_text": wide_text, "where_am_i": where_am_i,
             "ending_quadrants": ending_in("quadrants", 0.80),
             "ending_sextants": ending_in("sextants", 0.82)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--term", required=True)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--out", required=True)
    args = scenarios.parse(parser, list(SCENARIOS))
    if shutil.which("tmux") is None:
        print("drawing_e2e.py: tmux is missing (scripts/packages-test.txt)", file=sys.stderr)
        return 1

    def run_one(name):
        work = tempfile.mkdtemp(prefix="zq-draw-")
        try:
            SCENARIOS[name](args, work, tmux.Runner(args.headless, work))
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return scenarios.run_each("drawing_e2e.py", args.scenarios, run_one)


if __name__ == "__main__":
    sys.exit(main())
