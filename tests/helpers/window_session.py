"""The desktop window program on a virtual X display of its own, for its tests: started with
its home, settings and current folder in a work folder, keys pressed and held with xdotool, its
geometry and pictures read, its stdout read a line at a time, and Esc's ending checked."""

import os
import re
import select
import subprocess
import tempfile
import time

import virtual_display
from scenarios import Failure

SETTLE_SECONDS = 15  # generous: the test may share the machine with a whole test run


class WindowSession:
    def __init__(self, program):
        self.program = program
        self.processes = []
        self.display = None
        self.window = None
        self.game = None
        self.stdout_buffer = b""

    # --- processes ---------------------------------------------------------------------

    def stop_all(self):
        for process in reversed(self.processes):
            virtual_display.stop(process)

    def env(self):
        return dict(os.environ, DISPLAY=self.display, HOME=self.home,
                    XDG_CONFIG_HOME=self.config)

    def start_display(self, size):
        started = virtual_display.start_xvfb(size)
        if started is None:
            raise Failure("Xvfb did not start on any of %d display numbers"
                          % virtual_display.ATTEMPTS)
        server, self.display = started
        self.processes.append(server)

    def launch_window(self, *arguments):
        """The window with exactly these arguments, once it is shown and has the keyboard."""
        self.stdout_buffer = b""
        self.stderr_path = os.path.join(self.work, "stderr-%d.txt" % len(self.processes))
        with open(self.stderr_path, "wb") as errors:
            self.game = subprocess.Popen([self.program, *arguments],
                                         cwd=self.cwd, env=self.env(), stdout=subprocess.PIPE,
                                         stderr=errors)
        self.processes.append(self.game)
        try:
            found = self.xdotool("search", "--sync", "--onlyvisible", "--name",
                                 "^zovrantequimbles$", timeout=20).split()
        except Failure:
            self.check_alive()
            raise Failure("the window did not appear within 20 s; its stderr: %s"
                          % self.game_errors())
        self.window = found[0]
        self.xdotool("windowfocus", "--sync", self.window)

    def close_window(self):
        self.press("Escape")
        try:
            status = self.game.wait(timeout=5)
        except subprocess.TimeoutExpired:
            raise Failure("Esc did not end the window within 5 s")
        if status != 0:
            raise Failure("Esc ended the window with status %d: %s"
                          % (status, self.game_errors()))

    def xdotool(self, *arguments, timeout=10):
        try:
            result = subprocess.run(["xdotool", *arguments], env=self.env(), timeout=timeout,
                                    capture_output=True, text=True)
        except subprocess.TimeoutExpired:
            raise Failure("xdotool %s did not finish within %d s" % (" ".join(arguments), timeout))
        if result.returncode != 0:
            raise Failure("xdotool %s failed: %s" % (" ".join(arguments), result.stderr.strip()))
        return result.stdout

    def press(self, key):
        self.check_alive()
        self.xdotool("key", "--clearmodifiers", key)

    def hold(self, key, seconds):
        self.check_alive()
        self.xdotool("keydown", key)
        time.sleep(seconds)
        self.xdotool("keyup", key)

    def geometry(self):
        """(x, y, width, height) of the window."""
        text = self.xdotool("getwindowgeometry", self.window)
        position = re.search(r"Position: (-?\d+),(-?\d+)", text)
        size = re.search(r"Geometry: (\d+)x(\d+)", text)
        if not position or not size:
            raise Failure("cannot read the window's geometry: " + text.strip())
        return tuple(int(v) for v in position.groups() + size.groups())

    def wait_for_geometry(self, what, wanted):
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            found = self.geometry()
            if all(w is None or w == f for w, f in zip(wanted, found)):
                return found
            if time.monotonic() > deadline:
                raise Failure("%s: the window is at %s, expected %s" % (what, found, wanted))
            time.sleep(0.05)

    def check_alive(self):
        if self.game.poll() is not None:
            raise Failure("the window ended early with status %d: %s"
                          % (self.game.returncode, self.game_errors()))

    def game_errors(self):
        with open(self.stderr_path, errors="replace") as errors:
            return errors.read().strip() or "(nothing on stderr)"

    # --- pictures ----------------------------------------------------------------------

    def capture(self, target, width, height):
        result = subprocess.run(["import", "-silent", "-window", target, "-depth", "8",
                                 "rgb:-"], env=self.env(), capture_output=True, timeout=10)
        if result.returncode != 0 or len(result.stdout) != width * height * 3:
            raise Failure("could not capture %s (%d bytes, wanted %d): %s"
                          % (target, len(result.stdout), width * height * 3,
                             result.stderr.decode().strip()))
        return result.stdout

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

    def make_work(self, prefix):
        """A folder for the run, with the home, settings and current folder the window gets."""
        self.work = tempfile.mkdtemp(prefix=prefix)
        self.home = os.path.join(self.work, "home")
        self.config = os.path.join(self.work, "config")
        self.cwd = os.path.join(self.work, "cwd")
        for folder in (self.home, self.config, self.cwd):
            os.makedirs(folder)
