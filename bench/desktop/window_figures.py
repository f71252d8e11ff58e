#!/usr/bin/env python3
"""Figures for the desktop window on a virtual X display: CPU use on the title screen and
during play (a percentage of one core, from the process's user and system time), and the time
from starting the process to its first frame on screen. Prints figures; asserts nothing.

usage: window_figures.py --window PATH [--scale N] [--seconds S] [--launches N]
or:    cmake --build <dir> --target bench_desktop"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "helpers"))
import virtual_display  # noqa: E402

CLOCK = "12:34:56"
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")
# Play: a step every half second, to and fro, so the field is redrawn and the panel changes.
STEP_KEYS = ("Left", "Right")
STEP_INTERVAL = 0.5


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS_PER_SECOND  # utime + stime


class Display:
    def __init__(self):
        started = virtual_display.start_xvfb("1280x1024x24")
        if started is None:
            sys.exit("window_figures: Xvfb did not start")
        self.server, name = started
        self.env = dict(os.environ, DISPLAY=name)

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, timeout=20, check=True,
                       stdout=subprocess.DEVNULL)

    def close(self):
        virtual_display.stop(self.server)


class Window:
    def __init__(self, display, path, scale, folder):
        # Its own settings and pictures folders: the user's are neither read nor written.
        env = dict(display.env, ZQ_REPORT_FIRST_FRAME="1", XDG_CONFIG_HOME=folder, HOME=folder)
        self.started = time.monotonic()
        self.process = subprocess.Popen([path, "--clock", CLOCK, "--scale", str(scale)],
                                        env=env, cwd=folder, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        line = self.process.stderr.readline()
        self.first_frame_ms = (time.monotonic() - self.started) * 1000
        if "first frame presented" not in line:
            self.close()
            sys.exit("window_figures: the window printed no first-frame line: " + line.strip())
        # "... first frame presented 41.2 ms after start (renderer software)"
        self.inner_ms = float(line.split("presented", 1)[1].split()[0])
        self.renderer = line.rsplit("renderer", 1)[1].strip(" )\n")

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


def cpu_percent(pid, seconds, during=None):
    before, start = cpu_seconds(pid), time.monotonic()
    while time.monotonic() - start < seconds:
        if during:
            during()
        time.sleep(STEP_INTERVAL)
    return 100 * (cpu_seconds(pid) - before) / (time.monotonic() - start)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--window", required=True)
    parser.add_argument("--scale", type=int, default=2)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--launches", type=int, default=5)
    args = parser.parse_args()
    args.window = os.path.abspath(args.window)  # it runs in a folder of its own
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            sys.exit("window_figures: %s is not installed (scripts/packages-test.txt)" % tool)

    folder = tempfile.mkdtemp(prefix="zq-window-bench-")
    display = Display()
    try:
        outer, inner = [], []
        for _ in range(args.launches):
            window = Window(display, args.window, args.scale, folder)
            outer.append(window.first_frame_ms)
            inner.append(window.inner_ms)
            window.close()

        window = Window(display, args.window, args.scale, folder)
        pid = window.process.pid
        display.xdotool("search", "--sync", "--onlyvisible", "--name", "^zovrantequimbles$")
        time.sleep(1)  # past start-up
        server_before = cpu_seconds(display.server.pid)
        title = cpu_percent(pid, args.seconds)
        display.xdotool("key", "Return")
        time.sleep(1)
        steps = iter(range(1 << 30))
        play = cpu_percent(pid, args.seconds,
                           lambda: display.xdotool("key", STEP_KEYS[next(steps) % 2]))
        server = 100 * (cpu_seconds(display.server.pid) - server_before) / (2 * args.seconds + 1)
        window.close()
    finally:
        display.close()
        shutil.rmtree(folder, ignore_errors=True)

    print("desktop window under Xvfb, --scale %d, renderer %s" % (args.scale, window.renderer))
    print("  CPU on the title screen, %g s:  %5.2f %% of one core" % (args.seconds, title))
    print("  CPU during play, %g s:          %5.2f %% of one core (a step every %g s)"
          % (args.seconds, play, STEP_INTERVAL))
    print("  X server meanwhile:              %5.2f %% of one core" % server)
    print("  process start to first frame:    median %.1f ms, min %.1f, max %.1f (%d launches)"
          % (statistics.median(outer), min(outer), max(outer), len(outer)))
    print("    of which after main() began:   median %.1f ms" % statistics.median(inner))
    return 0


if __name__ == "__main__":
    sys.exit(main())
