#!/usr/bin/env python3
"""The host model's speed beside DeSmuME's, on one pinned core.

Each round runs, one after another on the same core (taskset):
  (a) game_bench reading every frame: the model and the game as the window and the page run
      them, every picture scanned out;
  (b) game_bench reading only the last frame, as the runner does for --png and --text;
  DeSmuME running the bench ROM unthrottled (--disable-limiter, all its threads pinned to the
  core), in play from a press of Start: its frames are counted through its ARM9 GDB stub as
  the bench hook's count of passes (two frames each), read before and after a timed stretch
  in which the ARM9 runs free.
game_bench plays whole games with its autopilot; the ROM plays one game with no key down
after Start, the same loop of passes. Rounds are interleaved, so a busy machine weighs on
every figure alike; each figure is given as min / median / max over the rounds, the ratios
as their medians' ratios. With --callgrind, the instructions per frame of (a) and (b) (and of
a --before build of game_bench) as callgrind counts them: the count for 2N frames less that
for N, over N, so start-up and the bench's own draw timing drop out.

    model_figures.py --bench build/release/bench/game_bench \
        --rom build/release/ds/zovrantequimbles-bench.nds --elf build/release/ds/arm9_bench.elf
"""
import argparse
import os
import pathlib
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "rom"))
import desmume_session as ds  # noqa: E402

FRAMES_PER_PASS = 2  # a pass of play: the flip's wait for line 193, then the blank's wait


def fail(message):
    print(f"model_figures.py: {message}", file=sys.stderr)
    sys.exit(2)


def bench_fps(bench, core, frames, mode):
    done = subprocess.run(["taskset", "-c", str(core), str(bench), str(frames), mode],
                          capture_output=True, text=True, check=True)
    found = re.search(r"frames per second, [a-z ]+: (\d+)", done.stdout)
    if not found:
        fail(f"game_bench said: {done.stdout.strip()}")
    return float(found.group(1))


def symbol_address(elf, name):
    listing = subprocess.run(["arm-none-eabi-nm", str(elf)], capture_output=True, text=True,
                             check=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[2] == name:
            return int(fields[0], 16)
    fail(f"{elf} has no symbol {name}")


def desmume_fps(rom, elf, core, seconds):
    """Frames a second DeSmuME emulates, and the pass lengths in bus ticks it measured."""
    timing = symbol_address(elf, "drawTiming")
    port = ds.free_port()
    processes = ds.Processes()
    with tempfile.TemporaryDirectory(prefix="zq-model-figures-") as temporary:
        try:
            emulator = ds.Emulator(processes, rom.resolve(), pathlib.Path(temporary),
                                   [f"--arm9gdb={port}"])
            stub = ds.GdbStub(port)
            subprocess.run(["taskset", "-a", "-p", "-c", str(core), str(emulator.desmume.pid)],
                           capture_output=True, check=True)
            stub.go()
            if not emulator.focus(20):
                fail("the emulator's window did not appear")
            time.sleep(1)
            emulator.press("start")
            time.sleep(1)  # into play: passes are counted from here
            stub.stop()
            before = stub.word(timing)  # drawTiming.calls, the first field
            began = time.monotonic()
            stub.go()
            time.sleep(seconds)
            stub.stop()
            elapsed = time.monotonic() - began
            after = stub.word(timing)
            # passes, lastPass, minPass, maxPass follow calls, lastDraw, minDraw, maxDraw and
            # the 64-bit totalDraw.
            shortest, longest = stub.word(timing + 32), stub.word(timing + 36)
        finally:
            processes.end_all()
    if after <= before:
        fail("the ROM drew no pass in DeSmuME while it was timed")
    return FRAMES_PER_PASS * (after - before) / elapsed, (shortest, longest)


def callgrind_per_frame(bench, frames, mode):
    counts = []
    for n in (frames, 2 * frames):
        with tempfile.TemporaryDirectory(prefix="zq-callgrind-") as temporary:
            out = os.path.join(temporary, "callgrind.out")
            arguments = [str(bench), str(n)] + ([mode] if mode else [])
            done = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                                   *arguments], capture_output=True, text=True, check=True)
            found = re.search(r"refs:\s+([\d,]+)", done.stderr)
            counts.append(int(found.group(1).replace(",", "")))
    return (counts[1] - counts[0]) / frames


def spread(values):
    return (f"min {min(values):,.0f} / median {statistics.median(values):,.0f} / "
            f"max {max(values):,.0f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", required=True, type=pathlib.Path, help="game_bench")
    parser.add_argument("--rom", required=True, type=pathlib.Path, help="the bench ROM")
    parser.add_argument("--elf", required=True, type=pathlib.Path, help="its ARM9 ELF")
    parser.add_argument("--core", type=int, default=1, help="the core everything runs on")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--frames", type=int, default=300000, help="frames of each bench run")
    parser.add_argument("--desmume-seconds", type=float, default=10)
    parser.add_argument("--callgrind", type=int, metavar="N", default=0,
                        help="also count instructions per frame over N frames")
    parser.add_argument("--before", type=pathlib.Path,
                        help="a game_bench of an earlier build, for --callgrind")
    args = parser.parse_args()
    missing = ds.missing_tools() + [tool for tool in ("taskset", "arm-none-eabi-nm")
                                    if shutil.which(tool) is None]
    if args.callgrind and shutil.which("valgrind") is None:
        missing.append("valgrind")
    if missing:
        fail("needs " + ", ".join(missing))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))

    every, last, desmume, passes = [], [], [], []
    for round_number in range(1, args.rounds + 1):
        every.append(bench_fps(args.bench, args.core, args.frames, "every"))
        last.append(bench_fps(args.bench, args.core, args.frames, "last"))
        fps, lengths = desmume_fps(args.rom, args.elf, args.core, args.desmume_seconds)
        desmume.append(fps)
        passes.append(lengths)
        print(f"round {round_number}: (a) {every[-1]:,.0f}  (b) {last[-1]:,.0f}  "
              f"DeSmuME {fps:,.1f} frames/s", flush=True)

    print(f"\nemulated frames per second on core {args.core}, {args.rounds} interleaved rounds:")
    print(f"  (a) model, every frame read: {spread(every)}")
    print(f"  (b) model, last frame read:  {spread(last)}")
    print(f"  DeSmuME, the bench ROM:      {spread(desmume)}")
    shortest = min(p[0] for p in passes)
    longest = max(p[1] for p in passes)
    print(f"  (the ROM's passes lasted {shortest} to {longest} bus ticks; two frames are "
          f"{2 * 263 * 2130})")
    median_ds = statistics.median(desmume)
    print(f"  ratios of medians: (a)/DeSmuME {statistics.median(every) / median_ds:,.0f}x, "
          f"(b)/DeSmuME {statistics.median(last) / median_ds:,.0f}x, "
          f"(b)/(a) {statistics.median(last) / statistics.median(every):.1f}x")
    if args.callgrind:
        print(f"\ninstructions per frame (callgrind, {args.callgrind} frames):")
        print(f"  (a) every frame read: {callgrind_per_frame(args.bench, args.callgrind, 'every'):,.0f}")
        print(f"  (b) last frame read:  {callgrind_per_frame(args.bench, args.callgrind, 'last'):,.0f}")
        if args.before:
            print(f"  before (every frame scanned out): "
                  f"{callgrind_per_frame(args.before, args.callgrind, None):,.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
