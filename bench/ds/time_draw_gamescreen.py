#!/usr/bin/env python3
"""How long draw_gamescreen takes on the emulated DS, and how long a pass lasts.

Boots the bench ROM (the game with a timer hook around draw_gamescreen, see
draw_timing.cpp) in DeSmuME with its ARM9 GDB stub, starts a game, lets it run
for a while with a few steps and a bump, then stops the ARM9 through gdb-multiarch
and prints the hook's figures. Figures only, never a verdict; DeSmuME's cache and
memory timing is approximate, so real hardware may differ.

    time_draw_gamescreen.py --rom zovrantequimbles-bench.nds --elf arm9_bench.elf
"""
import argparse
import pathlib
import re
import signal
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "rom"))
import desmume_session as ds  # noqa: E402

BUS_HZ = 33_513_982  # the timers' clock at prescaler 1
TICKS_PER_FRAME = 263 * 2130  # 263 lines of 2130 ticks: 59.8261 frames a second
RUN_SECONDS = 4


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def milliseconds(ticks):
    return ticks * 1000 / BUS_HZ


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rom", required=True, type=pathlib.Path)
    parser.add_argument("--elf", required=True, type=pathlib.Path)
    args = parser.parse_args()
    if ds.missing_tools() or shutil.which("gdb-multiarch") is None:
        ds.fail_setup("needs " + ", ".join(ds.missing_tools() + ["gdb-multiarch"]))

    port = free_port()
    processes = ds.Processes()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))
    with tempfile.TemporaryDirectory(prefix="zq-bench-") as temporary:
        work = pathlib.Path(temporary)
        try:
            emulator = ds.Emulator(processes, args.rom.resolve(), work, [f"--arm9gdb={port}"])
            # The stub holds the ARM9 at its first instruction until a debugger says go.
            gdb_log = work / "gdb.log"
            gdb = None
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline:
                gdb = processes.start(
                    ["gdb-multiarch", "-q", "-nx", str(args.elf)], stdin=subprocess.PIPE,
                    stdout=open(gdb_log, "w"), stderr=subprocess.STDOUT, text=True)
                gdb.stdin.write(f"set pagination off\nset confirm off\n"
                                f"target remote 127.0.0.1:{port}\ncontinue\n")
                gdb.stdin.flush()
                time.sleep(1)
                if "Continuing." in gdb_log.read_text():
                    break
                gdb.kill()
                gdb = None
            if gdb is None:
                ds.fail_setup("could not attach gdb to the emulator's ARM9 stub")
            if not emulator.focus(20):
                ds.fail_setup("the emulator's window did not appear")
            time.sleep(1)
            for token in ["start", "left", "left", "up", "right", "down"]:
                emulator.press(token)
            time.sleep(RUN_SECONDS)
            gdb.send_signal(signal.SIGINT)  # gdb passes it on: the ARM9 stops
            time.sleep(1)
            gdb.stdin.write("print drawTiming\nquit\n")
            gdb.stdin.flush()
            gdb.wait(timeout=20)
            output = gdb_log.read_text()
        finally:
            processes.end_all()

    found = dict(re.findall(r"(\w+) = (\d+)", output.split("$1 = ", 1)[-1]))
    if "calls" not in found or int(found["calls"]) == 0:
        ds.fail_setup("no figures from the hook; gdb said:\n" + output[-1500:])
    t = {name: int(value) for name, value in found.items()}
    frame_ms = milliseconds(TICKS_PER_FRAME)
    mean = t["totalDraw"] / t["calls"]
    print("draw_gamescreen on the emulated DS (DeSmuME, ARM9 timers 0 and 1 cascaded, "
          f"{BUS_HZ / 1e6:.6f} MHz)")
    print(f"  {t['calls']} calls: mean {milliseconds(mean):.3f} ms, "
          f"min {milliseconds(t['minDraw']):.3f} ms, max {milliseconds(t['maxDraw']):.3f} ms "
          f"= {100 * mean / TICKS_PER_FRAME:.1f}% of a {frame_ms:.3f} ms frame")
    print(f"  {t['passes']} passes: mean {t['totalPass'] / t['passes']:.1f} ticks, "
          f"min {t['minPass']}, max {t['maxPass']}; "
          f"two frames are {2 * TICKS_PER_FRAME} ticks = {2 * frame_ms:.3f} ms")
    print("  DeSmuME's cache and memory timing is approximate: real hardware may differ.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
