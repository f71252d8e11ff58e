#!/usr/bin/env python3
"""Plays the DS ROM in DeSmuME and checks it against the host model, pixel for pixel.

Boots the ROM under Xvfb with the clock held at 12:34:56, injects keys with xdotool,
captures both screens from the X display and compares them at 5 bits a channel with
what the headless runner draws for the same clock and the same keys: the title
screen, the first field, a bump into an item, and the ending after finding kitten.
Each check polls until its picture appears or its deadline passes. On a mismatch the
emulator's picture, the host's and a diff image are written to --out.

    emulator_test.py --rom FILE --headless FILE --out DIR
"""
import argparse
import collections
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CLOCK = "12:34:56"
# Frozen, so the clock reads the same however long the emulator takes to start. The emulator's
# frame limiter would wait for ever on a frozen clock: it runs unthrottled, which changes no
# picture compared here, only how soon it comes.
FAKE_TIME = "2030-01-02 " + CLOCK
LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
DESMUME = "/usr/games/desmume"

WIDTH, HEIGHT = 256, 384  # both screens, upper above lower
ROOT_WIDTH, ROOT_HEIGHT = 640, 560
SCREENS_TOP = 85  # with no window manager the upper screen starts on this row of the display
FIELD_WIDTH, FIELD_HEIGHT = 32, 23

KEYS = {"start": "Return", "up": "Up", "down": "Down", "left": "Left", "right": "Right"}
MOVES = {"up": (0, -1), "down": (0, 1), "left": (-1, 0), "right": (1, 0)}
PRESS_SECONDS = 0.1  # the game samples keys once a pass of two frames: held and released this
RELEASE_SECONDS = 0.1  # long, every press is a new one


def fail_setup(message):
    print(f"emulator_test: {message}", file=sys.stderr)
    sys.exit(2)


class Processes:
    """Everything this test started, ended by PID however the test ends."""

    def __init__(self):
        self.started = []

    def start(self, arguments, **options):
        process = subprocess.Popen(arguments, **options)
        self.started.append(process)
        return process

    def end_all(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.kill()  # the emulator's GTK ignores SIGTERM
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        self.started.clear()


# ---- pictures -------------------------------------------------------------------------

def five_bit(rgb):
    return bytes(v >> 3 for v in rgb)


def png_to_rgb(path):
    return subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"],
                          capture_output=True, check=True).stdout


def write_png(path, rgb, width=WIDTH, height=HEIGHT):
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", str(path)],
                   input=bytes(rgb), check=True)


def capture_screens(display):
    """Both DS screens from the X display, as 8-bit RGB rows."""
    shot = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "rgb:-"],
                          capture_output=True, timeout=20)
    if shot.returncode != 0 or len(shot.stdout) != ROOT_WIDTH * ROOT_HEIGHT * 3:
        return None
    rows = []
    for y in range(SCREENS_TOP, SCREENS_TOP + HEIGHT):
        start = y * ROOT_WIDTH * 3
        rows.append(shot.stdout[start:start + WIDTH * 3])
    return b"".join(rows)


