#!/usr/bin/env python3
"""Plays the DS ROM in an emulator and checks it against the host model, pixel for pixel.

Boots the ROM under Xvfb with the clock held at 12:34:56 in DeSmuME (its interpreter) or
melonDS (its interpreter, or its JIT), injects keys with xdotool, finds both screens in
captures of the X display and compares them at 5 bits a channel with what the headless
runner draws for the same clock and the same keys: the title screen, the first field, a bump
into an item, and the ending after finding kitten. Where the emulator's GDB stub runs, each
key is held until the game has read it down, then let go until it has read it up; under
melonDS's JIT, which has no stub, each lasts a tenth of a second. Each check polls until its
picture appears or its deadline passes; then the DS is read through the stub (program
counter, VCOUNT, the upper screen in video memory) to say whether the DS did not draw the
picture, the emulator did not show it, or the screens could not be found in the capture. The
emulator's pictures are written to --out; on a mismatch the host's, a diff image and the
whole display as well.

    emulator_test.py --rom FILE --headless FILE --out DIR
                     [--emulator desmume | melonds --melonds-tarball FILE [--jit]]
"""
import argparse
import json
import pathlib
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import desmume_session as ds
import ds_session
import melonds_session
from field_walk import walk_to_bump

DEADLINE_SECONDS = 30  # for each picture to appear


# ---- the host model's pictures and the walk --------------------------------------------

