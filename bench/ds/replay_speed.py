#!/usr/bin/env python3
"""How fast the emulators play the replay ROM: frames a second under their JITs and interpreters.

Two generated recordings, one of 2 games and one of 14, each played to its last frame (the
picture equal to the runner's, as rom_replay checks); the difference in wall time over the
difference in frames leaves out the emulator's start-up. Figures only, never a verdict.

    replay_speed.py --soak-script P --rom-recording P --ndspack P --ds-build DIR --icon P
                    --headless P [--melonds-tarball P]
"""
import argparse
import pathlib
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "rom"))
import desmume_session as ds  # noqa: E402
import melonds_session  # noqa: E402
import replay_test  # noqa: E402


def seconds_to_last_frame(recording, start, work):
    processes = ds.Processes()
    try:
        work.mkdir(parents=True, exist_ok=True)
        emulator = start(processes, recording.rom, work)
        began = time.monotonic()
        _, matched = emulator.wait_for(recording.expected, 300)
        if not matched:
            ds.fail_setup(f"{recording.name} did not reach its last frame")
        return time.monotonic() - began
    finally:
        processes.end_all()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for flag in ("--soak-script", "--rom-recording", "--ndspack", "--icon", "--headless"):
        parser.add_argument(flag, required=True)
    parser.add_argument("--ds-build", required=True, type=pathlib.Path)
    parser.add_argument("--melonds-tarball", help="melonDS's source, built once a machine")
    args = parser.parse_args()
    emulators = [
        ("DeSmuME JIT", lambda p, rom, work: ds.Emulator(p, rom, work, ["--cpu-mode=1"])),
        ("DeSmuME interpreter", lambda p, rom, work: ds.Emulator(p, rom, work, ["--cpu-mode=0"])),
    ]
    if args.melonds_tarball:
        build = melonds_session.build_from(args.melonds_tarball)
        for name, jit in (("melonDS JIT", True), ("melonDS interpreter", False)):
            emulators.append((name, lambda p, rom, work, jit=jit: melonds_session.Melonds(
                p, build, rom, work, jit=jit, gdb=False)))
    with tempfile.TemporaryDirectory(prefix="zq-replay-speed-") as temporary:
        work = pathlib.Path(temporary)
        args.out = work
        short = replay_test.Recording(args, 21, work, games=2)
        long = replay_test.Recording(args, 22, work, games=14)
        print(f"replay ROM, unthrottled; {short.frames} and {long.frames} frames")
        for name, start in emulators:
            times = [seconds_to_last_frame(r, start, work / name.replace(" ", "-") / r.name)
                     for r in (short, long)]
            rate = (long.frames - short.frames) / (times[1] - times[0])
            print(f"  {name}: {times[0]:.1f} s and {times[1]:.1f} s to the last frame: "
                  f"{rate:.0f} frames/s ({rate / 59.8261:.1f} times the DS's pace)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
