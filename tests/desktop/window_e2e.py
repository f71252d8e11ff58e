#!/usr/bin/env python3
"""The desktop window end to end, on a virtual X display: it opens, Start and a step reach the
game, what it shows equals the headless runner's pictures pixel for pixel, F12 writes the same
PNG, and Esc ends it with status 0.

usage: window_e2e.py --window PATH --headless PATH --out DIR
On a failure the pictures compared are left in DIR for a person to look at."""

import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import virtual_display  # noqa: E402

CLOCK = "12:34:56"
WIDTH, SCREEN_HEIGHT, GAP = 256, 192, 8
WINDOW_HEIGHT = 2 * SCREEN_HEIGHT + GAP
SETTLE_SECONDS = 15  # generous: the test may share the machine with a whole test run

# Key scripts that reach the moments the window is driven to. The picture is still at each,
# so how many frames after the key the window is looked at does not matter.
TITLE_SCRIPT = "wait 30"
FIELD_SCRIPT = "wait 30 start wait 30"
STEP_SCRIPT = "wait 30 start wait 30 left wait 30"


class Failure(Exception):
    pass


class Run:
    def __init__(self, args):
        self.args = args
        self.processes = []
        self.display = None
        self.window = None
        self.game = None
        self.stdout_buffer = b""

    # --- processes ---------------------------------------------------------------------

    def start(self, command, **kwargs):
        process = subprocess.Popen(command, **kwargs)
        self.processes.append(process)
        return process

    def stop_all(self):
        for process in reversed(self.processes):
            virtual_display.stop(process)

    def x_env(self):
        return dict(os.environ, DISPLAY=self.display)

    def start_display(self):
        started = virtual_display.start_xvfb()
        if started is None:
            raise Failure("Xvfb did not start on any of %d display numbers"
                          % virtual_display.ATTEMPTS)
        server, self.display = started
        self.processes.append(server)

    def xdotool(self, *arguments, timeout=10):
        try:
            result = subprocess.run(["xdotool", *arguments], env=self.x_env(), timeout=timeout,
                                    capture_output=True, text=True)
        except subprocess.TimeoutExpired:
            raise Failure("xdotool %s did not finish within %d s" % (" ".join(arguments), timeout))
        if result.returncode != 0:
            raise Failure("xdotool %s failed: %s" % (" ".join(arguments), result.stderr.strip()))
        return result.stdout

    def press(self, key):
        self.check_alive()
        self.xdotool("key", "--clearmodifiers", key)

    def check_alive(self):
        if self.game.poll() is not None:
            raise Failure("the window ended early with status %d: %s"
                          % (self.game.returncode, self.game_errors()))

    def game_errors(self):
        with open(self.stderr_path, errors="replace") as errors:
            return errors.read().strip() or "(nothing on stderr)"

    # --- pictures ----------------------------------------------------------------------

    def capture(self):
        result = subprocess.run(["import", "-silent", "-window", self.window, "-depth", "8",
                                 "rgb:-"], env=self.x_env(), capture_output=True, timeout=10)
        expected = WIDTH * WINDOW_HEIGHT * 3
        if result.returncode != 0 or len(result.stdout) != expected:
            raise Failure("could not capture the window (%d bytes, wanted %d): %s"
                          % (len(result.stdout), expected, result.stderr.decode().strip()))
        return result.stdout

    def headless_screens(self, script):
        png = os.path.join(self.work, "expected.png")
        result = subprocess.run([self.args.headless, "--clock", CLOCK, "--keys", script,
                                 "--png", png], capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise Failure("the headless runner failed: " + result.stderr.strip())
        return png_rgb(png)

    def wait_for(self, what, expected_screens):
        """Polls the window until it shows the expected screens, with the gap black."""
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            self.check_alive()
            shot = self.capture()
            screens, gap = split_window(shot)
            if screens == expected_screens and gap == bytes(len(gap)):
                return screens
            if time.monotonic() > deadline:
                self.keep(what, shot, expected_screens)
                reason = ("the gap between the screens is not black" if screens == expected_screens
                          else "%d of %d pixels differ" % (differing_pixels(screens, expected_screens),
                                                           WIDTH * 2 * SCREEN_HEIGHT))
                raise Failure("%s: the window never showed the headless runner's picture "
                              "within %d s: %s (pictures in %s)"
                              % (what, SETTLE_SECONDS, reason, self.args.out))
            time.sleep(0.05)

    def keep(self, what, shot, expected_screens):
        os.makedirs(self.args.out, exist_ok=True)
        stem = os.path.join(self.args.out, what.replace(" ", "-"))
        write_png(stem + "-window.png", shot, WIDTH, WINDOW_HEIGHT)
        write_png(stem + "-expected.png", expected_screens, WIDTH, 2 * SCREEN_HEIGHT)

    def read_stdout_line(self, timeout):
        deadline = time.monotonic() + timeout
        descriptor = self.game.stdout.fileno()
        while b"\n" not in self.stdout_buffer:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([descriptor], [], [], max(0, left))
            if not ready:
                return None
            chunk = os.read(descriptor, 4096)
            if not chunk:
                return None
            self.stdout_buffer += chunk
        line, self.stdout_buffer = self.stdout_buffer.split(b"\n", 1)
        return line.decode()

    # --- the test ----------------------------------------------------------------------

    def run(self):
        self.work = tempfile.mkdtemp(prefix="zq-window-e2e-")
        self.stderr_path = os.path.join(self.work, "stderr.txt")
        try:
            self.start_display()
            with open(self.stderr_path, "wb") as errors:
                self.game = self.start([self.args.window, "--clock", CLOCK, "--scale", "1"],
                                       cwd=self.work, env=self.x_env(), stdout=subprocess.PIPE,
                                       stderr=errors)
            try:
                found = self.xdotool("search", "--sync", "--onlyvisible", "--name",
                                     "^zovrantequimbles$", timeout=20).split()
            except Failure:
                self.check_alive()
                raise Failure("the window did not appear within 20 s; its stderr: %s"
                              % self.game_errors())
            self.window = found[0]
            geometry = self.xdotool("getwindowgeometry", self.window)
            if "%dx%d" % (WIDTH, WINDOW_HEIGHT) not in geometry:
                raise Failure("--scale 1 should make a %dx%d window: %s"
                              % (WIDTH, WINDOW_HEIGHT, geometry.strip()))
            self.xdotool("windowfocus", "--sync", self.window)

            title = self.wait_for("title", self.headless_screens(TITLE_SCRIPT))
            # A key tap from xdotool is down for far less than a frame: the window must
            # still let the game see it.
            self.press("Return")
            field = self.wait_for("first field", self.headless_screens(FIELD_SCRIPT))
            if field == title:
                raise Failure("Start did not change the picture")
            self.press("Left")
            step = self.wait_for("after a step left", self.headless_screens(STEP_SCRIPT))
            if field_region(step) == field_region(field):
                raise Failure("the robot did not move")

            self.press("F12")
            line = self.read_stdout_line(10)
            if not line:
                raise Failure("F12 printed no screenshot path")
            if not os.path.isfile(line):
                raise Failure("F12 printed '%s', which is not a file" % line)
            if os.path.dirname(os.path.realpath(line)) != os.path.realpath(self.work):
                raise Failure("the screenshot '%s' is not in the current folder" % line)
            if png_rgb(line) != step:
                raise Failure("the F12 screenshot differs from the headless runner's --png")

            self.press("Escape")
            try:
                status = self.game.wait(timeout=5)
            except subprocess.TimeoutExpired:
                raise Failure("Esc did not end the window within 5 s")
            if status != 0:
                raise Failure("Esc ended the window with status %d: %s"
                              % (status, self.game_errors()))
        finally:
            self.stop_all()
            shutil.rmtree(self.work, ignore_errors=True)


def png_rgb(path):
    result = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                            timeout=30)
    if result.returncode != 0:
        raise Failure("cannot read %s: %s" % (path, result.stderr.decode().strip()))
    return result.stdout