def diff_image(actual, expected):
    """Differing pixels in red, the rest of the expected picture dimmed."""
    out = bytearray()
    for i in range(0, len(expected), 3):
        if five_bit(actual[i:i + 3]) != five_bit(expected[i:i + 3]):
            out += b"\xff\x00\x00"
        else:
            out += bytes(v // 4 for v in expected[i:i + 3])
    return out


def count_differences(actual, expected):
    a, e = five_bit(actual), five_bit(expected)
    return sum(1 for i in range(0, len(e), 3) if a[i:i + 3] != e[i:i + 3])


# ---- the host model's pictures and the walk --------------------------------------------

def headless(runner, keys, frames, png=None, state=False):
    arguments = [runner, "--clock", CLOCK, "--keys", keys, "--frames", str(frames)]
    if png:
        arguments += ["--png", str(png)]
    if state:
        arguments += ["--state"]
    result = subprocess.run(arguments, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        fail_setup(f"the headless runner failed: {result.stderr.strip()}")
    return json.loads(result.stdout) if state else None


def shortest_walk(start, goal, blocked):
    """Direction names from start to goal over free cells, or None."""
    previous = {start: None}
    queue = collections.deque([start])
    while queue:
        cell = queue.popleft()
        if cell == goal:
            walk = []
            while previous[cell] is not None:
                cell, step = previous[cell]
                walk.append(step)
            return walk[::-1]
        for name, (dx, dy) in MOVES.items():
            x, y = cell[0] + dx, cell[1] + dy
            if 0 <= x < FIELD_WIDTH and 0 <= y < FIELD_HEIGHT and (x, y) not in blocked \
                    and (x, y) not in previous:
                previous[(x, y)] = (cell, name)
                queue.append((x, y))
    return None


def walk_to_bump(start, target, blocked):
    """The shortest walk to a cell beside target, then the step into it; the end cell too."""
    best = None
    for name, (dx, dy) in MOVES.items():
        beside = (target[0] - dx, target[1] - dy)
        if not (0 <= beside[0] < FIELD_WIDTH and 0 <= beside[1] < FIELD_HEIGHT):
            continue
        if beside in blocked:
            continue
        walk = shortest_walk(start, beside, blocked)
        if walk is not None and (best is None or len(walk) + 1 < len(best[0])):
            best = (walk + [name], beside)
    return best


def plan(runner):
    """The key tokens of the walk: first to an item and into it, then into kitten."""
    state = headless(runner, "start", 4, state=True)
    robot = (state["robot"]["x"], state["robot"]["y"])
    kitten = (state["kitten"]["x"], state["kitten"]["y"])
    items = [(item["x"], item["y"]) for item in state["items"]]
    blocked = set(items) | {kitten}
    bumps = [(walk_to_bump(robot, item, blocked), item) for item in items]
    bumps = [(b, item) for b, item in bumps if b is not None]
    if not bumps:
        fail_setup("no item can be reached on the field of this clock")
    (to_item, beside_item), item = min(bumps, key=lambda b: len(b[0][0]))
    to_kitten = walk_to_bump(beside_item, kitten, blocked)
    if to_kitten is None:
        fail_setup("kitten cannot be reached on the field of this clock")
    return to_item, item, to_kitten[0]


# ---- the emulator ----------------------------------------------------------------------

class Emulator:
    def __init__(self, processes, rom, work):
        self.processes = processes
        read_end, write_end = os.pipe()
        self.xvfb = processes.start(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{ROOT_WIDTH}x{ROOT_HEIGHT}x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            fail_setup("Xvfb did not start")
        self.display = ":" + number

        config = work / "config"
        (config / "desmume").mkdir(parents=True)
        (config / "desmume" / "desmume.ini").write_text(
            "[View]\nSwapScreens=false\n[Audio]\nEnabled=false\n")
        environment = dict(os.environ, DISPLAY=self.display, XDG_CONFIG_HOME=str(config),
                           HOME=str(work), TZ="UTC", LD_PRELOAD=LIBFAKETIME,
                           FAKETIME=FAKE_TIME, FAKETIME_DONT_FAKE_MONOTONIC="1")
        self.launched = time.monotonic()
        self.desmume = processes.start([DESMUME, "--disable-sound", "--disable-limiter", str(rom)],
                                       env=environment,
                                       stdout=open(work / "desmume.log", "w"),
                                       stderr=subprocess.STDOUT, cwd=work)
        self.window = None

    def alive(self):
        return self.desmume.poll() is None

    def focus(self, deadline):
        while time.monotonic() < deadline and self.alive():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "desmume"],
                                   capture_output=True, text=True,
                                   env=dict(os.environ, DISPLAY=self.display))
            windows = found.stdout.split()
            if windows:
                self.window = windows[0]
                self.xdotool("windowfocus", "--sync", self.window)
                return True
            time.sleep(0.1)
        return False

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], check=True, timeout=10,
                       env=dict(os.environ, DISPLAY=self.display))

    def press(self, token):
        key = KEYS[token]
        self.xdotool("keydown", key)
        time.sleep(PRESS_SECONDS)
        self.xdotool("keyup", key)
        time.sleep(RELEASE_SECONDS)

    def wait_for(self, expected, seconds):
        """The first capture equal to expected, or the last one at the deadline."""
        deadline = time.monotonic() + seconds
        last = None
        while True:
            if not self.alive():
                return last, False
            shot = capture_screens(self.display)
            if shot is not None:
                last = shot
                if count_differences(shot, expected) == 0:
                    return shot, True
            if time.monotonic() >= deadline:
                return last, False
            time.sleep(0.05)


