#!/usr/bin/env python3
"""Whole games nobody timed by hand, played by the replay ROM in an emulator and by the runner.

soak-script plays chains of random games on the host model (walks, bumps, held keys,
diagonals, cancelling keys, Start during the found-kitten animation, game after game) and
writes them down as recordings; each gets a tail of steps and bumps in the next game, so its
last frame depends on every key. rom-recording writes a recording into the replay build's
ARM9 image, ndspack packs it, and DeSmuME or melonDS plays it with one emulator setting.
Through the emulator's GDB stub the test waits until the DS has counted the recording's frames
and more, holds the ARM9, and requires both screens to equal the runner's last frame at 5 bits
a channel; under a JIT, which neither stub can hold, the last frame must appear by a deadline.

Should the DS stop getting there, the stub tells which side stands: the DS's frame count, its
program counter (named by function) and VCOUNT, read twice, say whether the game is stuck in
a loop with the frames going on, or the frames themselves stopped. A picture that differs is
compared with the upper screen's bitmap in the DS's own video memory, to tell a frame the
emulator did not show from one the game drew differently.

    replay_test.py --setting NAME --tools DIR ... --out DIR   (see --help)
"""
import argparse
import concurrent.futures
import pathlib
import random
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import desmume_session as ds
import ds_session
from ds_session import clock_for, run
import melonds_session

# DeSmuME's GDB stub cannot hold the ARM9 while the JIT runs it: that setting is checked by
# its pictures alone. Its GTK frontend's own default is the interpreter.
SETTINGS = {
    "jit": ["--cpu-mode=1"],
    "interpreter": ["--cpu-mode=0"],
    "rigorous-timing": ["--rigorous-timing=1"],
    "lite": ["--console-type=lite"],
    "dsi": ["--console-type=dsi"],
}
# melonDS's settings: whether its JIT runs the DS (its stub does not run under the JIT).
MELONDS_SETTINGS = {"melonds-interpreter": False, "melonds-jit": True}
RECORDINGS = 5
SETTLE_FRAMES = 10  # past the recording's end, with no key down: the picture no longer moves
STANDING_SECONDS = 10
POLL_SECONDS = 0.5  # no new frame for this long: the DS stands
DEADLINE_SECONDS = 120
# The tails: keys in the game after the last one the soak played, chosen by seed.
TAIL_TOKENS = ["right", "left", "up", "down", "up+left", "down+right", "left+right", "wait 3",
               "hold down 9", "hold up+right 17", "a+b", "right*3", "down*2", "start"]

ARM9_ADDRESS, ARM7_ADDRESS = "0x02000000", "0x037F8000"


class Recording:
    """A generated recording: its keys, clock, frames, ROM and the runner's last frame."""

    def __init__(self, args, seed, work, games=None):
        self.name = f"recording-{seed}"
        self.clock = clock_for(seed)
        games = games or 2 + seed % 2
        soak = work / f"{self.name}.soak"
        run([args.soak_script, "--seed", seed, "--games", games, "--clock", self.clock,
             "--script", soak], "soak-script")
        pick = random.Random(seed)
        tail = " ".join(pick.choice(TAIL_TOKENS) for _ in range(12)) + " wait 30"
        self.path = args.out / f"{self.name}.keys"
        self.path.write_text(f"# {games} games from soak-script --seed {seed}, "
                             f"clock {self.clock}, then a tail in the next game\n"
                             + soak.read_text() + "\n# the tail\n" + tail + "\n")
        keys = ["--clock", self.clock, "--keys", f"@{self.path}"]
        image = work / f"{self.name}.arm9.bin"
        summary = run([args.rom_recording, args.ds_build / "arm9_replay.bin", image, *keys],
                      "rom-recording")
        self.frames = int(summary.split()[2])
        self.rom = work / f"{self.name}.nds"
        run([args.ndspack, "--arm9", image, "--arm9-address", ARM9_ADDRESS,
             "--arm7", args.ds_build / "arm7.bin", "--arm7-address", ARM7_ADDRESS,
             "--icon", args.icon, "--output", self.rom], "ndspack")
        host_png = work / f"{self.name}-host.png"
        run([args.headless, *keys, "--frames", SETTLE_FRAMES, "--png", host_png], "the runner")
        self.expected = ds.png_to_rgb(host_png)


def passed(args, recording, began):
    print(f"PASS {args.setting} {recording.name}: {recording.frames} frames, "
          f"{recording.frames / (time.monotonic() - began):.0f} frames/s")


def keep_pictures(args, recording, shot):
    stem = args.out / f"{recording.name}"
    ds.write_png(f"{stem}-emulator.png", shot)
    ds.write_png(f"{stem}-host.png", recording.expected)
    ds.write_png(f"{stem}-diff.png", ds.diff_image(shot, recording.expected))
    return stem


def not_found(args, recording, emulator):
    """The failure where no capture showed the screens anywhere."""
    display = emulator.keep_display(args.out / f"{recording.name}-display.png")
    ds.write_png(args.out / f"{recording.name}-host.png", recording.expected)
    return (f"the screens were not found in the capture of the display ({display}); expected "
            f"{args.out / recording.name}-host.png" if display else
            "no capture of the emulator's display")


