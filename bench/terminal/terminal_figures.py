#!/usr/bin/env python3
"""Figures for the terminal program in an 80x24 tmux pane, in 24-bit colour: CPU use (a
percentage of one core, from the process's user and system time) and bytes written to the
terminal per second (the process's write count), over a stretch on the title screen, on the
field with no key down, walking (a tap every 50 ms, as a key's auto-repeat sends them, to
and fro), and on the field under a storm of SIGWINCH (as fast as this script sends them); and the time from the process's start to its first whole picture written, as it
reports it, and to the whole title screen in the pane. Prints figures; asserts nothing.

usage: terminal_figures.py --term PATH --headless PATH [--seconds S] [--launches N]
or:    cmake --build <dir> --target bench_terminal"""

import argparse
import os
import signal
import statistics
import sys
import tempfile
import time
import types

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "frontends", "terminal"))
import terminal_e2e as e2e  # noqa: E402  (its tmux pane)

TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
TAP_INTERVAL = 0.05


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND  # utime + stime


def written(pid):
    with open("/proc/%d/io" % pid) as io:
        return int(next(line for line in io if line.startswith("wchar:")).split()[1])


def measure(pid, seconds, during=None):
    cpu, out, start = cpu_seconds(pid), written(pid), time.monotonic()
    while time.monotonic() - start < seconds:
        if during:
            during()
        else:
            time.sleep(0.1)
    elapsed = time.monotonic() - start
    return (100 * (cpu_seconds(pid) - cpu) / elapsed, (written(pid) - out) / elapsed)


def first_picture(pane):
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        for line in pane.stderr().splitlines():
            if "first picture written" in line:
                return float(line.split("written ")[1].split(" ms")[0])
        time.sleep(0.05)
    return None


def runner_title(args):
    runner = e2e.Runner(args.headless, None)
    return runner.text("wait 30")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--term", required=True)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--launches", type=int, default=5)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="zq-term-bench-")
    pane_args = types.SimpleNamespace(term=os.path.abspath(args.term), out=work)
    env = dict(e2e.TRUE_COLOUR, ZQ_REPORT_FIRST_FRAME="1")

    pane = e2e.Pane(pane_args, work, "figures", 80, 24, env)
    try:
        time.sleep(1)
        title = measure(pane.pid, args.seconds)
        pane.send("Enter")
        time.sleep(1)
        field = measure(pane.pid, args.seconds)
        taps = iter(range(10**9))

        def tap():
            pane.send("Left" if next(taps) // 4 % 2 else "Right")
            time.sleep(TAP_INTERVAL)
        walking = measure(pane.pid, args.seconds, tap)
        sent = [0]

        def storm():
            for _ in range(1000):
                os.kill(pane.pid, signal.SIGWINCH)
            sent[0] += 1000
        stormed = measure(pane.pid, args.seconds, storm)
    finally:
        pane.close()
    print("over %g s in an 80x24 tmux pane, 24-bit colour:" % args.seconds)
    storm_name = "SIGWINCH storm, %d k/s" % (sent[0] / args.seconds / 1000)
    for name, (cpu, rate) in (("title screen", title), ("field, no key", field),
                              ("walking, a tap every 50 ms", walking), (storm_name, stormed)):
        print("  %-28s CPU %5.2f %% of a core, %8.1f bytes/s written" % (name, cpu, rate))

    # The title is whole once its last line is there; looked for every 2 ms.
    upper, lower = runner_title(args)
    title = e2e.screens_show(e2e.SIDE_BY_SIDE_80x24, upper, lower)
    firsts, seen = [], []
    for launch in range(args.launches):
        started = time.monotonic()
        pane = e2e.Pane(pane_args, work, "start-%d" % launch, 80, 24, env)
        try:
            while title(pane.cells()) is not None:
                time.sleep(0.002)
            seen.append(1000 * (time.monotonic() - started))
            pane.send("q")
            pane.wait_for_end()
            firsts.append(first_picture(pane))
        finally:
            pane.close()
    for what, values in (("the first whole picture written (the program's own clock)", firsts),
                         ("the whole title screen in the pane (tmux included)", seen)):
        values = [v for v in values if v is not None]
        if values:
            print("start to %s: median %.1f ms (%s)"
                  % (what, statistics.median(values), ", ".join("%.1f" % v for v in values)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
