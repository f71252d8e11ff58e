"""A program in a tmux pane of its own, for the tests and benches of the terminal program: the
pane's characters and colours read back, keys sent, resized, and how the program ended (its
status, the terminal's modes before and after it, whether the alternate screen was left)."""

import os
import secrets
import shlex
import subprocess
import time

from scenarios import Failure

SETTLE_SECONDS = 20  # generous: the test may share the machine with a whole test run


def parse_pane(text, width):
    """A captured pane (with -e) as rows of (character, foreground, background); a colour is an
    (r, g, b) tuple, ('p', n) for a palette index, or None for the terminal's own."""
    rows = []
    for line in text.split("\n"):
        cells, fore, back, at = [], None, None, 0
        while at < len(line):
            if line[at] == "\x1b":
                end = line.index("m", at)
                fore, back = apply_sgr(line[at + 2:end], fore, back)
                at = end + 1
                continue
            cells.append((line[at], fore, back))
            at += 1
        cells += [(" ", fore, back)] * (width - len(cells))
        rows.append(cells)
    return rows


def apply_sgr(parameters, fore, back):
    values = [int(v) if v else 0 for v in parameters.split(";")]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            fore = back = None
        elif v in (38, 48) and values[i + 1] == 2:
            colour = tuple(values[i + 2:i + 5])
            fore, back = (colour, back) if v == 38 else (fore, colour)
            i += 4
        elif v in (38, 48) and values[i + 1] == 5:
            colour = ("p", values[i + 2])
            fore, back = (colour, back) if v == 38 else (fore, colour)
            i += 2
        elif 30 <= v <= 37 or 90 <= v <= 97:
            fore = ("p", v - 30 if v < 90 else v - 82)
        elif 40 <= v <= 47 or 100 <= v <= 107:
            back = ("p", v - 40 if v < 100 else v - 92)
        elif v == 39:
            fore = None
        elif v == 49:
            back = None
        i += 1
    return fore, back


class Pane:
    """The program in a detached tmux session of its own, started from a shell that records
    the terminal's modes before and after it and its exit status."""

    def __init__(self, command, work, name, width, height, env, kept, job_control=False):
        """command: the program and its arguments; work: the folder under which the pane's
        own is made; env: more of the program's environment; kept: the folder a pane looked
        at is left in when a wait fails."""
        self.name, self.kept = name, kept
        self.dir = os.path.join(work, name)
        os.makedirs(self.dir)
        self.socket = "zq-term-%d-%s" % (os.getpid(), secrets.token_hex(4))
        settings = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in env.items())
        command = " ".join(shlex.quote(a) for a in command)
        script = os.path.join(self.dir, "run.sh")
        with open(script, "w") as out:
            out.write("cd %s\nstty -g > before\n" % shlex.quote(self.dir))
            out.write("sh -c 'echo $$ > pid; exec env -u NO_COLOR -u COLORTERM %s %s' "
                      "2> stderr\n" % (settings, command))
            out.write("echo $? > status\nstty -g > after\n")
            if not job_control:
                out.write("exec sleep 600\n")
        if job_control:
            # An interactive shell, as a player's: Ctrl-Z stops the program, fg continues it.
            self.tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-s", "game",
                      "env PS1='$ ' bash --norc --noprofile -i")
            self.tmux("send-keys", "-t", "game", ". " + shlex.quote(script), "Enter")
        else:
            self.tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-s", "game",
                      "sh " + shlex.quote(script))
        self.width = width
        self.pid = int(self.wait_for_file("pid"))

    def tmux(self, *arguments):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *arguments],
                                capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise Failure("tmux %s failed: %s" % (arguments[0], result.stderr.strip()))
        return result.stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)

    def wait_for_file(self, name):
        path = os.path.join(self.dir, name)
        deadline = time.monotonic() + SETTLE_SECONDS
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path) as text:
                    value = text.read().strip()
                if value:
                    return value
            time.sleep(0.02)
        raise Failure("%s: the pane's %s never appeared; stderr: %s"
                      % (self.name, name, self.stderr()))

    def stderr(self):
        try:
            with open(os.path.join(self.dir, "stderr"), errors="replace") as errors:
                return errors.read().strip() or "(nothing)"
        except FileNotFoundError:
            return "(none)"

    def send(self, *keys):
        self.tmux("send-keys", "-t", "game", *keys)

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "game", "-x", str(width), "-y", str(height))
        self.width = width

    def alternate_on(self):
        return self.tmux("display-message", "-p", "-t", "game", "#{alternate_on}").strip() == "1"

    def cells(self):
        return parse_pane(self.tmux("capture-pane", "-p", "-e", "-N", "-t", "game"), self.width)

    def lines(self):
        """Every line the pane has shown, its history first, a wrapped line joined whole."""
        return [line.rstrip() for line in self.tmux(
            "capture-pane", "-p", "-J", "-S", "-", "-t", "game").rstrip("\n").split("\n")]

    def wait_for_lines(self, what, found):
        """Polls the pane's lines until found(lines) is true."""
        deadline = time.monotonic() + SETTLE_SECONDS
        while not found(self.lines()):
            if time.monotonic() > deadline:
                raise Failure("%s: no %s in %r" % (self.name, what, self.lines()))
            time.sleep(0.03)

    def wait_until(self, what, check):
        """Polls the pane until check(cells) returns None; else it returns what differs."""
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            cells = self.cells()
            problem = check(cells)
            if problem is None:
                return cells
            if time.monotonic() > deadline:
                kept = os.path.join(self.kept, "%s-%s.txt" % (self.name, what.replace(" ", "-")))
                os.makedirs(self.kept, exist_ok=True)
                with open(kept, "w") as out:
                    out.write("\n".join("".join(c[0] for c in line) for line in cells) + "\n")
                raise Failure("%s: %s: %s (the pane is in %s; stderr: %s)"
                              % (self.name, what, problem, kept, self.stderr()))
            time.sleep(0.03)

    def wait_for_end(self):
        status = int(self.wait_for_file("status"))
        before = self.wait_for_file("before")
        after = self.wait_for_file("after")
        if before != after:
            raise Failure("%s: the terminal's modes changed: %s before, %s after"
                          % (self.name, before, after))
        if self.alternate_on():
            raise Failure("%s: the alternate screen was not left" % self.name)
        return status
