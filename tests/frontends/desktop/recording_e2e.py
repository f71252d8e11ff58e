#!/usr/bin/env python3
"""Recordings end to end, on a virtual X display. A game is played in the window with xdotool
(taps, a long hold, a diagonal, cancelling keys, a walk into kitten, Start tapped during the
found-kitten animation and lost, a second game, F12 three times) under --record; the headless
runner, replaying what comes before each F12 mark in the recording, must write the PNG the
window's F12 wrote. The file must read as a whole recording while the game goes on, and after a
kill. Then the window replays the recording, --fast and at the DS's pace, must show the runner's
last frame, and hand the keys to the player. While a recording plays the help line says so,
tells a key pressed meanwhile that it waits, and tells the hand-over at the end. With the
recording's folder removed mid-game the window shows the red warning over the picture, says it
once on stderr, and clears it once the folder is back and a write works.

usage: recording_e2e.py [--scenario NAME]... --window PATH --headless PATH --out DIR
       recording_e2e.py --list
Each scenario is a CTest of its own, desktop_recording.NAME. On a failure the pictures compared
are left in DIR/NAME."""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "helpers"))
import field_walk  # noqa: E402
import scenarios  # noqa: E402
import window_e2e  # noqa: E402
from window_e2e import Failure, png_rgb  # noqa: E402

CLOCK = window_e2e.CLOCK
WRITE_SECONDS = 5  # the window rewrites its recording at least once a second
STEP_SECONDS = 0.12  # a tap, then time for a pass of the game (two frames) to read it
# A replay's last picture can show a few frames before its end, and keys pressed while it plays
# are not the game's: the player's keys count from its end. A fast replay's hand-over shows
# too briefly to be seen, so the test gives it this long.
HANDOVER_SECONDS = 0.5
# The found-kitten animation's frames, during which no key is read.
ANIMATION_FRAMES = 84