# ---- the test --------------------------------------------------------------------------

class Results:
    def __init__(self, out):
        self.out = out
        self.passed = 0
        self.failed = 0

    def check(self, name, emulator, expected, seconds):
        actual, matched = emulator.wait_for(expected, seconds)
        if matched:
            self.passed += 1
            write_png(self.out / f"{name}-emulator.png", actual)  # for a person to look at
            print(f"PASS {name}")
            return True
        self.failed += 1
        if actual is None:
            print(f"FAIL {name}: no picture from the emulator"
                  + ("" if emulator.alive() else " (it has exited)"))
            return False
        paths = [self.out / f"{name}-{kind}.png" for kind in ("emulator", "host", "diff")]
        write_png(paths[0], actual)
        write_png(paths[1], expected)
        write_png(paths[2], diff_image(actual, expected))
        print(f"FAIL {name}: {count_differences(actual, expected)} pixels differ at 5 bits"
              + ("" if emulator.alive() else f" (the emulator exited, status {emulator.desmume.returncode})")
              + f"; see {paths[0]} {paths[1]} {paths[2]}")
        return False

    def not_reached(self, names):
        for name in names:
            self.failed += 1
            print(f"FAIL {name}: not reached")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rom", required=True, type=pathlib.Path)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    args = parser.parse_args()
    args.rom = args.rom.resolve()  # the emulator runs in a directory of its own

    for tool in ("Xvfb", "xdotool", "import", "convert", DESMUME):
        if shutil.which(tool) is None:
            fail_setup(f"{tool} is not installed (see scripts/packages-test.txt)")
    if not pathlib.Path(LIBFAKETIME).exists():
        fail_setup(f"{LIBFAKETIME} is missing: install faketime")
    if not args.rom.is_file():
        fail_setup(f"no ROM at {args.rom}")
    args.out.mkdir(parents=True, exist_ok=True)
    for old in args.out.glob("*.png"):
        old.unlink()

    to_item, item, to_kitten = plan(args.headless)
    tokens_item = ["start"] + to_item
    tokens_kitten = tokens_item + to_kitten
    print(f"walk: {len(to_item) - 1} steps and a bump into the item at {item[0]},{item[1]}, "
          f"then {len(to_kitten) - 1} steps and a bump into kitten")

    expected = {}
    scenes = {
        "title": ("", 10),
        "first-field": ("start", 10),
        "item-description": (" ".join(tokens_item), 10),
        "ending": (" ".join(tokens_kitten), 400),
    }
    with tempfile.TemporaryDirectory(prefix="zq-emulator-") as temporary:
        work = pathlib.Path(temporary)
        for name, (keys, frames) in scenes.items():
            headless(args.headless, keys or "wait 1", frames, png=work / f"{name}.png")
            expected[name] = png_to_rgb(work / f"{name}.png")

        processes = Processes()
        for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(signum, lambda *_: sys.exit(3))
        results = Results(args.out)
        try:
            emulator = Emulator(processes, args.rom, work)
            if not emulator.focus(time.monotonic() + 30):
                fail_setup("the emulator's window did not appear")
            order = list(scenes)
            steps = {
                "title": [],
                "first-field": ["start"],
                "item-description": to_item,
                "ending": to_kitten,
            }
            for position, name in enumerate(order):
                for token in steps[name]:
                    emulator.press(token)
                if not results.check(name, emulator, expected[name], 30):
                    results.not_reached(order[position + 1:])
                    break
                if name == "title":
                    seconds = time.monotonic() - emulator.launched
                    print(f"title screen {seconds:.1f} s after launch")
        finally:
            processes.end_all()

    print(f"{results.passed} passed, {results.failed} failed")
    return 0 if results.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
