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
ending_sixel, ending_kitty: on a pseudo-terminal whose device attributes name sixel (cells of
8x16 pixels), or which answers kitty's graphics query, the ending's picture is written as an
image over the lower screen's cells; decoded here, each pixel is the runner's PNG's under its
centre (sixel's colours in percent, to within 3 of 255; kitty's RGB exactly), the sixel image
one row short of the last, which would scroll the screen.
xterm_vt340: in Debian's xterm as a VT340 on Xvfb, the ending's sixel image as xterm shows it
(a screenshot) is the runner's picture, 99 % of its lines' pixels within 8 of 255.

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


def run_on_pty(args, flags, answer, pixels=(640, 384), seconds=3.0):
    """The program at 80x24 on a pseudo-terminal that answers its queries with `answer`; what
    it wrote before q ended it."""
    import fcntl
    import pty
    import select
    import struct
    import termios

    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, *pixels))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", COLORTERM="truecolor")
        os.execve(args.term, [args.term, *flags], env)
    output = b""
    answered = False
    deadline = time.monotonic() + seconds
    try:
        while time.monotonic() < deadline:
            if select.select([fd], [], [], 0.05)[0]:
                try:
                    output += os.read(fd, 1 << 20)
                except OSError:
                    break
            if not answered and b"\x1b[c" in output:
                os.write(fd, answer)
                answered = True
        os.write(fd, b"q")
        while True:
            if select.select([fd], [], [], tmux.SETTLE_SECONDS)[0]:
                try:
                    chunk = os.read(fd, 1 << 20)
                except OSError:
                    chunk = b""
                if chunk:
                    output += chunk
                    continue
            break
        os.waitpid(pid, 0)
    finally:
        os.close(fd)
    if not answered:
        raise Failure("the program never asked for the device attributes")
    return output


def decode_sixel(data):
    """(width, height, rows of (r, g, b)) of a sixel image's data (after 'q', before ST)."""
    import re
    raster = re.match(rb'"1;1;(\d+);(\d+)', data)
    width, height = int(raster.group(1)), int(raster.group(2))
    pixels = [[None] * width for _ in range(height)]
    palette, colour, x, band, at = {}, 0, 0, 0, raster.end()
    while at < len(data):
        byte = data[at:at + 1]
        if byte == b"#":
            found = re.match(rb"#(\d+)(?:;2;(\d+);(\d+);(\d+))?", data[at:])
            colour = int(found.group(1))
            if found.group(2):
                palette[colour] = tuple(round(int(v) * 255 / 100) for v in found.group(2, 3, 4))
            at += found.end()
            continue
        count = 1
        if byte == b"!":
            found = re.match(rb"!(\d+)", data[at:])
            count = int(found.group(1))
            at += found.end()
            byte = data[at:at + 1]
        if byte == b"$":
            x = 0
        elif byte == b"-":
            x, band = 0, band + 6
        elif 63 <= byte[0] <= 126:
            bits = byte[0] - 63
            for _ in range(count):
                for row in range(6):
                    if bits >> row & 1 and band + row < height and x < width:
                        pixels[band + row][x] = palette[colour]
                x += 1
        at += 1
    return width, height, pixels


def lower_image_at(output, introducer):
    """The last image written at the lower screen's top left at 80x24 (row 1, column 41)."""
    import re
    found = None
    for match in re.finditer(rb"\x1b\[1;41H" + re.escape(introducer) + rb"(.*?)\x1b\\",
                             output, re.S):
        found = match
    if found is None:
        raise Failure("no image was written over the lower screen")
    return found


