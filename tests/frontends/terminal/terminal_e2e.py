#!/usr/bin/env python3
"""The terminal program end to end, in tmux panes of fixed sizes: what it shows equals the
headless runner's text view character for character (title, field, an item's description,
the ending), its colours are the game's, the ending picture is drawn in blocks, resizing
re-arranges the screens or asks for room, and every way out (q, Esc, Ctrl-C, SIGINT, SIGTERM,
SIGHUP, a crash) leaves the terminal as it was; Ctrl-Z stops it with the terminal given back.

In detail, each pane on a tmux server socket of its own: in 80x24 the title, the first field
after Enter, the lower screen after a bump into an item and the ending show exactly the
characters of the runner's --text for the same clock and keys (a block where the runner reads
no glyph); the objects' colours are the colour table's, the bar's blocks its two shades; with
--blocks halves the ending picture is drawn in half blocks whose colours are the means of the
runner's PNG. 40x60
stacks the screens and 40x20 shows the request, the model stopped meanwhile (a recording made
across two seconds too small holds none of their frames). 256 colours, 8 colours and NO_COLOR
colour the title as they should. A game played with --record replays in the runner to what the
pane showed, and with --replay in the program; the recording's folder removed mid-game shows
the failure beside the screens at once and clears it once the folder is back, with nothing said at
the end; SIGKILL while a --fast replay's recording grows leaves a recording the runner plays,
and a temporary of ours left by a killed run is gone after the next run's first write. Home,
Page Up, End, Page Down and the keypad's corners each step the robot diagonally once, and the
recording holds each as both its directions. With --screen-reader the greeting comes first, the
new field is told with the robot's cell, a step the edge stops as that edge, and w lists as
--where-count and --where-untouched set it, as the runner's --where does. On a
pseudo-terminal that answers the kitty keyboard protocol's query the protocol is turned on, a
right arrow held for a second reaches the game as one hold (the recording shows it) and the
protocol is turned off before the main screen comes back. Ctrl-C, q and Esc end it with status
0, and SIGINT, SIGTERM, SIGHUP, SIGSEGV and SIGABRT by that signal, each with `stty -g` the same
before and after and the alternate screen left; Ctrl-Z in an interactive shell stops it with
the terminal given back, and `fg` brings it back drawn.

With --long (some three minutes): 37 hours, ten of them busy, replayed --fast into a recording
and played on; the bytes written to disk per minute of play (write_bytes of /proc/PID/io) must
be no more than twice those of a game a minute old, and the runner must replay the recording,
past 8,000,000 frames, to its last frame.

usage: terminal_e2e.py [--long] [--scenario NAME]... --term PATH --headless PATH --out DIR
       terminal_e2e.py --list
Each scenario is a CTest of its own, terminal_tmux.NAME (the long game terminal_long_recording).
On a failure the panes compared are left in DIR."""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "rom"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "helpers"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "words"))
import emulator_test  # noqa: E402  (the walks on the field, planned from the runner's state)
import field_walk  # noqa: E402
import png_image  # noqa: E402
import scenarios  # noqa: E402
import tmux_pane  # noqa: E402
import told_texts  # noqa: E402  (the terminal for screen readers in a pane, all it writes kept)
from scenarios import Failure  # noqa: E402
from tmux_pane import SETTLE_SECONDS  # noqa: E402

CLOCK = emulator_test.ds.CLOCK
# At this clock Enter and Down put the robot beside this item, which Left bumps.
BESIDE_A_FENCE = "11:11:11"
FENCE = "It's a fence around nothing."
UPPER_HALF = "\u2580"
COLOUR_TABLE = os.path.join(HERE, "..", "..", "..", "source", "colortable", "colortable.cpp")
TRUE_COLOUR = {"TERM": "tmux-256color", "COLORTERM": "truecolor", "LANG": "C.UTF-8"}


def expand(level):
    return level << 3 | level >> 2


def rgb_of(colour):
    return (expand(colour & 31), expand(colour >> 5 & 31), expand(colour >> 10 & 31))


def colour_table():
    with open(COLOUR_TABLE) as source:
        return [int(value, 16) for value in re.findall(r"0x([0-9A-Fa-f]{4}),", source.read())]


# ---- reading a pane -------------------------------------------------------------------------

def region(rows, column, row):
    """A 32 x 24 screen's cells from the pane."""
    return [cells[column:column + 32] for cells in rows[row:row + 24]]


def region_text(cells):
    return ["".join(c[0] for c in line) for line in cells]


# ---- the runner ---------------------------------------------------------------------------

