#!/usr/bin/env python3
"""How fast DeSmuME plays the replay ROM: frames a second under its JIT and its interpreter.

Two generated recordings, one of 2 games and one of 14, each played to its last frame (the
picture equal to the runner's, as rom_replay checks); the difference in wall time over the
difference in frames leaves out the emulator's start-up. Figures only, never a verdict.

    replay_speed.py --soak-script P --rom-recording P --ndspack P --ds-build DIR --icon P
                    --headless P
"""
import argparse
import pathlib
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "rom"))
import desmume_session as ds  # noqa: E402
import replay_test  # noqa: E402


def seconds_to_last_frame(recording, arguments, work):
    processes = ds.Processes()
    try:
        emulator = ds.Emulator(processes, recording.rom, work, arguments)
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
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="zq-replay-speed-") as temporary:
        work = pathlib.Path(temporary)
        args.out = work
        short = replay_test.Recording(args, 21, work, games=2)
        long = replay_test.Recording(args, 22, work, games=14)
        print(f"replay ROM in DeSmuME, unthrottled; {short.frames} and {long.frames} frames")
        for name, arguments in (("JIT", ["--cpu-mode=1"]), ("interpreter", ["--cpu-mode=0"])):
            times = [seconds_to_last_frame(r, arguments, work / name / r.name)
                     for r in (short, long)]
            rate = (long.frames - short.frames) / (times[1] - times[0])
            print(f"  {name}: {times[0]:.1f} s and {times[1]:.1f} s to the last frame: "
                  f"{rate:.0f} frames/s ({rate / 59.8261:.1f} times the DS's pace)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