def play_unheld(args, recording, emulator):
    """Without the stub: the last frame must appear in the window by the deadline."""
    began = time.monotonic()
    shot, matched = emulator.wait_for(recording.expected, DEADLINE_SECONDS)
    if matched:
        passed(args, recording, began)
        return None
    if shot is None:
        return not_found(args, recording, emulator)
    stem = keep_pictures(args, recording, shot)
    emulator.keep_display(f"{stem}-display.png")
    return (f"{ds.count_differences(shot, recording.expected)} pixels differ at 5 bits after "
            f"{DEADLINE_SECONDS} s; see {stem}-*.png")


def launch(args, recording, processes, work):
    """The emulator of the setting, playing the recording's ROM: with its stub, except under
    a JIT."""
    if args.setting in MELONDS_SETTINGS:
        jit = MELONDS_SETTINGS[args.setting]
        return melonds_session.Melonds(processes, args.melonds, recording.rom, work, jit=jit,
                                       gdb=not jit)
    return ds.Emulator(processes, recording.rom, work, SETTINGS[args.setting],
                       gdb=args.setting != "jit")


def play(args, recording, symbols):
    """Plays one recording; returns None when the last frame matches, else what went wrong."""
    processes = ds.Processes()
    with tempfile.TemporaryDirectory(prefix="zq-replay-") as temporary:
        work = pathlib.Path(temporary)
        try:
            emulator = launch(args, recording, processes, work)
            if emulator.gdb_port is None:
                return play_unheld(args, recording, emulator)
            stub = emulator.connect()
            stub.go()
            began = time.monotonic()
            last_frames, last_change = -1, began
            while True:
                time.sleep(POLL_SECONDS)
                if not emulator.alive():
                    return "the emulator exited"
                try:
                    stub.stop()
                except TimeoutError as error:
                    process = getattr(emulator, "desmume", None) or emulator.process
                    return f"{error}; {ds_session.process_state(process.pid)}"
                state = ds.where(stub, symbols)
                if state[0] >= recording.frames + SETTLE_FRAMES:
                    break
                now = time.monotonic()
                if state[0] != last_frames:
                    last_frames, last_change = state[0], now
                elif now - last_change > STANDING_SECONDS:
                    stub.go()
                    time.sleep(ds.LOOK_AGAIN_SECONDS)
                    stub.stop()
                    later = ds.where(stub, symbols)
                    kind = ("the DS runs but counts no vertical blank (VCOUNT moves): the game "
                            "waits with interrupts lost" if later[1:] != state[1:] else
                            "nothing moves, not even VCOUNT: the emulator has stopped the DS")
                    return (f"no new frame for {STANDING_SECONDS} s: {kind}; "
                            f"{ds.describe(state, symbols)}, then {ds.describe(later, symbols)}")
                if now - began > DEADLINE_SECONDS:
                    return f"not done after {DEADLINE_SECONDS} s: {ds.describe(state, symbols)}"
                stub.go()
            # The ARM9 is held past the end; the window shows its last frame once drawn.
            shot, matched = emulator.wait_for(recording.expected, 5)
            if matched:
                passed(args, recording, began)
                return None
            stub.go()
            reason = ds_session.why_not_shown(stub, symbols, recording.expected,
                                              emulator.display)
            if shot is None:
                return f"{not_found(args, recording, emulator)}; {reason}"
            stem = keep_pictures(args, recording, shot)
            emulator.keep_display(f"{stem}-display.png")
            return (f"{ds.count_differences(shot, recording.expected)} pixels differ at 5 bits; "
                    f"{reason}; see {stem}-*.png")
        finally:
            processes.end_all()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--setting", required=True, choices=[*SETTINGS, *MELONDS_SETTINGS])
    parser.add_argument("--melonds-tarball", type=pathlib.Path,
                        help="melonDS's source, built once a machine (see melonds_build.py)")
    parser.add_argument("--soak-script", required=True)
    parser.add_argument("--rom-recording", required=True)
    parser.add_argument("--ndspack", required=True)
    parser.add_argument("--ds-build", required=True, type=pathlib.Path,
                        help="the DS build: arm9_replay.bin, arm9_replay.elf, arm7.bin")
    parser.add_argument("--icon", required=True)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    parser.add_argument("--recordings", type=int, default=RECORDINGS)
    parser.add_argument("--jobs", type=int, default=1)
    args = parser.parse_args()
    on_melonds = args.setting in MELONDS_SETTINGS
    if on_melonds and args.melonds_tarball is None:
        parser.error(f"--setting {args.setting} needs --melonds-tarball")

    missing = (melonds_session.missing_tools() if on_melonds else ds.missing_tools()) + \
        [tool for tool in ["arm-none-eabi-nm"] if not shutil.which(tool)]
    if missing:
        ds.fail_setup(f"missing {', '.join(missing)} (see scripts/packages-test.txt)")
    args.out.mkdir(parents=True, exist_ok=True)
    for old in args.out.glob("recording-*"):
        old.unlink()
    symbols = ds.Symbols(args.ds_build / "arm9_replay.elf")
    args.melonds = melonds_session.build_from(args.melonds_tarball) if on_melonds else None

    with tempfile.TemporaryDirectory(prefix="zq-recordings-") as temporary:
        work = pathlib.Path(temporary)
        recordings = [Recording(args, seed, work) for seed in range(1, args.recordings + 1)]
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            outcomes = list(pool.map(lambda r: play(args, r, symbols), recordings))
    failed = 0
    for recording, outcome in zip(recordings, outcomes):
        if outcome is not None:
            failed += 1
            print(f"FAIL {args.setting} {recording.name} ({recording.path}): {outcome}")
    print(f"{len(recordings) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