class Runner:
    def __init__(self, path, work):
        self.path, self.work = path, work

    def run(self, keys, *flags):
        result = subprocess.run([self.path, "--clock", CLOCK, "--keys", keys, *flags],
                                capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise Failure("the headless runner failed: " + result.stderr.strip())
        return result.stdout

    def text(self, keys):
        out = self.run(keys, "--text").split("\n")
        return out[1:25], out[26:50]

    def state(self, keys):
        return json.loads(self.run(keys, "--state"))

    def lower_pixels(self, keys):
        png = os.path.join(self.work, "expected.png")
        self.run(keys, "--png", png)
        try:
            return png_image.read_rgb(png)[256 * 192 * 3:]
        except (OSError, ValueError) as error:
            raise Failure("cannot read the runner's PNG: %s" % error)


def expected_blocks(pixels, text):
    """The cells of the lower screen as the program draws a picture: each cell's top half's
    mean colour over its bottom half's, computed here from the runner's pixels. Cells the
    runner reads as glyphs are None."""
    cells = []
    for row in range(24):
        line = []
        for column in range(32):
            if text[row][column] != " ":
                line.append(None)
                continue
            halves = []
            for top in (0, 4):
                sums = [0, 0, 0]
                for y in range(row * 8 + top, row * 8 + top + 4):
                    for x in range(column * 8, column * 8 + 8):
                        at = (y * 256 + x) * 3
                        for c in range(3):
                            sums[c] += pixels[at + c] >> 3
                halves.append(tuple(expand((s + 16) // 32) for s in sums))
            line.append(halves)
        cells.append(line)
    return cells


# ---- tmux -------------------------------------------------------------------------------

class Pane(tmux_pane.Pane):
    """The program with --clock CLOCK and these flags in a pane of its own (tmux_pane.Pane)."""

    def __init__(self, args, work, name, width, height, env, flags=(), job_control=False):
        super().__init__([args.term, "--clock", CLOCK, *flags], work, name, width, height, env,
                         kept=args.out, job_control=job_control)


def is_block(character):
    """A half block, a quadrant or a sextant, as a cell that is no glyph is drawn."""
    return "\u2580" <= character <= "\u259f" or "\U0001fb00" <= character <= "\U0001fb3b"


def screens_show(placement, upper, lower):
    """A check that the pane shows both screens' text at the placement: the same character in
    each cell, or a block or a space where the runner reads no glyph."""
    (upper_column, upper_row), (lower_column, lower_row) = placement

    def check(cells):
        for name, expected, column, row in (("upper", upper, upper_column, upper_row),
                                            ("lower", lower, lower_column, lower_row)):
            shown = region_text(region(cells, column, row))
            for y, (got, want) in enumerate(zip(shown, expected)):
                for x, (g, w) in enumerate(zip(got, want)):
                    if g != w and not (w == " " and is_block(g)):
                        return "%s screen row %d column %d shows %r, the runner %r" % (
                            name, y, x, g, w)
        return None
    return check


SIDE_BY_SIDE_80x24 = ((7, 0), (40, 0))


NOTICE_PAPER = rgb_of(0x0014)


def notice_text(cells):
    """The words of the notice, in white on red beside the screens, its lines joined."""
    lines = ["".join(c[0] for c in line if c[2] == NOTICE_PAPER).strip() for line in cells]
    return " ".join(line for line in lines if line)


def walk(pane, steps, start, until_last=None):
    """Taps the arrows one by one, each once the robot is seen where the last one put it."""
    position = start
    for index, step in enumerate(steps):
        pane.send({"up": "Up", "down": "Down", "left": "Left", "right": "Right"}[step])
        if index == len(steps) - 1 and until_last is not None:
            break  # the bump: the robot stays
        dx, dy = field_walk.MOVES[step]
        position = (position[0] + dx, position[1] + dy)
        column, row = 7 + position[0], position[1] + 1

        def robot_there(cells, column=column, row=row):
            return None if cells[row][column][0] == "#" else "the robot is not at %d,%d" % (
                column, row)
        pane.wait_until("step %d" % index, robot_there)
    return position


# ---- the runs -----------------------------------------------------------------------------

def play_through(args, work, runner):
    """Title, field, a bump and the ending, in true colour; then resizes and Ctrl-C."""
    title = "wait 30"
    field = title + " start wait 30"
    pane = Pane(args, work, "play", 80, 24, TRUE_COLOUR, flags=("--blocks", "halves"))
    try:
        pane.wait_until("title", screens_show(SIDE_BY_SIDE_80x24, *runner.text(title)))
        if not pane.alternate_on():
            raise Failure("the program is not on the alternate screen")

        pane.send("Enter")
        cells = pane.wait_until("field", screens_show(SIDE_BY_SIDE_80x24, *runner.text(field)))
        check_colours(cells, runner.state(field))

        to_item, item, to_kitten = emulator_test.plan(args.headless)
        state = runner.state(field)
        robot = (state["robot"]["x"], state["robot"]["y"])
        position = walk(pane, to_item, robot, until_last=True)
        bumped = field + " " + " ".join(to_item) + " wait 30"
        pane.wait_until("bump", screens_show(SIDE_BY_SIDE_80x24, *runner.text(bumped)))

        walk(pane, to_kitten, position, until_last=True)
        ending = bumped + " " + " ".join(to_kitten) + " wait 400"
        upper, lower = runner.text(ending)
        pane.wait_until("ending", screens_show(SIDE_BY_SIDE_80x24, upper, lower))
        blocks = expected_blocks(runner.lower_pixels(ending), lower)
        pane.wait_until("ending picture", lambda cells: picture_differs(cells, blocks))

        pane.resize(40, 60)
        pane.wait_until("stacked", screens_show(((4, 5), (4, 30)), upper, lower))
        pane.resize(40, 20)

        def asks(cells):
            line = "".join(c[0] for c in cells[0]).rstrip()
            rest = "".join("".join(c[0] for c in line) for line in cells[1:]).strip()
            if line != "Enlarge to 66x24 or 32x49" or rest:
                return "the pane shows %r and %d other characters" % (line, len(rest))
            return None
        pane.wait_until("too small", asks)
        pane.resize(80, 24)
        pane.wait_until("enlarged", screens_show(SIDE_BY_SIDE_80x24, upper, lower))

        # A storm of resizes (a window dragged, a program sending SIGWINCH in a loop): the
        # redraws are coalesced, and the last size is the one drawn.
        deadline = time.monotonic() + 0.5
        while time.monotonic() < deadline:
            os.kill(pane.pid, signal.SIGWINCH)
        pane.resize(40, 60)
        for _ in range(2000):
            os.kill(pane.pid, signal.SIGWINCH)
        pane.wait_until("stacked after a storm", screens_show(((4, 5), (4, 30)), upper, lower))

        pane.send("C-c")
        status = pane.wait_for_end()
        if status != 0:
            raise Failure("Ctrl-C ended the program with status %d" % status)
    finally:
        pane.close()


def check_colours(cells, state):
    table = colour_table()
    upper = region(cells, 7, 0)
    for thing in state["items"] + [state["kitten"], state["robot"]]:
        character, fore, back = upper[thing["y"] + 1][thing["x"]]
        want = rgb_of(table[thing["color"]])
        if character != chr(thing["glyph"]) or fore != want or back != (0, 0, 0):
            raise Failure("the object at %d,%d shows %r in %s on %s, not %r in %s on black"
                          % (thing["x"], thing["y"], character, fore, back, chr(thing["glyph"]),
                             want))
    bar = upper[0]
    blocks = {(fore, back) for character, fore, back in bar if character == UPPER_HALF}
    letters = {fore for character, fore, back in bar if character not in (UPPER_HALF, " ")}
    # The bar's four shades of blue, two rows each: the top four rows' mean over the bottom's.
    if blocks != {((0, 0, expand(29)), (0, 0, expand(21)))} or letters != {(255, 255, 255)}:
        raise Failure("the title bar shows blocks in %s and letters in %s" % (blocks, letters))


def picture_differs(cells, blocks):
    lower = region(cells, 40, 0)
    drawn = 0
    for y, line in enumerate(blocks):
        for x, want in enumerate(line):
            if want is None:
                continue
            character, fore, back = lower[y][x]
            top, bottom = want
            ok = (character == UPPER_HALF and (fore, back) == (top, bottom)) or (
                character == " " and top == bottom and back == top)
            if not ok:
                return "lower screen row %d column %d shows %r in %s on %s, not %s over %s" % (
                    y, x, character, fore, back, top, bottom)
            drawn += character == UPPER_HALF
    if drawn < 100:  # the picture's lines and eyes make far more: it is not shown yet
        return "only %d cells are drawn in blocks" % drawn
    return None


def colour_depths(args, work, runner):
    """The title in 256 colours and without colour; q and Esc end it."""
    upper, lower = runner.text("wait 30")
    white = (255, 255, 255)
    runs = [
        ("palette", {"TERM": "tmux-256color", "LANG": "C.UTF-8"}, "q",
         lambda colours: colours <= {("p", n) for n in range(16, 256)} and ("p", 231) in colours),
        ("no-colour", dict(TRUE_COLOUR, NO_COLOR="1"), "Escape",
         lambda colours: colours == {None}),
        ("eight", {"TERM": "screen", "LANG": "C.UTF-8"}, "q",
         lambda colours: colours <= {("p", n) for n in range(8)} and ("p", 7) in colours),
        ("true", TRUE_COLOUR, "q", lambda colours: white in colours),
    ]
    for name, env, quit_key, colours_ok in runs:
        pane = Pane(args, work, name, 80, 24, env)
        try:
            cells = pane.wait_until("title", screens_show(SIDE_BY_SIDE_80x24, upper, lower))
            colours = {c[1] for line in region(cells, 7, 0) + region(cells, 40, 0) for c in line
                       if c[0] != " "}
            if not colours_ok(colours):
                raise Failure("%s: the title's text is in %s" % (name, sorted(map(str, colours))))
            pane.send(quit_key)
            status = pane.wait_for_end()
            if status != 0:
                raise Failure("%s: %s ended the program with status %d" % (name, quit_key, status))
        finally:
            pane.close()


def endings(args, work, runner):
    """Signals end the program as they would, the terminal restored; Ctrl-Z stops it with the
    terminal given back, and it draws again when continued."""
    title = screens_show(SIDE_BY_SIDE_80x24, *runner.text("wait 30"))
    for name in ("INT", "TERM", "HUP", "SEGV", "ABRT"):
        number = getattr(signal, "SIG" + name)
        pane = Pane(args, work, "signal-" + name, 80, 24, TRUE_COLOUR)
        try:
            pane.wait_until("title", title)
            os.kill(pane.pid, number)
            status = pane.wait_for_end()
            if status != 128 + number:
                raise Failure("SIG%s: exit status %d, not %d" % (name, status, 128 + number))
        finally:
            pane.close()

    pane = Pane(args, work, "suspend", 80, 24, TRUE_COLOUR, job_control=True)
    try:
        pane.wait_until("title", title)
        pane.send("C-z")
        # The shell goes on when its job stops: the status is the stop's, and the modes it
        # records are the terminal's while the program is stopped.
        status = pane.wait_for_end()
        if status != 128 + signal.SIGTSTP or process_state(pane.pid) != "T":
            raise Failure("Ctrl-Z: status %d, the program in state %s"
                          % (status, process_state(pane.pid)))
        pane.send("fg", "Enter")
        pane.wait_until("title after fg", title)
        if not pane.alternate_on():
            raise Failure("after fg, the program is not on the alternate screen")
        pane.send("q")
        deadline = time.monotonic() + SETTLE_SECONDS
        while pane.alternate_on():
            if time.monotonic() > deadline:
                raise Failure("q after fg did not end the program")
            time.sleep(0.03)
        pane.send("echo $? > final-status; stty -g > final-modes", "Enter")
        if pane.wait_for_file("final-status") != "0":
            raise Failure("q after fg: status %s" % pane.wait_for_file("final-status"))
        if pane.wait_for_file("final-modes") != pane.wait_for_file("before"):
            raise Failure("after fg and q, the terminal's modes changed")
    finally:
        pane.close()


def process_state(pid):
    with open("/proc/%d/stat" % pid) as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


def recording(args, work, runner):
    """A game played with --record replays in the runner to what the pane showed, and with
    --replay in the program itself, which says so until it hands the keys over."""
    path = os.path.join(work, "game.keys")
    pane = Pane(args, work, "record", 80, 24, TRUE_COLOUR, flags=("--record", path))
    try:
        pane.wait_until("title", screens_show(SIDE_BY_SIDE_80x24, *runner.text("wait 30")))
        pane.send("Enter")
        pane.wait_until("field", lambda cells: None if cells[0][7][0] == "z" else "no field yet")
        state = runner.state("wait 30 start wait 30")
        walk(pane, ["left", "left", "up"], (state["robot"]["x"], state["robot"]["y"]))
        shown = region_text(region(pane.cells(), 7, 0)), region_text(region(pane.cells(), 40, 0))
        pane.send("q")
        if pane.wait_for_end() != 0:
            raise Failure("record: q did not end the program with status 0")
    finally:
        pane.close()
    with open(path) as recorded:
        if not recorded.readline().startswith("# recorded by zovrantequimbles-term "):
            raise Failure("record: the recording does not name its program")
    upper, lower = runner.text("@" + path)
    check = screens_show(SIDE_BY_SIDE_80x24, upper, lower)
    as_pane = [[(c, None, None) for c in " " * 7 + u + " " + l] for u, l in zip(*shown)]
    if check(as_pane) is not None:
        raise Failure("record: the runner's replay differs from the pane: " + check(as_pane))
    # The replay says that it is one beside the screens, tells a key pressed meanwhile that it
    # waits, tells the hand-over, and then shows the runner's picture.
    def top_line_says(words):
        def says(cells):
            line = notice_text(cells)
            return None if words in line else "the notice is %r" % line
        return says

    pane = Pane(args, work, "replay", 80, 24, TRUE_COLOUR, flags=("--replay", path))
    try:
        pane.wait_until("replay's sign", top_line_says("Your keys at its end"))
        pane.send("Down")
        pane.wait_until("a key told to wait", top_line_says("Keys wait for its end!"))
        pane.wait_until("the hand-over", top_line_says("Replay over: the keys are yours now"))
        pane.wait_until("replayed", check)
        pane.send("q")
        pane.wait_for_end()
    finally:
        pane.close()


def recorded_frames(path):
    with open(path) as recorded:
        return sum(int(n) for n in re.findall(r"^(?:wait|hold \S+) (\d+)$", recorded.read(), re.M))


def written_bytes(pid):
    with open("/proc/%d/io" % pid) as io:
        return int(re.search(r"^write_bytes: (\d+)$", io.read(), re.M).group(1))


def recording_cost(args, work, name, script, script_frames):
    """Plays `script` (of `script_frames` frames) --fast with --record, then a stretch of the player's own taps at the DS's
    pace: the bytes the program has the system write to disk for that stretch, per minute of
    play, and the recording."""
    replayed = os.path.join(work, name + "-replayed.keys")
    with open(replayed, "w") as out:
        out.write(script)
    path = os.path.join(work, name + ".keys")
    pane = Pane(args, work, name, 80, 24, TRUE_COLOUR,
                flags=("--replay", replayed, "--fast", "--record", path))
    try:
        deadline = time.monotonic() + 240
        while not os.path.exists(path) or recorded_frames(path) <= script_frames:
            if time.monotonic() > deadline:
                raise Failure("%s: the replay did not end in time" % name)
            time.sleep(1)
        before, frames_before = written_bytes(pane.pid), recorded_frames(path)
        frames_after = frames_before
        while frames_after < frames_before + 1200:  # some twenty seconds
            pane.send("Right")
            time.sleep(0.5)
            frames_after = recorded_frames(path)
        after = written_bytes(pane.pid)
        pane.send("q")
        if pane.wait_for_end() != 0:
            raise Failure("%s: q did not end the program with status 0: %s"
                          % (name, pane.stderr()))
    finally:
        pane.close()
    per_minute = (after - before) * 59.8261 * 60 / (frames_after - frames_before)
    return per_minute, path


def long_game(args, work, runner):
    """A game of more than 8,000,000 frames, ten hours of them busy, recorded by the program
    as it replays it --fast, then played on: the disk writes a minute of play costs are those
    of a game a minute old, and the runner replays the recording to its last frame."""
    ten_hours = int(10 * 3600 * 59.8261)
    taps = ten_hours // 8 // 4
    busy = "start\n" + ("right*%d down*%d left*%d up*%d\n" % ((taps,) * 4))
    short_cost, _ = recording_cost(args, work, "minute",
                                   "clock %s\nstart\nright*112 down*112 left*112 up*112\n"
                                   % CLOCK, 8 + 112 * 32)
    long_cost, path = recording_cost(args, work, "long",
                                     "clock %s\nwait 6000000\n%s" % (CLOCK, busy),
                                     6000000 + 8 + taps * 32)
    print("terminal_e2e.py: disk writes per minute of play: %.0f bytes after a minute, "
          "%.0f after %.0f hours (%d bytes of recording)"
          % (short_cost, long_cost, recorded_frames(path) / 59.8261 / 3600, os.path.getsize(path)))
    if long_cost > 2 * short_cost + 16384:
        raise Failure("long game: %.0f bytes written per minute, against %.0f a minute in"
                      % (long_cost, short_cost))
    frames = recorded_frames(path)
    state = json.loads(subprocess.run([args.headless, "--keys", "@" + path, "--state"],
                                      capture_output=True, text=True, timeout=240).stdout or "{}")
    if state.get("frame") != frames or frames <= 6000000 + ten_hours or frames <= 8000000:
        raise Failure("long game: the runner replayed %s frames of %d" % (state.get("frame"), frames))


def killed_mid_write(args, work, runner):
    """SIGKILL while a --fast replay's recording grows by a few hundred kilobytes a second: what
    the file holds then is a whole recording each time; and a temporary of ours a killed run
    left beside it goes with the next run's first write."""
    replayed = os.path.join(work, "busy.keys")
    with open(replayed, "w") as out:
        out.write("clock %s\nstart\nright*200000 left*200000\n" % CLOCK)
    path = os.path.join(work, "killed.keys")
    dead = subprocess.Popen(["true"])
    dead.wait()
    left = os.path.join(work, ".zovrantequimbles-%d-k3v9q0xa.tmp" % dead.pid)

    def file_id(name):
        try:
            status = os.stat(name)
            return status.st_dev, status.st_ino, status.st_size
        except FileNotFoundError:
            return None

    for attempt in range(3):
        with open(left, "w") as out:
            out.write("partial")
        # The killed run before left a recording there, maybe already as large as this one is
        # to grow: only the file this run put in its place counts.
        before = file_id(path)
        pane = Pane(args, work, "killed-%d" % attempt, 80, 24, TRUE_COLOUR,
                    flags=("--replay", replayed, "--fast", "--record", path, "--force"))
        try:
            deadline = time.monotonic() + SETTLE_SECONDS
            while True:
                now = file_id(path)
                if now and (before is None or now[:2] != before[:2]) and \
                        now[2] >= 100000 * (attempt + 1):
                    break
                if time.monotonic() > deadline:
                    raise Failure("killed: the recording did not grow")
                time.sleep(0.05 + 0.1 * attempt)
            os.kill(pane.pid, signal.SIGKILL)
            pane.wait_for_file("status")
        finally:
            pane.close()
        if os.path.exists(left):
            raise Failure("killed: the temporary a killed run left is still there")
        runner.run("@" + path, "--state")


def folder_gone(args, work, runner):
    """The recording's folder removed mid-game: the failure shows at once over the screens, and
    goes once the folder is back and a write works; nothing stale is said at the end."""
    folder = os.path.join(work, "kept")
    os.makedirs(folder)
    path = os.path.join(folder, "game.keys")
    pane = Pane(args, work, "folder-gone", 80, 24, TRUE_COLOUR, flags=("--record", path))
    try:
        pane.wait_until("title", lambda cells: None if cells[1][12][0] == "z" else "no title yet")
        shutil.rmtree(folder)
        top = notice_text
        pane.wait_until("failure shown", lambda cells: None if "cannot write" in top(cells)
                        else "no failure shown: %r" % top(cells))
        os.makedirs(folder)
        pane.wait_until("failure gone", lambda cells: None if "cannot" not in top(cells)
                        else "the failure is still shown")
        pane.send("q")
        status = pane.wait_for_end()
        if status != 0 or pane.stderr() != "(nothing)":
            raise Failure("folder gone: status %d, stderr %s" % (status, pane.stderr()))
    finally:
        pane.close()
    runner.run("@" + path, "--state")


def waits_while_small(args, work):
    """In a terminal too small for the screens the model stops: a run of about a second at its
    size and two too small records a second's frames, not three seconds'."""
    path = os.path.join(work, "small.keys")
    pane = Pane(args, work, "small", 80, 24, TRUE_COLOUR, flags=("--record", path))
    try:
        pane.wait_until("title", lambda cells: None if cells[1][12][0] == "z" else "no title yet")
        started = time.monotonic()
        pane.resize(40, 20)
        pane.wait_until("too small", lambda cells: None if cells[0][0][0] == "E" else "no request")
        time.sleep(2)  # the time spent too small is what is measured
        pane.resize(80, 24)
        pane.wait_until("enlarged", lambda cells: None if cells[1][12][0] == "z" else "no title")
        pane.send("q")
        pane.wait_for_end()
        elapsed = time.monotonic() - started
    finally:
        pane.close()
    with open(path) as recorded:
        frames = sum(int(n) for n in re.findall(r"^(?:wait|hold \S+) (\d+)$", recorded.read(), re.M))
    # Ran at most: up to the resize, the time to see the request, and from the resize back.
    if frames > 59.8 * (elapsed - 2) + 30:
        raise Failure("too small, the game went on: %d frames in %.1f s with 2 s too small"
                      % (frames, elapsed))


def kitty_keyboard(args, work):
    """A terminal that speaks the kitty keyboard protocol (played here on a pseudo-terminal):
    its answer turns the protocol on, a key held between its press and release reports is held
    for the game (the recording shows one long hold, with --no-repeat, where taps would be many short ones), and on the way out the
    protocol is turned off before the main screen comes back."""
    import fcntl
    import pty
    import select
    import struct
    import termios

    path = os.path.join(work, "kitty.keys")
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
        os.execve(args.term, [args.term, "--clock", CLOCK, "--no-repeat", "--record", path], env)
    output = b""

    def read_until(wanted, what):
        nonlocal output
        deadline = time.monotonic() + SETTLE_SECONDS
        while wanted not in output:
            left = deadline - time.monotonic()
            ready = select.select([fd], [], [], max(0, left))[0]
            chunk = b""
            if ready:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    chunk = b""
            if not chunk:
                raise Failure("kitty: %s never came; the program wrote %r" % (what, output[-200:]))
            output += chunk

    try:
        read_until(b"\x1b[?u", "the protocol query")
        os.write(fd, b"\x1b[?0u\x1b[?62c")
        read_until(b"\x1b[>11u", "the protocol's start")
        time.sleep(0.6)  # the title screen
        os.write(fd, b"\x1b[13u")
        time.sleep(0.05)
        os.write(fd, b"\x1b[13;1:3u")
        time.sleep(0.6)  # the field
        os.write(fd, b"\x1b[C")
        for _ in range(10):  # the terminal's repeats of a held key, for a second
            time.sleep(0.1)
            os.write(fd, b"\x1b[1;1:2C")
        os.write(fd, b"\x1b[1;1:3C")
        time.sleep(0.2)
        mark = len(output)
        os.write(fd, b"\x1b[113u")
        read_until(b"\x1b[?1049l", "the main screen")
        _, status = os.waitpid(pid, 0)
    finally:
        os.close(fd)
    ending = output[mark:]
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise Failure("kitty: q ended the program with status %r" % status)
    if ending.find(b"\x1b[<u") < 0 or ending.find(b"\x1b[<u") > ending.find(b"\x1b[?1049l"):
        raise Failure("kitty: the protocol was not turned off before the main screen: %r" % ending)
    with open(path) as recorded:
        holds = [int(m) for m in re.findall(r"^hold right (\d+)$", recorded.read(), re.M)]
    if len(holds) != 1 or holds[0] < 20:
        raise Failure("kitty: a right arrow held for a second was given to the game as "
                      "holds of %s frames" % holds)


def stray_bytes(args, work):
    """On a pseudo-terminal without the kitty protocol: mouse reports of every kind are no keys
    (X10's ' ' would be Start, its 'q' would quit), and a stray kitty answer, after the
    attributes' answer, neither turns the protocol on nor makes an arrow a hold that never
    ends."""
    import fcntl
    import pty
    import select
    import struct
    import termios

    path = os.path.join(work, "stray.keys")
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
        os.execve(args.term, [args.term, "--clock", CLOCK, "--no-repeat", "--record", path], env)
    output = b""

    def read_for(seconds):
        nonlocal output
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if select.select([fd], [], [], max(0, deadline - time.monotonic()))[0]:
                try:
                    output += os.read(fd, 65536)
                except OSError:
                    return

    try:
        deadline = time.monotonic() + SETTLE_SECONDS
        while b"\x1b[c" not in output and time.monotonic() < deadline:
            read_for(0.05)
        os.write(fd, b"\x1b[?62;22c")
        read_for(0.6)  # the title screen
        os.write(fd, b"\x1b[M !!\x1b[<0;10;5M\x1b[<0;10;5m\x1b[32;10;5M\x1b[Mq!!\x1b[M#!!")
        read_for(0.3)
        os.write(fd, b"\r")
        read_for(0.6)  # the field
        os.write(fd, b"\x1b[?0u\x1b[C")
        read_for(1.0)
        os.write(fd, b"q")
        read_for(0.5)
        _, status = os.waitpid(pid, 0)
    finally:
        os.close(fd)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise Failure("stray: q ended the program with status %r" % status)
    if b"\x1b[>11u" in output:
        raise Failure("stray: a kitty answer after the attributes' answer turned the protocol on")
    with open(path) as recorded:
        text = recorded.read()
    starts = re.findall(r"^hold start (\d+)$", text, re.M)
    rights = [int(m) for m in re.findall(r"^hold right (\d+)$", text, re.M)]
    if len(starts) != 1 or len(rights) != 1 or rights[0] > 2:
        raise Failure("stray: the recording holds Start %d times and Right for %s frames, not "
                      "once each, one tap:\n%s" % (len(starts), rights, text))


def no_terminal(args):
    result = subprocess.run([args.term, "--clock", CLOCK], stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=30)
    lines = result.stderr.splitlines()
    if result.returncode != 2 or len(lines) != 1 or "terminal" not in lines[0] or result.stdout:
        raise Failure("without a terminal: status %d, stdout %r, stderr %r"
                      % (result.returncode, result.stdout, result.stderr))


def start_tapped_during_animation(args, work, runner):
    """A Start tapped during the found-kitten animation, when the game reads no keys for 84
    frames, is lost as on the DS: the pane stays on the ending, and the recording, which keeps
    what the game read, holds no Start at the wait's first read."""
    path = os.path.join(work, "tapped.keys")
    pane = Pane(args, work, "tapped", 80, 24, TRUE_COLOUR, flags=("--record", path))
    try:
        field = "wait 30 start wait 30"
        pane.wait_until("title", screens_show(SIDE_BY_SIDE_80x24, *runner.text("wait 30")))
        pane.send("Enter")
        pane.wait_until("field", screens_show(SIDE_BY_SIDE_80x24, *runner.text(field)))
        to_item, item, to_kitten = emulator_test.plan(args.headless)
        state = runner.state(field)
        position = walk(pane, to_item, (state["robot"]["x"], state["robot"]["y"]),
                        until_last=True)
        bumped = field + " " + " ".join(to_item) + " wait 30"
        pane.wait_until("bump", screens_show(SIDE_BY_SIDE_80x24, *runner.text(bumped)))
        walk(pane, to_kitten, position, until_last=True)
        time.sleep(0.3)  # well inside the animation's 1.4 s
        pane.send("Enter")
        ending = bumped + " " + " ".join(to_kitten) + " wait 400"
        upper, lower = runner.text(ending)
        pane.wait_until("ending", screens_show(SIDE_BY_SIDE_80x24, upper, lower))
        time.sleep(1.0)  # a Start kept would have left the ending by now
        pane.wait_until("still the ending", screens_show(SIDE_BY_SIDE_80x24, upper, lower))
        pane.send("q")
        if pane.wait_for_end() != 0:
            raise Failure("tapped: q did not end the program with status 0")
    finally:
        pane.close()
    replayed = runner.state("@" + path)
    if replayed["games_completed"] != 1 or not replayed["kitten_found"]:
        raise Failure("tapped: the recording replays to %d games and kitten_found %s, not the "
                      "ending" % (replayed["games_completed"], replayed["kitten_found"]))


def diagonal_keys(args, work, runner):
    """Home, Page Up, End, Page Down and the keypad's 9, 3, 1, 7 each step the robot
    diagonally once, as the pane shows; the recording holds each as both its directions, and
    the runner replays it to the same cell."""
    path = os.path.join(work, "diagonal.keys")
    pane = Pane(args, work, "diagonal", 80, 24, TRUE_COLOUR, flags=("--record", path))
    field = "wait 30 start wait 30"
    steps = [("Home", -1, -1), ("PPage", 1, -1), ("End", -1, 1), ("NPage", 1, 1),
             ("KP9", 1, -1), ("KP3", 1, 1), ("KP1", -1, 1), ("KP7", -1, -1)]
    try:
        pane.wait_until("title", screens_show(SIDE_BY_SIDE_80x24, *runner.text("wait 30")))
        pane.send("Enter")
        pane.wait_until("field", screens_show(SIDE_BY_SIDE_80x24, *runner.text(field)))
        state = runner.state(field)
        x, y = state["robot"]["x"], state["robot"]["y"]
        for key, dx, dy in steps:
            pane.send(key)
            x, y = x + dx, y + dy

            def robot_there(cells, column=7 + x, row=y + 1):
                return None if cells[row][column][0] == "#" else "the robot is not at %d,%d" % (
                    column, row)
            pane.wait_until(key, robot_there)
        pane.send("q")
        if pane.wait_for_end() != 0:
            raise Failure("diagonal: q did not end the program with status 0")
    finally:
        pane.close()
    with open(path) as recorded:
        holds = re.findall(r"^hold (\S+) \d+$", recorded.read(), re.M)
    wanted = ["start"] + ["%s+%s" % ("up" if dy < 0 else "down", "left" if dx < 0 else "right")
                          for _, dx, dy in steps]
    if holds != wanted:
        raise Failure("diagonal: the recording holds %s, not %s" % (holds, wanted))
    replayed = runner.state("@" + path)["robot"]
    if (replayed["x"], replayed["y"]) != (x, y):
        raise Failure("diagonal: the runner replays the robot to %d,%d, the pane showed %d,%d"
                      % (replayed["x"], replayed["y"], x, y))


def nearest_thing(state):
    """The thing nearest the robot (a diagonal step one), kitten among the items."""
    robot = state["robot"]
    things = [state["kitten"]] + state["items"]
    return min(things, key=lambda t: (max(abs(t["x"] - robot["x"]), abs(t["y"] - robot["y"])),
                                      t["y"], t["x"]))


def cursor_path(state, thing):
    """The arrows that take the review's cursor from the robot to `thing`, across first."""
    robot = state["robot"]
    dx, dy = thing["x"] - robot["x"], thing["y"] - robot["y"]
    return ["Right" if dx > 0 else "Left"] * abs(dx) + ["Down" if dy > 0 else "Up"] * abs(dy)


def told_of(thing):
    """What the review tells at `thing`: its quoted glyph first, its cell last."""
    return "'%s'" % chr(thing["glyph"]), ", untouched, column %d, row %d." % (
        thing["x"] + 1, thing["y"] + 1)


def field_review(args, work, runner):
    """r starts a review at the robot: the arrows move its cursor (the cell black on white)
    to the nearest thing, told over the lower screen, while the robot stays; Esc ends the
    review and the program plays on, an arrow moving the robot again. The recording holds no
    key the review took: the runner replays it to the robot's cell in the pane."""
    path = os.path.join(work, "review.keys")
    pane = Pane(args, work, "review", 80, 24, TRUE_COLOUR, flags=("--record", path))
    field = "wait 30 start wait 30"
    state = runner.state(field)
    robot = state["robot"]
    thing = nearest_thing(state)
    first, last = told_of(thing)
    white = rgb_of(0x7FFF)

    def box(cells):
        lines = ["".join(c[0] for c in line[40:72] if c[2] == rgb_of(0x2884)).strip()
                 for line in cells]
        return " ".join(line for line in lines if line)

    def showing(words, column, row, cursor=True):
        def check(cells):
            if cells[robot["y"] + 1][7 + robot["x"]][0] != "#":
                return "the robot left its cell"
            if (cells[row + 1][7 + column][2] == white) != cursor:
                return "the cursor at %d,%d is %s" % (column, row, "missing" if cursor else "left")
            shown = box(cells)
            return None if all(w in shown for w in words) else \
                "the box shows %r, not %r" % (shown, words)
        return check
    try:
        pane.wait_until("title", screens_show(SIDE_BY_SIDE_80x24, *runner.text("wait 30")))
        pane.send("Enter")
        pane.wait_until("field", screens_show(SIDE_BY_SIDE_80x24, *runner.text(field)))
        pane.send("r")
        pane.wait_until("review started", showing(
            ["Review:", "Robot, column %d, row %d." % (robot["x"] + 1, robot["y"] + 1)],
            robot["x"], robot["y"]))
        for key in cursor_path(state, thing):
            pane.send(key)
        pane.wait_until("cursor at the thing", showing([first, last], thing["x"], thing["y"]))
        pane.send("Escape")
        pane.wait_until("review ended",
                        showing(["Review ended."], thing["x"], thing["y"], cursor=False))
        if os.path.exists(os.path.join(pane.dir, "status")):
            raise Failure("review: Esc in the review quit the program")
        step = "Left" if robot["x"] > 0 else "Right"
        moved = runner.state(field + " " + step.lower())["robot"]
        pane.send(step)
        pane.wait_until("robot moved", lambda cells: None if cells[moved["y"] + 1][
            7 + moved["x"]][0] == "#" else "the robot is not at %d,%d" % (moved["x"], moved["y"]))
        pane.send("q")
        if pane.wait_for_end() != 0:
            raise Failure("review: q did not end the program with status 0")
    finally:
        pane.close()
    with open(path) as recorded:
        holds = re.findall(r"^hold (\S+) \d+$", recorded.read(), re.M)
    if holds != ["start", step.lower()]:
        raise Failure("review: the recording holds %s, not start and %s" % (holds, step.lower()))
    replayed = runner.state("@" + path)["robot"]
    if (replayed["x"], replayed["y"]) != (moved["x"], moved["y"]):
        raise Failure("review: the runner replays the robot to %d,%d, the pane showed %d,%d"
                      % (replayed["x"], replayed["y"], moved["x"], moved["y"]))


def field_review_screen_reader(args, work, runner):
    """With --screen-reader the review tells each cell as a line, f writes the field's rows
    numbered as the runner's --text shows them, and Esc ends the review, not the program."""
    field = "wait 30 start wait 30"
    state = runner.state(field)
    robot = state["robot"]
    thing = nearest_thing(state)
    first, last = told_of(thing)
    upper, _ = runner.text(field)
    rows = [("Row %2d: %s" % (row, upper[row])).rstrip() for row in range(1, 24)]
    pane = Pane(args, work, "review-spoken", 80, 24, TRUE_COLOUR, flags=("--screen-reader",))
    lines, wait_for = pane.lines, pane.wait_for_lines
    try:
        wait_for("instructions", lambda got: any("Press the start button" in line for line in got))
        pane.send("Enter")
        # r until the review starts on the field, not at the title.
        start = "Robot, column %d, row %d." % (robot["x"] + 1, robot["y"] + 1)
        deadline = time.monotonic() + SETTLE_SECONDS
        while not any(line.startswith("Review:") and line.endswith(start) for line in lines()):
            if time.monotonic() > deadline:
                raise Failure("review, screen reader: never started at %r: %r" % (start, lines()))
            if not any(line.startswith("Review:") for line in lines()):
                pane.send("r")
            time.sleep(0.3)
        for key in cursor_path(state, thing):
            pane.send(key)
        wait_for("line for the thing",
                 lambda got: got and got[-1].startswith(first) and got[-1].endswith(last))
        pane.send("f")
        wait_for("numbered rows", lambda got: any(
            got[at:at + len(rows)] == rows for at in range(len(got))))
        pane.send("Escape")
        wait_for("end of the review", lambda got: "Review ended." in got)
        pane.send("q")
        if pane.wait_for_end() != 0:
            raise Failure("review, screen reader: q did not end the program with status 0")
    finally:
        pane.close()


def edge_walk(state):
    """The arrow and the number of steps that take the robot straight to the field's edge
    through empty cells, the shortest such way; None when every way is blocked."""
    robot = state["robot"]
    taken = {(t["x"], t["y"]) for t in [state["kitten"]] + state["items"]}
    ways = []
    for key, dx, dy in (("Left", -1, 0), ("Right", 1, 0), ("Up", 0, -1), ("Down", 0, 1)):
        x, y, steps = robot["x"], robot["y"], 0
        while 0 <= x + dx < 32 and 0 <= y + dy < 23 and (x + dx, y + dy) not in taken:
            x, y, steps = x + dx, y + dy, steps + 1
        if not (0 <= x + dx < 32 and 0 <= y + dy < 23):
            ways.append((steps, key))
    return min(ways) if ways else None


def changes_told_screen_reader(args, work, runner):
    """With --screen-reader the first line names Start's key and how to ask, Start's new field
    is told with the robot's cell, each step the edge stops is told as that edge, and w lists
    as --where-count and --where-untouched say, word for word as the runner's --where."""
    field = "wait 30 start wait 30"
    state = runner.state(field)
    robot = state["robot"]
    steps, key = edge_walk(state)
    edge = {"Left": "Left edge.", "Right": "Right edge.", "Up": "Top edge.",
            "Down": "Bottom edge."}[key]
    where_flags = ("--where-count", "2", "--where-untouched", "only")
    walked = field + " " + ("%s*%d" % (key.lower(), steps + 2) if steps + 2 > 1 else key.lower())
    answer = runner.run(walked, "--where", *where_flags).strip()
    pane = Pane(args, work, "told", 80, 24, TRUE_COLOUR, flags=("--screen-reader",) + where_flags)
    lines, wait_for = pane.lines, pane.wait_for_lines
    try:
        wait_for("instructions", lambda got: any("Press the start button" in line for line in got))
        if lines()[0] != "Start is Enter. ? lists the keys.":
            raise Failure("told: the first line is %r, not the greeting" % lines()[0])
        pane.send("Enter")
        new_field = "New field. Robot at column %d, row %d." % (robot["x"] + 1, robot["y"] + 1)
        wait_for("new field", lambda got: new_field in got)
        for _ in range(steps + 2):
            pane.send(key)
            time.sleep(0.15)
        # The second blocked step, the same key again soon, is told as a repeat.
        wait_for("a blocked step and its repeat", lambda got: got.count(edge) == 1 and
                 "Again." in got[got.index(edge):])
        pane.send("w")
        wait_for("the answer", lambda got: got and got[-1] == answer)
        pane.send("q")
        if pane.wait_for_end() != 0:
            raise Failure("told: q did not end the program with status 0")
    finally:
        pane.close()


def screen_reader_repeats(args, work, runner):
    """--screen-reader: the keys after the greeting, --help's list a clause a line, and on ?;
    beside an item (clock 11:11:11, Enter, Down), Left tapped eight times at a terminal's auto-repeat
    pace tells the item's text once and "Again." once, not eight lines; w then answers at
    once."""
    usage = subprocess.run([args.term, "--help"], check=True, capture_output=True,
                           text=True).stdout
    keys = " ".join(usage[usage.index("Keys: "):].split()).replace(";", "")
    pane = told_texts.ScreenReaderTerminal(args.term, BESIDE_A_FENCE, work)
    try:
        def wait_for(condition, what):
            deadline = time.monotonic() + SETTLE_SECONDS
            while not condition(pane.lines()):
                if time.monotonic() > deadline:
                    raise Failure("screen reader: %s never came; told %r" % (what, pane.lines()))
                time.sleep(0.02)

        def answer_other_than(answer):
            """w asked until it answers on the field with other than `answer`."""
            deadline = time.monotonic() + SETTLE_SECONDS
            while time.monotonic() < deadline:
                seen = len(pane.lines())
                pane.press("where")
                time.sleep(0.1)
                answers = [line for line in pane.lines()[seen:]
                           if line.startswith("Robot at column")]
                if answers and answers[-1] != answer:
                    return answers[-1]
            raise Failure("screen reader: w never answered but %r: %r" % (answer, pane.lines()))

        wait_for(lambda lines: any(line.startswith("In this game") for line in lines), "the title")
        help_lines = told_texts.ScreenReaderTerminal.key_help(pane.all_lines())
        keys = keys.replace(" (with --screen-reader)", "")  # the mode the lines are told in
        if " ".join(help_lines) != keys or len(help_lines) < 5:
            raise Failure("screen reader: the keys were told as %r, --help lists %r" % (
                help_lines, keys))
        seen = len(pane.lines())
        pane.press("help")
        wait_for(lambda lines: lines[seen:seen + len(help_lines)] == help_lines, "? telling keys")
        pane.press("start")
        on_field = answer_other_than(None)  # a key before the field is up goes to the title
        pane.press("down")
        answer_other_than(on_field)
        before = len(pane.lines())
        for _ in range(8):
            pane.press("left")
            time.sleep(0.04)  # a terminal's auto-repeat, 25 a second
        wait_for(lambda lines: "Again." in lines[before:], "the repeat told")
        time.sleep(0.5)  # for any more lines the taps would wrongly bring
        seen = len(pane.lines())
        asked = time.monotonic()
        pane.press("where")
        wait_for(lambda lines: len(lines) > seen, "w's answer")
        waited = time.monotonic() - asked
        told = pane.lines()[before:seen]
        if told != [FENCE, "Again."]:
            raise Failure("screen reader: eight taps of Left into the item told %r" % told)
        print("terminal_e2e.py: w answered %.2f s after the taps' repeat" % waited)
        pane.press("quit")
    finally:
        pane.close()


# Each its own CTest, terminal_tmux.<name>; each in a folder of its own, with a runner of its own.
SCENARIOS = {
    "no_terminal": lambda args, work, runner: no_terminal(args),
    "play_through": play_through,
    "recording": recording,
    "folder_gone": folder_gone,
    "killed_mid_write": killed_mid_write,
    "start_tapped_during_animation": start_tapped_during_animation,
    "diagonal_keys": diagonal_keys,
    "screen_reader_repeats": screen_reader_repeats,
    "field_review": field_review,
    "field_review_screen_reader": field_review_screen_reader,
    "changes_told_screen_reader": changes_told_screen_reader,
    "kitty_keyboard": lambda args, work, runner: kitty_keyboard(args, work),
    "stray_bytes": lambda args, work, runner: stray_bytes(args, work),
    "waits_while_small": lambda args, work, runner: waits_while_small(args, work),
    "colour_depths": colour_depths,
    "endings": endings,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--term", required=True)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--long", action="store_true",
                        help="only the long game's recording, and its cost")
    args = scenarios.parse(parser, list(SCENARIOS))
    if shutil.which("tmux") is None:
        print("terminal_e2e.py: tmux is missing (scripts/packages-test.txt)", file=sys.stderr)
        return 1

    def run_one(name):
        work = tempfile.mkdtemp(prefix="zq-term-")
        try:
            (long_game if args.long else SCENARIOS[name])(args, work, Runner(args.headless, work))
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return scenarios.run_each("terminal_e2e.py", ["long_game"] if args.long else args.scenarios,
                              run_one)


if __name__ == "__main__":
    sys.exit(main())
