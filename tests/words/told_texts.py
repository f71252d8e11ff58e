#!/usr/bin/env python3
"""What the programs tell, end to end: for a few generated games, the runner's --messages must
name each text at the frame it appears (the runner's --text of that frame shows it), and every
other program given must tell the same texts in the same order.

The games are told_games.py's (the title, a bump, the same bump again, another, kitten, the next
game's first bump). The terminal plays them with --screen-reader under tmux, waiting for each
move through its answers to w: the same texts in the same order, f writing the runner's field
rows numbered, w at the end answering as the runner's --where, and not one escape sequence
written. The window (speech_e2e.py) and the page (page_test.js) play them too."""
import argparse
import os
import secrets
import shlex
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import told_games  # noqa: E402


def runner_messages(runner, clock, script):
    out = subprocess.run([runner, "--clock", clock, "--keys", script, "--messages"],
                         check=True, capture_output=True, text=True).stdout
    told = []
    for line in out.splitlines():
        frame, text = line.split("\t", 1)
        told.append((int(frame), text))
    return told


def recording_steps(runner, clock, script):
    """The script as the runner recorded it: (keys, frames) runs, keys '' for a wait."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "game.keys")
        subprocess.run([runner, "--clock", clock, "--keys", script, "--record", path],
                       check=True, capture_output=True)
        steps = []
        for line in open(path):
            words = line.split()
            if words and words[0] == "hold":
                steps.append((words[1], int(words[2])))
            elif words and words[0] == "wait":
                steps.append(("", int(words[1])))
        return steps


def script_to_frame(steps, frame):
    """The recorded keys up to and with frame `frame` (counted as frames completed)."""
    tokens, left = [], frame
    for keys, frames in steps:
        if left <= 0:
            break
        take = min(frames, left)
        tokens.append("hold %s %d" % (keys, take) if keys else "wait %d" % take)
        left -= take
    if left > 0:
        tokens.append("wait %d" % left)
    return " ".join(tokens)


def screens_at(runner, clock, script):
    out = subprocess.run([runner, "--clock", clock, "--keys", script, "--text"],
                         check=True, capture_output=True, text=True).stdout
    top, bottom = out.split("bottom:\n")
    return top[len("top:\n"):], bottom


def bare(text):
    return "".join(text.split())


def shows(screen, text):
    """The words of text, in order, on the screen (whatever stands between them)."""
    at = 0
    screen = bare(screen)
    for word in text.split():
        at = screen.find(word, at)
        if at < 0:
            return False
        at += len(word)
    return True


def check_runner(runner, clock, script, told):
    """Each told text is on the screens of its frame."""
    failures = []
    steps = recording_steps(runner, clock, script)
    for frame, text in told:
        top, bottom = screens_at(runner, clock, script_to_frame(steps, frame))
        if text == told_games.ENDING_PICTURE:
            if bottom.strip():
                failures.append("frame %d: the lower screen still shows text" % frame)
        elif bare(text) not in bare(bottom) and not shows(top, text):
            failures.append("frame %d: %r is on neither screen" % (frame, text))
    return failures


class ScreenReaderTerminal:
    """zovrantequimbles-term --screen-reader in a tmux pane of its own; everything it writes is
    kept, byte for byte, through pipe-pane."""
    KEYS = {"start": "Enter", "up": "Up", "down": "Down", "left": "Left", "right": "Right",
            "where": "w", "field": "f", "quit": "q", "help": "?"}

    def __init__(self, term, clock, folder):
        self.socket = "zq-told-%d-%s" % (os.getpid(), secrets.token_hex(4))
        self.output = os.path.join(folder, "output")
        self.status = os.path.join(folder, "status")
        open(self.output, "wb").close()
        command = "%s --screen-reader --clock %s; echo $? > %s; exec sleep 600" % (
            shlex.quote(term), clock, shlex.quote(self.status))
        self.tmux("new-session", "-d", "-x", "100", "-y", "30", "-s", "game", "sh", "-c",
                  "sleep 0.2; " + command)
        self.tmux("pipe-pane", "-t", "game", "-o", "cat >> " + shlex.quote(self.output))

    def tmux(self, *arguments):
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *arguments], check=True,
                       capture_output=True, timeout=30)

    def press(self, name):
        self.tmux("send-keys", "-t", "game", self.KEYS[name])

    def written(self):
        with open(self.output, "rb") as out:
            return out.read()

    def all_lines(self):
        text = self.written().decode(errors="replace")
        return [line for line in text.replace("\r\n", "\n").split("\n")[:-1]]

    def lines(self):
        """What it told, without the key help it tells at the start."""
        lines = self.all_lines()
        start, end = self.key_help_span(lines)
        return lines[:start] + lines[end:]

    @staticmethod
    def key_help_span(lines):
        """Where the key help is among `lines`: "Keys: ..." to "q, Esc or Ctrl-C quits."."""
        starts = [n for n, line in enumerate(lines) if line.startswith("Keys: ")]
        if not starts:
            return 0, 0
        ends = [n for n, line in enumerate(lines) if n > starts[0] and
                line.endswith("Ctrl-C quits.")]
        return starts[0], ends[0] + 1 if ends else len(lines)

    @staticmethod
    def key_help(lines):
        start, end = ScreenReaderTerminal.key_help_span(lines)
        return lines[start:end]

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


def terminal_texts(term, runner, clock, plan):
    """The game played in the terminal for screen readers: what it told, and any problem."""
    with tempfile.TemporaryDirectory() as folder:
        pane = ScreenReaderTerminal(term, clock, folder)
        try:
            told = told_games.drive(plan, pane.press, pane.lines, "terminal " + clock)
            problems = []
            # w at the end: the runner's --where, word for word, what was bumped into too.
            before = len(pane.lines())
            pane.press("where")
            deadline = time.monotonic() + 10
            while not any(line.startswith("Robot at") for line in pane.lines()[before:]) and \
                    time.monotonic() < deadline:
                time.sleep(0.02)
            answer = [line for line in pane.lines()[before:] if line.startswith("Robot at")]
            want = subprocess.run([runner, "--clock", clock, "--keys", plan.key_script(),
                                   "--where"], check=True, capture_output=True,
                                  text=True).stdout.strip()
            if answer[:1] != [want] or not want.startswith("Robot at column"):
                problems.append("w answered %r, the runner's --where %r" % (answer, want))
            # The field when asked: the runner's upper screen at the end, the field's rows
            # numbered under its top line.
            before = len(pane.lines())
            pane.press("field")
            top, _ = screens_at(runner, clock, plan.key_script())
            want = [("Row %2d: %s" % (number, line)).rstrip()
                    for number, line in enumerate(top.splitlines()[1:24], 1)]
            deadline = time.monotonic() + 10
            while len(pane.lines()) < before + len(want) and time.monotonic() < deadline:
                time.sleep(0.02)
            if pane.lines()[before:before + len(want)] != want:
                problems.append("f wrote %r, the runner shows %r" % (
                    pane.lines()[before:], want))
            pane.press("quit")
            while not os.path.exists(pane.status) and time.monotonic() < deadline:
                time.sleep(0.02)
            if b"\x1b" in pane.written():
                problems.append("the terminal was sent an escape sequence")
            return told, problems
        finally:
            pane.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--headless", required=True)
    parser.add_argument("--term")
    options = parser.parse_args()
    failures = []
    for clock in told_games.CLOCKS:
        plan = told_games.plan_game(options.headless, clock)
        script = plan.key_script()
        told = runner_messages(options.headless, clock, script)
        texts = [text for _, text in told]
        # Title, a bump, the same again, another, kitten's words and picture, the next bump.
        if len(texts) != 7 or texts[1] != texts[2] or texts[4:6] != [
                told_games.FOUND_WORDS, told_games.ENDING_PICTURE]:
            failures.append("%s: told %r" % (clock, texts))
        failures += ["%s: %s" % (clock, f) for f in check_runner(options.headless, clock, script, told)]
        programs = {}
        if options.term:
            programs["terminal"], problems = terminal_texts(options.term, options.headless,
                                                            clock, plan)
            failures += ["%s: terminal: %s" % (clock, p) for p in problems]
        for name, got in programs.items():
            if got != texts:
                failures.append("%s: %s told %r, the runner %r" % (clock, name, got, texts))
        print("%s: %d texts told by the runner%s" % (
            clock, len(told), "".join(", the same by the " + n for n in programs)))
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