class RecordingRun(window_e2e.Run):

    # --- the runner on a recording ------------------------------------------------------

    def runner(self, recording_text, *more):
        path = os.path.join(self.work, "replay.keys")
        with open(path, "w") as file:
            file.write(recording_text)
        result = subprocess.run([self.args.headless, "--keys", "@" + path, *more],
                                capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise Failure("the runner refused the recording: " + result.stderr.strip())
        return result.stdout

    def runner_png(self, recording_text):
        png = os.path.join(self.work, "runner.png")
        self.runner(recording_text, "--png", png)
        return png_rgb(png)

    def next_recording_write(self, recording_path, holding=None):
        """The recording's text once the window has written it again since this call (each
        write holds more frames, so the text changes), read twice alike so that no write is
        read half done; with `holding`, once it holds that too."""
        def read():
            with open(recording_path) as file:
                return file.read()
        before = read()
        deadline = time.monotonic() + WRITE_SECONDS
        while True:
            self.check_alive()
            time.sleep(0.05)
            text = read()
            if text != before and (holding is None or holding in text):
                time.sleep(0.05)
                if read() == text:
                    return text
            if time.monotonic() > deadline:
                raise Failure("the window did not write its recording again%s"
                              % ("" if holding is None else " with " + holding))

    def state_now(self, recording_path):
        """The game as the recording written since this call leaves it."""
        return json.loads(self.runner(self.next_recording_write(recording_path), "--state"))

    def state_at_frame(self, recording_path, frame):
        """The game as the recording leaves it once it holds `frame` frames."""
        deadline = time.monotonic() + window_e2e.SETTLE_SECONDS
        while True:
            state = self.state_now(recording_path)
            if state["frame"] >= frame:
                return state
            if time.monotonic() > deadline:
                raise Failure("the recording did not reach frame %d" % frame)

    # --- the window -----------------------------------------------------------------------

    def open_window(self, *flags):
        """The window with these flags only: a replay's clock comes from its recording."""
        self.launch_window("--scale", "1", *flags)

    def tap(self, key):
        self.press(key)
        time.sleep(STEP_SECONDS)

    def hold_keys(self, keys, seconds):
        self.check_alive()
        self.xdotool("keydown", *keys)
        time.sleep(seconds)
        self.xdotool("keyup", *keys)
        time.sleep(STEP_SECONDS)

    def screenshot(self):
        self.press("F12")
        path = self.read_stdout_line(10)
        if not path or not os.path.isfile(path):
            raise Failure("F12 printed no screenshot path: %r" % path)
        return path

    # --- the test ---------------------------------------------------------------------------

    def played_and_replayed(self):
        """The game played under --record, its F12 marks replayed by the runner, and the
        recording replayed in the window."""
        recording = os.path.join(self.work, "game.keys")
        self.play_and_record(recording)
        self.check_marks(recording)
        self.replay_in_window(recording)

    def run_scenario(self, name):
        self.make_work("zq-recording-e2e-")
        self.out = os.path.join(self.args.out, name)
        shutil.rmtree(self.out, ignore_errors=True)  # pictures of an earlier failure
        try:
            self.start_display("1024x768x24")
            getattr(self, name)()
        finally:
            self.stop_all()
            if os.environ.get("ZQ_KEEP_RECORDING"):
                shutil.copytree(self.work, os.path.join(os.environ["ZQ_KEEP_RECORDING"], name),
                                dirs_exist_ok=True)
            shutil.rmtree(self.work, ignore_errors=True)

    def help_rows(self, line):
        """The pixels of the help line's first or second line of text, at scale 1."""
        width = window_e2e.WIDTH
        top = window_e2e.PICTURE_HEIGHT + 2 + 9 * line
        shot = self.capture(self.window, width, window_e2e.PICTURE_HEIGHT + window_e2e.HINT_HEIGHT)
        return shot[top * width * 3:(top + 8) * width * 3]

    def wait_help_line(self, what, line, unlike):
        """The help line's text once it differs from every one in `unlike`."""
        deadline = time.monotonic() + window_e2e.SETTLE_SECONDS
        while True:
            self.check_alive()
            rows = self.help_rows(line)
            if all(rows != other for other in unlike):
                return rows
            if time.monotonic() > deadline:
                raise Failure("%s: the help line did not change" % what)
            time.sleep(0.05)

    def play_and_record(self, recording):
        self.open_window("--clock", CLOCK, "--record", recording)
        self.wait_for("title", self.headless_screens(window_e2e.TITLE_SCRIPT))
        self.plain_help = self.help_rows(1)
        self.tap("Return")
        self.wait_for("first field", self.headless_screens(window_e2e.FIELD_SCRIPT))
        for key in ("Left", "Up", "Left"):
            self.tap(key)
        self.hold_keys(["Right"], 1.5)  # long enough for the window's key repeat to walk
        self.hold_keys(["Up", "Right"], 0.3)  # a diagonal
        self.hold_keys(["Left", "Right"], 0.3)  # keys that cancel out
        self.tap("x")  # A: play ignores it
        state = self.state_now(recording)
        self.screenshots = [self.screenshot()]
        for key in walk_into_kitten(state):
            self.tap(key)
        # Start tapped during the found-kitten animation (84 frames, 1.4 s, without a key
        # read) is lost, as on the DS: the game stays on the ending, and the recording, which
        # keeps what the game read, holds no Start at the wait's first read.
        time.sleep(0.3)  # the tap's place: well inside the animation, which is under test
        self.tap("Return")
        # Past the animation's end and a read of the wait after it, as the recording counts.
        tapped = self.state_now(recording)["frame"]
        state = self.state_at_frame(recording, tapped + ANIMATION_FRAMES + 10)
        if state["games_completed"] != 1:
            raise Failure("the walk did not reach kitten")
        if not state["kitten_found"]:
            raise Failure("a Start tapped during the found-kitten animation left the ending")
        self.screenshots.append(self.screenshot())
        self.tap("Return")
        time.sleep(0.5)
        self.tap("Down")
        time.sleep(0.5)
        self.screenshots.append(self.screenshot())
        # Killed without a chance to write: what the file holds then is a whole recording
        # that lacks at most the last second, once written with the last screenshot's mark.
        self.next_recording_write(recording, holding=": " + self.screenshots[-1])
        self.game.kill()
        self.game.wait(timeout=10)

    def check_marks(self, recording):
        with open(recording) as file:
            text = file.read()
        if not text.startswith("# recorded by zovrantequimbles "):
            raise Failure("the recording does not name its program: %r" % text[:80])
        if "\nclock %s\n" % CLOCK not in text:
            raise Failure("the recording holds no clock line for %s" % CLOCK)
        lines = text.splitlines(keepends=True)
        for shot in self.screenshots:
            marks = [i for i, line in enumerate(lines) if line.rstrip("\n").endswith(": " + shot)]
            if len(marks) != 1:
                raise Failure("the recording marks the screenshot %s %d times"
                              % (shot, len(marks)))
            before = "".join(lines[:marks[0]])
            if self.runner_png(before) != png_rgb(shot):
                self.keep_pair("mark", png_rgb(shot), self.runner_png(before))
                raise Failure("replayed to its mark, the recording does not give the picture "
                              "F12 wrote (%s)" % shot)
        state = json.loads(self.runner(text, "--state"))
        if state["games_completed"] != 1:
            raise Failure("the recording replays to %d games completed, not 1"
                          % state["games_completed"])
        self.recorded = text

    def replay_in_window(self, recording):
        last = self.runner_png(self.recorded)
        # --fast: the last frame at once; then the player has the keys (a step right). The
        # clock comes from the recording.
        again = os.path.join(self.work, "again.keys")
        self.open_window("--replay", recording, "--fast", "--record", again)
        self.wait_for("the end of a fast replay", last)
        time.sleep(HANDOVER_SECONDS)
        self.tap("Right")
        stepped = self.runner_png(self.recorded + "right wait 30\n")
        self.wait_for("a step after the fast replay", stepped)
        self.close_window()
        # Closed with Esc, the window wrote the whole of it: the replay, then the step.
        with open(again) as file:
            if self.runner_png(file.read()) != stepped:
                raise Failure("the recording of a replay does not replay to its last picture")

        # At the DS's pace: a short recording whose picture changes last at its end (a step
        # left), then the player's keys.
        short = os.path.join(self.work, "short.keys")
        with open(short, "w") as file:
            file.write("clock %s\nwait 150\nhold start 2\nwait 60\nhold left 2\nwait 10\n" % CLOCK)
        with open(short) as file:
            short_text = file.read()
        started = time.monotonic()
        kept = os.path.join(self.work, "short-again.keys")
        self.open_window("--replay", short, "--record", kept)
        # The help line's second line: the keys' owner; a key pressed meanwhile is told it
        # waits; at the end, the hand-over.
        sign = self.wait_help_line("a replay's sign", 1, [self.plain_help])
        self.tap("x")
        told = self.wait_help_line("a key pressed during a replay", 1, [self.plain_help, sign])
        self.wait_for("the end of a replay", self.runner_png(short_text))
        if time.monotonic() - started < 212 / 59.8261 * 0.9:
            raise Failure("the replay ran faster than the DS's pace")
        self.wait_help_line("the hand-over", 1, [self.plain_help, sign, told])
        self.tap("Up")
        stepped = self.runner_png(short_text + "up wait 30\n")
        self.wait_for("a step after the replay", stepped)
        # SIGTERM (or Ctrl+C) ends the game as closing the window does: the whole recording.
        self.game.terminate()
        if self.game.wait(timeout=10) != 0:
            raise Failure("SIGTERM ended the window with status %d: %s"
                          % (self.game.returncode, self.game_errors()))
        with open(kept) as file:
            if self.runner_png(file.read()) != stepped:
                raise Failure("after SIGTERM the recording does not replay to the last picture")

    def folder_removed(self):
        """The recording's folder removed mid-game: a red warning over the top of the picture
        at once, said once on stderr, gone once the folder is back and a write works; the
        file then is a whole recording."""
        folder = os.path.join(self.work, "kept")
        os.makedirs(folder)
        path = os.path.join(folder, "game.keys")
        self.open_window("--clock", CLOCK, "--record", path)
        title = self.wait_for("title", self.headless_screens(window_e2e.TITLE_SCRIPT))
        shutil.rmtree(folder)
        corner = lambda: self.window_picture()[:3]
        deadline = time.monotonic() + window_e2e.SETTLE_SECONDS
        while corner() != bytes([0x8C, 0x1C, 0x1C]):
            self.check_alive()
            if time.monotonic() > deadline:
                raise Failure("no warning over the screens once the recording's folder went")
            time.sleep(0.05)
        os.makedirs(folder)
        self.wait_for("the warning gone", title)
        self.press("Escape")
        if self.game.wait(timeout=10) != 0:
            raise Failure("Esc ended the window with status %d: %s"
                          % (self.game.returncode, self.game_errors()))
        said = [line for line in self.game_errors().splitlines() if "cannot write recording" in line]
        if len(said) != 1:
            raise Failure("the failure was said %d times on stderr: %s"
                          % (len(said), self.game_errors()))
        with open(path) as file:
            self.runner(file.read(), "--state")

    def keep_pair(self, what, window_png, runner_png):
        os.makedirs(self.out, exist_ok=True)
        for name, rgb in (("window", window_png), ("runner", runner_png)):
            window_e2e.write_png(os.path.join(self.out, "%s-%s.png" % (what, name)), rgb,
                                 window_e2e.WIDTH, 2 * window_e2e.SCREEN_HEIGHT)


def walk_into_kitten(state):
    """Arrow keys that walk the robot around every item into kitten, by the shortest path."""
    walk = field_walk.shortest_walk((state["robot"]["x"], state["robot"]["y"]),
                                    (state["kitten"]["x"], state["kitten"]["y"]),
                                    {(item["x"], item["y"]) for item in state["items"]})
    if walk is None:
        raise Failure("no path from the robot to kitten")
    return [step.capitalize() for step in walk]


# Each its own CTest, desktop_recording.<name>: RecordingRun's methods of these names.
SCENARIOS = ["played_and_replayed", "folder_removed"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--window", required=True)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--out", required=True)
    args = scenarios.parse(parser, SCENARIOS)
    args.window, args.headless = os.path.abspath(args.window), os.path.abspath(args.headless)
    for tool in ("Xvfb", "xdotool", "import"):
        if shutil.which(tool) is None:
            print("recording_e2e: FAIL: %s is not installed (scripts/packages-test.txt)" % tool,
                  file=sys.stderr)
            return 1
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    return scenarios.run_each("recording_e2e", args.scenarios,
                              lambda name: RecordingRun(args).run_scenario(name),
                              (Failure, OSError, subprocess.SubprocessError, ValueError))


if __name__ == "__main__":
    sys.exit(main())