def headless(runner, keys, frames, png=None, state=False):
    arguments = [runner, "--clock", ds.CLOCK, "--keys", keys, "--frames", str(frames)]
    if png:
        arguments += ["--png", str(png)]
    if state:
        arguments += ["--state"]
    result = subprocess.run(arguments, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        ds.fail_setup(f"the headless runner failed: {result.stderr.strip()}")
    return json.loads(result.stdout) if state else None


def plan(runner):
    """The walk into the nearest item, then the walk from there into kitten."""
    state = headless(runner, "start", 4, state=True)
    robot = (state["robot"]["x"], state["robot"]["y"])
    kitten = (state["kitten"]["x"], state["kitten"]["y"])
    items = [(item["x"], item["y"]) for item in state["items"]]
    blocked = set(items) | {kitten}
    bumps = [(walk_to_bump(robot, item, blocked), item) for item in items]
    bumps = [(bump, item) for bump, item in bumps if bump is not None]
    if not bumps:
        ds.fail_setup("no item can be reached on the field of this clock")
    (to_item, beside_item), item = min(bumps, key=lambda b: len(b[0][0]))
    to_kitten = walk_to_bump(beside_item, kitten, blocked)
    if to_kitten is None:
        ds.fail_setup("kitten cannot be reached on the field of this clock")
    return to_item, item, to_kitten[0]


# ---- the test --------------------------------------------------------------------------

class Results:
    def __init__(self, out):
        self.out = out
        self.passed = 0
        self.failed = 0

    def check(self, name, emulator, expected, diagnose):
        actual, matched = emulator.wait_for(expected, DEADLINE_SECONDS)
        if actual is not None:
            ds.write_png(self.out / f"{name}-emulator.png", actual)
        if matched:
            self.passed += 1
            print(f"PASS {name}")
            return True
        self.failed += 1
        ended = "" if emulator.alive() else " (the emulator has exited)"
        reason = f"; {diagnose(expected)}" if emulator.alive() and diagnose else ""
        display = emulator.keep_display(self.out / f"{name}-display.png")
        host = self.out / f"{name}-host.png"
        ds.write_png(host, expected)
        if actual is None:
            seen = (f"the screens were not found in the capture of the display ({display})"
                    if display else "no capture of the emulator's display")
            print(f"FAIL {name}: {seen}{ended}{reason}; expected {host}")
            return False
        paths = [self.out / f"{name}-{kind}.png" for kind in ("emulator", "host", "diff")]
        ds.write_png(paths[2], ds.diff_image(actual, expected))
        print(f"FAIL {name}: {ds.count_differences(actual, expected)} pixels differ at 5 bits"
              f"{ended}{reason}; see {paths[0]} {paths[1]} {paths[2]} {display}")
        return False

    def not_reached(self, names):
        for name in names:
            self.failed += 1
            print(f"FAIL {name}: not reached")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rom", required=True, type=pathlib.Path)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--elf", type=pathlib.Path,
                        help="the ROM's ARM9 program (default: arm9.elf beside the ROM)")
    parser.add_argument("--out", required=True, type=pathlib.Path)
    parser.add_argument("--emulator", choices=("desmume", "melonds"), default="desmume")
    parser.add_argument("--melonds-tarball", type=pathlib.Path,
                        help="melonDS's source, built once a machine (see melonds_build.py)")
    parser.add_argument("--jit", action="store_true", help="melonDS's JIT (it has no stub)")
    args = parser.parse_args()
    if args.emulator == "melonds" and args.melonds_tarball is None:
        parser.error("--emulator melonds needs --melonds-tarball")
    if args.jit and args.emulator != "melonds":
        parser.error("--jit is melonDS's (DeSmuME's stub cannot hold its JIT)")
    args.rom = args.rom.resolve()  # the emulator runs in a directory of its own
    args.elf = args.elf or args.rom.parent / "arm9.elf"

    missing = ds.missing_tools() if args.emulator == "desmume" else melonds_session.missing_tools()
    if missing:
        ds.fail_setup(f"missing {', '.join(missing)} (see scripts/packages-test.txt)")
    if not args.rom.is_file() or not args.elf.is_file():
        ds.fail_setup(f"no ROM at {args.rom} or no ARM9 program at {args.elf}")
    symbols = ds.Symbols(args.elf)
    melonds = melonds_session.build_from(args.melonds_tarball) if args.emulator == "melonds" \
        else None
    args.out.mkdir(parents=True, exist_ok=True)
    for old in args.out.glob("*.png"):
        old.unlink()

    to_item, item, to_kitten = plan(args.headless)
    print(f"walk: {len(to_item) - 1} steps and a bump into the item at {item[0]},{item[1]}, "
          f"then {len(to_kitten) - 1} steps and a bump into kitten")
    # Each scene: the keys pressed in the emulator since the one before, and the host's run
    # to the same moment (all keys so far, then frames enough for the picture to settle).
    scenes = [
        ("title", [], 10),
        ("first-field", ["start"], 10),
        ("item-description", to_item, 10),
        ("ending", to_kitten, 400),
    ]

    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, lambda *_: sys.exit(3))
    results = Results(args.out)
    processes = ds.Processes()
    with tempfile.TemporaryDirectory(prefix="zq-emulator-") as temporary:
        work = pathlib.Path(temporary)
        expected = {}
        keys = []
        for name, presses, frames in scenes:
            keys += presses
            headless(args.headless, " ".join(keys) or "wait 1", frames, png=work / f"{name}.png")
            expected[name] = ds.png_to_rgb(work / f"{name}.png")
        try:
            # Through the GDB stub a picture that does not come is put down to the emulator or
            # the DS (the stub changes nothing else: the interpreter runs the ARM9 either way).
            stub = diagnose = None
            if melonds is None:
                emulator = ds.Emulator(processes, args.rom, work, gdb=True)
            else:
                emulator = melonds_session.Melonds(processes, melonds, args.rom, work,
                                                   jit=args.jit, gdb=not args.jit)
            stub = None if args.jit else emulator.connect()
            if stub is not None:
                stub.go()
                diagnose = lambda expected: ds_session.why_not_shown(  # noqa: E731
                    stub, symbols, expected, emulator.display)
            if not emulator.focus(DEADLINE_SECONDS):
                ds.fail_setup("the emulator's window did not appear")
            for position, (name, presses, _) in enumerate(scenes):
                for token in presses:
                    emulator.press(token, stub, symbols)
                if not results.check(name, emulator, expected[name], diagnose):
                    results.not_reached(name for name, _, _ in scenes[position + 1:])
                    break
                if name == "title":
                    print(f"title screen {time.monotonic() - emulator.launched:.1f} s after launch")
        finally:
            processes.end_all()

    print(f"{results.passed} passed, {results.failed} failed")
    return 0 if results.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