def write_png(path, rgb, width, height):
    subprocess.run(["convert", "-size", "%dx%d" % (width, height), "-depth", "8", "rgb:-", path],
                   input=rgb, timeout=30)


def split_window(shot):
    """Both screens, upper above lower as the headless runner writes them, and the gap."""
    row = WIDTH * 3
    upper = shot[:SCREEN_HEIGHT * row]
    gap = shot[SCREEN_HEIGHT * row:(SCREEN_HEIGHT + GAP) * row]
    lower = shot[(SCREEN_HEIGHT + GAP) * row:]
    return upper + lower, gap


def field_region(screens):
    # The field is on the upper screen, under its title line.
    row = WIDTH * 3
    return screens[8 * row:SCREEN_HEIGHT * row]


def differing_pixels(a, b):
    return sum(1 for i in range(0, min(len(a), len(b)), 3) if a[i:i + 3] != b[i:i + 3])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--window", required=True)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    args.window, args.headless = os.path.abspath(args.window), os.path.abspath(args.headless)
    shutil.rmtree(args.out, ignore_errors=True)  # pictures of an earlier failure
    for tool in ("Xvfb", "xdotool", "import", "convert"):
        if shutil.which(tool) is None:
            print("window_e2e: FAIL: %s is not installed (scripts/packages-test.txt)" % tool,
                  file=sys.stderr)
            return 1
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # CTest's timeout: still clean up
    try:
        Run(args).run()
    except (Failure, OSError, subprocess.SubprocessError) as failure:
        print("window_e2e: FAIL: %s" % failure, file=sys.stderr)
        return 1
    print("window_e2e: the window matched the headless runner at the title, the first field "
          "and after a step; F12 and Esc worked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