def ending_sixel(args, work, runner):
    path, script = ending_keys(args, work)
    expected = runner.lower_pixels(script)
    output = run_on_pty(args, ["--replay", path, "--fast"], b"\x1b[?62;4;22c")
    width, height, pixels = decode_sixel(lower_image_at(output, b"\x1bP0;1;0q").group(1))
    # 8x16 pixels a cell; 23 rows, the last row of the terminal left in blocks; the picture's
    # columns (its last is black).
    if width % 8 or width < 30 * 8 or height != 23 * 16:
        raise Failure("the sixel image is %dx%d, not 30 to 32 cells by 23" % (width, height))
    for y in range(height):
        for x in range(width):
            at = (((2 * y + 1) * 184 // (2 * height)) * 256 + x) * 3
            want, got = tuple(expected[at:at + 3]), pixels[y][x]
            if got is None or max(abs(a - b) for a, b in zip(got, want)) > 3:
                raise Failure("the sixel image's pixel %d,%d is %s, the runner's %s"
                              % (x, y, got, want))


def ending_kitty(args, work, runner):
    import base64
    import re
    path, script = ending_keys(args, work)
    expected = runner.lower_pixels(script)
    output = run_on_pty(args, ["--replay", path, "--fast"], b"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c")
    first = lower_image_at(output, b"\x1b_G")
    keys = dict(item.split("=") for item in first.group(1).split(b";")[0].decode().split(","))
    columns = int(keys.get("c", 0))
    # The lower screen's image is image 2, sent again under that id when it changes.
    if (keys.get("a"), keys.get("f"), keys.get("i"), keys.get("s"), keys.get("v"),
            keys.get("r")) != ("T", "24", "2", str(columns * 8), "192", "24") or columns < 30:
        raise Failure("the kitty image is sent as %s" % keys)
    data = first.group(1).split(b";", 1)[1]
    more = keys.get("m") == "1"
    for piece in re.finditer(rb"\x1b_Gm=([01]);(.*?)\x1b\\", output[first.end():], re.S):
        if not more:
            break
        data += piece.group(2)
        more = piece.group(1) == b"1"
    region = b"".join(bytes(expected[y * 768:y * 768 + columns * 24]) for y in range(192))
    if base64.b64decode(data) != region:
        raise Failure("the kitty image's pixels are not the runner's")


def xterm_vt340(args, work, runner):
    import subprocess
    sys.path.insert(0, os.path.join(HERE, "..", "..", "helpers"))
    import png_image
    import virtual_display
    path, script = ending_keys(args, work)
    expected = runner.lower_pixels(script)
    started = virtual_display.start_xvfb("800x600x24")
    if started is None:
        raise Failure("no Xvfb could be started")
    server, display = started
    env = dict(os.environ, DISPLAY=display, LANG="C.UTF-8")
    # Xvfb's own font, 6x13 pixels a cell, whatever fonts are installed.
    xterm = subprocess.Popen(["xterm", "-ti", "vt340", "-fn", "fixed", "-geometry", "80x24+0+0",
                              "-e", args.term, "--replay", path, "--fast"], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shot = os.path.join(work, "xterm.png")
    try:
        deadline = time.monotonic() + tmux.SETTLE_SECONDS
        while True:
            time.sleep(0.5)
            subprocess.run(["import", "-window", "root", shot], env=env, timeout=30,
                           capture_output=True)
            problem = xterm_shows(shot, expected, png_image)
            if problem is None:
                break
            if time.monotonic() > deadline:
                os.makedirs(args.out, exist_ok=True)
                shutil.copy(shot, os.path.join(args.out, "xterm-vt340.png"))
                raise Failure(problem + " (the screenshot is in %s)" % args.out)
    finally:
        xterm.terminate()
        xterm.wait(timeout=30)
        virtual_display.stop(server)


def xterm_shows(shot, expected, png_image):
    """None if the screenshot shows the lower screen's image where xterm's cells of 6x13
    pixels put it, inside its border of 2; else what differs."""
    try:
        width, height, rgb = png_image.read(shot)
    except (OSError, ValueError) as error:
        return "cannot read the screenshot: %s" % error
    image_width, image_height = 32 * 6, 23 * 13
    best = None
    for left in range(0, 8):
        for top in range(0, 8):
            close = total = 0
            for y in range(image_height):
                for x in range(image_width):
                    source = (((2 * y + 1) * 184 // (2 * image_height)) * 256 +
                              (2 * x + 1) * 256 // (2 * image_width)) * 3
                    want = expected[source:source + 3]
                    if not any(want):
                        continue  # the picture's lines, not the black around them
                    at = ((top + y) * width + left + 40 * 6 + x) * 3
                    close += max(abs(a - b) for a, b in zip(rgb[at:at + 3], want)) <= 8
                    total += 1
            best = max(best or 0, close)
    if total < 1000 or best < 0.99 * total:
        return "at best %d of the %d pixels of the picture's lines in xterm are the runner's" % (
            best, total)
    return None


# Each its own CTest, terminal_drawing.<name>.
SCENARIOS = {"replay_beside": replay_beside, "wide_text": wide_text, "where_am_i": where_am_i,
             "ending_quadrants": ending_in("quadrants", 0.80),
             "ending_sextants": ending_in("sextants", 0.82),
             "ending_sixel": ending_sixel, "ending_kitty": ending_kitty, "xterm_vt340": xterm_vt340}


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
