#!/usr/bin/env python3
"""The desktop window end to end, on virtual X displays with no window manager: it opens at
the size that fits, with its icon and the help line; Start and a step reach the game and what
it shows equals the headless runner's pictures pixel for pixel, the gap in its dark grey; F12
writes the same PNG into the pictures folder; F1 shows the key list; holding Right walks as
taps would, or steps once with --no-repeat; H hides the help line and the next run remembers
it; a settings file's lines it cannot use are skipped, each named on stderr and in F1's list
(read from its pixels), the rest kept (a key bound beside Up moves the robot), H keeping the
skipped lines; W's whole answer stands over the lower screen until the next key; R reviews
the field, a gold outline moved by the arrows while the robot stays and each cell's words over
the lower screen, Esc ending it, F the field's rows numbered; Page Down, Home and the keypad's 9
and 1 each step diagonally once, recorded as both directions; a key bound beside an arrow
(Up = Up, W) moves the robot and changes the help line; colours = high-contrast shows the dark
item colours lighter while F12 still writes the DS's; a scale too large is lowered; F11
fills the display at a whole factor and brings the window back; Esc ends it with status 0.

On 1366x768 and 1920x1080 the window opens side by side at the larger scale that gives; with
F1's list open Left does not reach the game (nor its recording) and Esc closes the list rather
than the game; F12 says so where the help line was; F9 stacks it, the next run opens stacked,
and F9 back is remembered as the window's own choice; --scale 1 there opens side by side and
draws it so. Fullscreen on 1366x768, 1920x1080 and an upright phone's 1080x1920, by
--fullscreen or F11, shows the screens in the layout and at the size that are the largest
there (side by side, side by side, stacked), fitted and sharp: read back at the DS's pixels,
they are the runner's, with the help line; --scale fit opens the window at the largest such
size nine tenths of each of those displays allow; with the line hidden
by H, F12's notice stands over the foot of the screens for its seconds, then goes.

Keys are pressed with xdotool; the icon is read with `xprop _NET_WM_ICON`, the window's
WM_CLASS must be the menu entry's StartupWMClass, and --scale 4 on a 1280x1024 display opens at
2.

usage: window_e2e.py [--scenario NAME]... --window PATH --headless PATH --out DIR [--shots DIR]
       window_e2e.py --list
Each scenario is a CTest of its own, desktop_window.NAME, with its own displays and settings.
On a failure the pictures compared are left in DIR/NAME for a person to look at; --shots keeps
some pictures looked at (the help lines, fullscreen, F12's notice), for a person too."""

import argparse
import contextlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "helpers"))
import png_image  # noqa: E402
import scenarios  # noqa: E402
import window_text  # noqa: E402
from scenarios import Failure  # noqa: E402
from window_session import SETTLE_SECONDS, WindowSession  # noqa: E402

CLOCK = "12:34:56"
WIDTH, SCREEN_HEIGHT, GAP = 256, 192, 8
PICTURE_HEIGHT = 2 * SCREEN_HEIGHT + GAP
HINT_HEIGHT = 20
GAP_RGB = bytes((0x2C, 0x2C, 0x34))
HELP_RGB = bytes((0x9A, 0x9A, 0xA8))
NOTICE_SECONDS = 4
LIST_BACKGROUND = bytes((0x10, 0x10, 0x14))
LIST_RGB = bytes((0xC8, 0xC8, 0xD0))
WHITE_RGB = bytes((0xFF, 0xFF, 0xFF))
HOLD_SECONDS = 1.0

# A settings file with three lines the window cannot use among lines it can.
BAD_SETTINGS = ("[keys]\nStart = J, Bogus Key\nUp = Up, I\nrepeat = sometimes\n[window]\n"
                "garbage line\n")
BAD_SETTINGS_LINES = [(2, "unknown keyboard key 'Bogus Key'"), (4, "unknown DS key 'repeat'"),
                      (6, "expected NAME = VALUE, not 'garbage line'")]

# Key scripts that reach the moments the window is driven to. The picture is still at each,
# so how many frames after the key the window is looked at does not matter.
TITLE_SCRIPT = "wait 30"
FIELD_SCRIPT = "wait 30 start wait 30"
STEP_SCRIPT = "wait 30 start wait 30 left wait 30"


class Run(WindowSession):
    def __init__(self, args):
        super().__init__(args.window)
        self.args = args
        self.out = args.out
        self.runner_cache = {}

    def open_window(self, *arguments):
        self.launch_window("--clock", CLOCK, *arguments)

    def window_picture(self):
        """The window's top 256 x 392 pixels: the screens and the gap, at scale 1."""
        _, _, width, height = self.geometry()
        if width != WIDTH:
            raise Failure("the window is %d pixels wide, not %d" % (width, WIDTH))
        return self.capture(self.window, width, height)[:WIDTH * PICTURE_HEIGHT * 3]

    def headless_screens(self, script):
        if script not in self.runner_cache:
            png = os.path.join(self.work, "expected.png")
            result = subprocess.run([self.args.headless, "--clock", CLOCK, "--keys", script,
                                     "--png", png], capture_output=True, text=True, timeout=60)
            if result.returncode != 0:
                raise Failure("the headless runner failed: " + result.stderr.strip())
            self.runner_cache[script] = png_rgb(png)
        return self.runner_cache[script]

    def wait_for(self, what, expected_screens):
        """Polls the window until it shows the expected screens, with the gap in its grey."""
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            self.check_alive()
            shot = self.window_picture()
            screens, gap = split_picture(shot)
            if screens == expected_screens and gap == GAP_RGB * (len(gap) // 3):
                return screens
            if time.monotonic() > deadline:
                self.keep(what, shot, expected_screens)
                reason = ("the gap between the screens is not dark grey"
                          if screens == expected_screens
                          else "%d of %d pixels differ" % (differing_pixels(screens, expected_screens),
                                                           WIDTH * 2 * SCREEN_HEIGHT))
                raise Failure("%s: the window never showed the headless runner's picture "
                              "within %d s: %s (pictures in %s)"
                              % (what, SETTLE_SECONDS, reason, self.out))
            time.sleep(0.05)

    def settled_screens(self):
        """The screens once two looks a third of a second apart agree."""
        deadline = time.monotonic() + SETTLE_SECONDS
        last = None
        while time.monotonic() < deadline:
            screens, _ = split_picture(self.window_picture())
            if screens == last:
                return screens
            last = screens
            time.sleep(0.33)
        raise Failure("the picture never stopped changing")

    def cells_walked_right(self, screens, before_script):
        """How many taps of Right after the script give these screens; None if none do."""
        for taps in range(1, 16):
            if self.headless_screens("%s right*%d wait 30" % (before_script, taps)) == screens:
                return taps
        return None

    def keep(self, what, shot, expected_screens):
        os.makedirs(self.out, exist_ok=True)
        stem = os.path.join(self.out, what.replace(" ", "-"))
        write_png(stem + "-window.png", shot, WIDTH, len(shot) // (3 * WIDTH))
        write_png(stem + "-expected.png", expected_screens, WIDTH, 2 * SCREEN_HEIGHT)

    # --- the test ----------------------------------------------------------------------

    def first_run(self):
        """Scale 1 with the help line: play, screenshot, key list, hold to walk, hide."""
        self.open_window("--scale", "1")
        self.wait_for_geometry("--scale 1 with the help line",
                           (None, None, WIDTH, PICTURE_HEIGHT + HINT_HEIGHT))
        icon = subprocess.run(["xprop", "-id", self.window, "_NET_WM_ICON"], env=self.env(),
                              capture_output=True, text=True, timeout=10).stdout
        if "Icon (32 x 32)" not in icon:
            raise Failure("the window has no 32 x 32 icon: " + icon[:200].strip())
        # Docks pair the window with its menu entry by this class.
        wm_class = subprocess.run(["xprop", "-id", self.window, "WM_CLASS"], env=self.env(),
                                  capture_output=True, text=True, timeout=10).stdout
        entry = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                             "packaging", "org.example.zovrantequimbles.desktop.in")
        with open(entry) as file:
            startup = re.search(r"^StartupWMClass=(.*)$", file.read(), re.MULTILINE)
        if not startup or '"%s"' % startup.group(1) not in wm_class:
            raise Failure("the window's WM_CLASS (%s) is not the menu entry's StartupWMClass %s"
                          % (wm_class.strip(), startup and startup.group(1)))

        title = self.wait_for("title", self.headless_screens(TITLE_SCRIPT))
        self.plain_help = self.help_area()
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
        folder = os.path.join(self.home, "Bilder", "zovrantequimbles")
        if os.path.dirname(line) != folder or not os.path.isfile(line):
            raise Failure("F12 printed '%s', not a file in %s" % (line, folder))
        if png_rgb(line) != step:
            raise Failure("the F12 screenshot differs from the headless runner's --png")
        if os.listdir(self.cwd):
            raise Failure("F12 left files in the current folder: %s" % os.listdir(self.cwd))

        self.press("F1")
        deadline = time.monotonic() + SETTLE_SECONDS
        while self.window_picture()[:3] != LIST_BACKGROUND:
            if time.monotonic() > deadline:
                raise Failure("F1 did not show the key list")
            time.sleep(0.05)
        listing, _ = split_picture(self.window_picture())
        if len(set(listing[i:i + 3] for i in range(0, len(listing), 3))) < 2:
            raise Failure("the key list shows no text")
        self.press("F1")
        self.wait_for("the key list closed", step)

        self.hold("Right", HOLD_SECONDS)
        walked = self.cells_walked_right(self.settled_screens(), STEP_SCRIPT)
        if walked is None or walked < 3:
            raise Failure("holding Right for %.1f s walked %s cells, not several"
                          % (HOLD_SECONDS, walked))
        self.walked = walked

        # The file edited while the window runs: H changes its own line and keeps the edit.
        settings = os.path.join(self.config, "zovrantequimbles", "settings.ini")
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        edit = "# my own words\n[keys]\nSelect = Backspace, Tab\n"
        with open(settings, "w") as file:
            file.write(edit)
        self.press("h")
        self.wait_for_geometry("H hides the help line", (None, None, WIDTH, PICTURE_HEIGHT))
        # The window may resize before it writes the file: wait for the file too.
        deadline = time.monotonic() + SETTLE_SECONDS
        while not self.remembers_hint_hidden(settings):
            if time.monotonic() > deadline:
                raise Failure("settings.ini does not remember the help line hidden")
            time.sleep(0.05)
        with open(settings) as file:
            if not file.read().startswith(edit):
                raise Failure("H undid the edit made meanwhile: %r" % open(settings).read())
        self.close_window()

    @staticmethod
    def remembers_hint_hidden(path):
        try:
            with open(path) as settings:
                return "hint = hidden" in settings.read()
        except FileNotFoundError:
            return False

    def help_area(self):
        """The help line's pixels under the screens, at scale 1."""
        shot = self.capture(self.window, WIDTH, PICTURE_HEIGHT + HINT_HEIGHT)
        return shot[PICTURE_HEIGHT * WIDTH * 3:]

    @contextlib.contextmanager
    def settings_holding(self, text):
        """settings.ini holds `text` for what runs inside, then again what it held before (or
        nothing)."""
        settings = self.settings_path()
        kept = None
        if os.path.exists(settings):
            with open(settings) as file:
                kept = file.read()
        self.write_settings(text)
        try:
            yield
        finally:
            if kept is None:
                os.remove(settings)
            else:
                self.write_settings(kept)

    def settings_path(self):
        return os.path.join(self.config, "zovrantequimbles", "settings.ini")

    def write_settings(self, text):
        os.makedirs(os.path.dirname(self.settings_path()), exist_ok=True)
        with open(self.settings_path(), "w") as file:
            file.write(text)

    def default_help_line(self):
        """The help line's pixels of a window at scale 1 with no settings file."""
        self.open_window("--scale", "1")
        self.wait_for_geometry("--scale 1 with the help line",
                               (None, None, WIDTH, PICTURE_HEIGHT + HINT_HEIGHT))
        self.wait_for("title with no settings", self.headless_screens(TITLE_SCRIPT))
        line = self.help_area()
        self.close_window()
        return line

    def bad_settings_run(self):
        """A settings file with lines the window cannot use: each skipped and named, on stderr
        and in F1's list, the path whole; the other lines play (a key bound beside Up moves
        the robot); H keeps the skipped lines as written; Esc ends it with status 0."""
        self.open_window("--scale", "1")
        self.wait_for_geometry("bad lines skipped, the help line shown",
                               (None, None, WIDTH, PICTURE_HEIGHT + HINT_HEIGHT))
        self.wait_for("title with bad lines skipped", self.headless_screens(TITLE_SCRIPT))
        deadline = time.monotonic() + SETTLE_SECONDS
        while self.help_area() == self.plain_help:
            if time.monotonic() > deadline:
                raise Failure("lines skipped in settings.ini are not told in the window")
            time.sleep(0.05)
        errors = self.game_errors()
        for number, reason in BAD_SETTINGS_LINES:
            if "line %d: %s" % (number, reason) not in errors:
                raise Failure("line %d of settings.ini is not named on stderr: %s"
                              % (number, errors))
        self.press("F1")
        deadline = time.monotonic() + SETTLE_SECONDS
        while self.window_picture()[:3] != LIST_BACKGROUND:
            if time.monotonic() > deadline:
                raise Failure("F1 did not show the key list")
            time.sleep(0.05)
        shown = window_text.read_lines(self.window_picture(), WIDTH, 0, 4, 16, 10, LIST_RGB)
        listed = " ".join(line.strip() for line in shown)
        settings = os.path.join(self.config, "zovrantequimbles", "settings.ini")
        if settings not in "".join(line.strip() for line in shown):
            raise Failure("F1's list does not show the settings file's path whole: %s" % shown)
        for number, reason in BAD_SETTINGS_LINES:
            if "line %d: %s" % (number, reason) not in listed:
                raise Failure("F1's list does not name line %d: %s" % (number, shown))
        self.shot("key list naming skipped lines", self.window_picture(), WIDTH)
        # Longer than the picture, the list scrolls: its end, the gamepad's line too, in view.
        self.press("End")
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            rows = (PICTURE_HEIGHT - 4) // 10
            end = " ".join(line.strip() for line in window_text.read_lines(
                self.window_picture(), WIDTH, 0, 4, rows, 10, LIST_RGB))
            if "A gamepad:" in end and "dark grey" in end:
                break
            if time.monotonic() > deadline:
                raise Failure("End in F1's list does not bring its last lines into view: %s"
                              % end)
            time.sleep(0.05)
        self.press("F1")
        self.wait_for("the list closed", self.headless_screens(TITLE_SCRIPT))
        self.press("Return")
        self.wait_for("first field, Start as by default", self.headless_screens(FIELD_SCRIPT))
        self.press("i")
        self.wait_for("I bound beside Up steps up",
                      self.headless_screens("wait 30 start wait 30 up wait 30"))
        with open(settings) as file:
            before = file.read()
        self.press("h")
        deadline = time.monotonic() + SETTLE_SECONDS
        while not self.remembers_hint_hidden(settings):
            if time.monotonic() > deadline:
                raise Failure("H did not write the help line hidden beside the skipped lines")
            time.sleep(0.05)
        with open(settings) as file:
            after = file.read()
        kept = [line for line in before.splitlines() if line not in after.splitlines()]
        if kept:
            raise Failure("H lost lines of settings.ini: %s" % kept)
        self.close_window()

    def where_am_i_run(self):
        """W's whole answer over the lower screen, read from the pixels: the robot's cell and
        the five nearest things, each at its distance; the next key closes it and still plays."""
        self.open_window("--scale", "1")
        self.wait_for("title before W", self.headless_screens(TITLE_SCRIPT))
        self.press("Return")
        self.wait_for("first field before W", self.headless_screens(FIELD_SCRIPT))
        self.press("w")
        lower_top = SCREEN_HEIGHT + GAP
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            shot = self.window_picture()
            title = window_text.read_line(shot, WIDTH, 0, lower_top + 4, WHITE_RGB, 32)
            if title.startswith("Where am I"):
                break
            if time.monotonic() > deadline:
                raise Failure("W showed no answer over the lower screen (its first line: %r)"
                              % title)
            time.sleep(0.05)
        self.shot("where am I", shot, WIDTH)
        lines = window_text.read_lines(shot, WIDTH, 0, lower_top + 14, 17, 10, LIST_RGB)
        check_answer(lines, self.headless_state(FIELD_SCRIPT))
        self.press("Left")
        self.wait_for("the answer closed by a step left", self.headless_screens(STEP_SCRIPT))
        self.close_window()

    def diagonal_run(self):
        """Page Down, Home and the keypad's 9 and 1 each step the robot diagonally once, as the
        runner steps for both directions pressed together; the recording holds them so."""
        path = os.path.join(self.work, "diagonal.keys")
        self.open_window("--scale", "1", "--record", path)
        self.wait_for("title before the diagonals", self.headless_screens(TITLE_SCRIPT))
        self.press("Return")
        self.wait_for("first field before the diagonals", self.headless_screens(FIELD_SCRIPT))
        script = FIELD_SCRIPT
        for key, keys in (("Next", "down+right"), ("Home", "up+left"), ("KP_9", "up+right"),
                          ("KP_1", "down+left")):
            self.press(key)
            script += " %s wait 30" % keys
            self.wait_for("a step %s by %s" % (keys, key), self.headless_screens(script))
        self.close_window()
        with open(path) as recorded:
            holds = re.findall(r"^hold (\S+) \d+$", recorded.read(), re.M)
        if holds != ["start", "down+right", "up+left", "up+right", "down+left"]:
            raise Failure("the recording holds %s, not Start and the four diagonals" % holds)

    def answer_shown(self, title, count, advance=8, columns=32):
        """The lines over the lower screen once its title starts with `title`."""
        lower_top = SCREEN_HEIGHT + GAP
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            shot = self.window_picture()
            shown = window_text.read_line(shot, WIDTH, 0, lower_top + 4, WHITE_RGB, 32)
            if shown.startswith(title):
                return shot, window_text.read_lines(shot, WIDTH, 0, lower_top + 14, count, 10,
                                                    LIST_RGB, columns, advance=advance)
            if time.monotonic() > deadline:
                raise Failure("no %r over the lower screen (its first line: %r)" % (title, shown))
            time.sleep(0.05)

    def review_words(self, title, words):
        """Waits until the answer under `title` holds each of `words`; the picture then."""
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            shot, lines = self.answer_shown(title, 17)
            text = " ".join(line.strip() for line in lines if line.strip())
            if all(word in text for word in words):
                return shot
            if time.monotonic() > deadline:
                raise Failure("the review shows %r, not %r" % (text, words))
            time.sleep(0.05)

    def field_review_run(self):
        """R starts a review at the robot, outlined in gold over the upper screen; the arrows
        move the outline to the nearest thing, its words over the lower screen, while the
        robot stays (every other pixel of the upper screen is the runner's); Esc ends the review
        and the upper screen is the runner's whole again; F shows the field's rows numbered as
        the runner's --text has them, Page Down the rest. The recording holds Start alone."""
        path = os.path.join(self.work, "review.keys")
        self.open_window("--scale", "1", "--record", path)
        self.wait_for("title before R", self.headless_screens(TITLE_SCRIPT))
        self.press("Return")
        field = self.wait_for("first field before R", self.headless_screens(FIELD_SCRIPT))
        state = self.headless_state(FIELD_SCRIPT)
        robot = state["robot"]
        thing = min([state["kitten"]] + state["items"], key=lambda t: (
            max(abs(t["x"] - robot["x"]), abs(t["y"] - robot["y"])), t["y"], t["x"]))
        self.press("r")
        shot = self.review_words("Review (R or Esc ends)", [
            "Robot, column %d, row %d." % (robot["x"] + 1, robot["y"] + 1)])
        check_outline(shot, field, robot["x"], robot["y"])
        dx, dy = thing["x"] - robot["x"], thing["y"] - robot["y"]
        for key in ["Right" if dx > 0 else "Left"] * abs(dx) + \
                ["Down" if dy > 0 else "Up"] * abs(dy):
            self.press(key)
        shot = self.review_words("Review (R or Esc ends)", [
            "'%s'" % chr(thing["glyph"]),
            "untouched, column %d, row %d." % (thing["x"] + 1, thing["y"] + 1)])
        self.shot("review", shot, WIDTH)
        check_outline(shot, field, thing["x"], thing["y"])
        self.press("Escape")
        shot = self.review_words("Review", ["Review ended."])
        if shot[:WIDTH * SCREEN_HEIGHT * 3] != field[:WIDTH * SCREEN_HEIGHT * 3]:
            raise Failure("once the review ended the upper screen is not the runner's")
        self.press("f")
        upper = subprocess.run([self.args.headless, "--clock", CLOCK, "--keys", FIELD_SCRIPT,
                                "--text"], capture_output=True, text=True,
                               timeout=60).stdout.split("\n")[1:25]
        rows = [("%2d: %s" % (number, upper[number])).rstrip() for number in range(1, 24)]
        _, lines = self.answer_shown("Field rows", 16, advance=7, columns=36)
        if lines != rows[:16]:
            raise Failure("F shows the rows %s, not %s" % (lines, rows[:16]))
        self.press("Next")
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            # The last page: its last 16 rows.
            _, lines = self.answer_shown("Field rows", 16, advance=7, columns=36)
            if lines == rows[7:]:
                break
            if time.monotonic() > deadline:
                raise Failure("Page Down shows the rows %s, not %s" % (lines, rows[7:]))
            time.sleep(0.05)
        self.close_window()
        with open(path) as recorded:
            holds = re.findall(r"^hold (\S+) \d+$", recorded.read(), re.M)
        if holds != ["start"]:
            raise Failure("the recording made while reviewing holds %s, not Start alone" % holds)
        replayed = self.headless_state("@" + path)["robot"]
        if (replayed["x"], replayed["y"]) != (robot["x"], robot["y"]):
            raise Failure("the runner replays the robot to %d,%d, not %d,%d"
                          % (replayed["x"], replayed["y"], robot["x"], robot["y"]))

    def headless_state(self, script):
        result = subprocess.run([self.args.headless, "--clock", CLOCK, "--keys", script,
                                 "--state"], capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise Failure("the headless runner failed: " + result.stderr.strip())
        return json.loads(result.stdout)

    def rebound_run(self):
        """A key bound beside an arrow in settings.ini moves the robot, and the help line says so
        in its own words (not the defaults' line)."""
        self.open_window("--scale", "1")
        self.wait_for_geometry("Up = Up, W", (None, None, WIDTH, PICTURE_HEIGHT + HINT_HEIGHT))
        self.wait_for("title with W bound", self.headless_screens(TITLE_SCRIPT))
        line = self.help_area()
        if line == self.plain_help or HELP_RGB not in line:
            raise Failure("with Up = Up, W the help line is the defaults' or none")
        self.shot("help line with W bound", self.capture(self.window, WIDTH,
                                                         PICTURE_HEIGHT + HINT_HEIGHT), WIDTH)
        self.press("Return")
        self.wait_for("first field with W bound", self.headless_screens(FIELD_SCRIPT))
        self.press("w")
        self.wait_for("W steps up", self.headless_screens("wait 30 start wait 30 up wait 30"))
        self.close_window()

    def high_contrast_run(self):
        """colours = high-contrast: the dark item colours shown lighter, the rest as the DS
        shows it; F12's picture keeps the DS's colours."""
        self.open_window("--scale", "1")
        self.wait_for_geometry("high contrast", (None, None, WIDTH, PICTURE_HEIGHT + HINT_HEIGHT))
        title = self.headless_screens(TITLE_SCRIPT)
        if high_contrast(title) == title:
            raise Failure("the title has no colour that high contrast changes")
        self.wait_for("title in high contrast", high_contrast(title))
        self.press("Return")
        field = self.headless_screens(FIELD_SCRIPT)
        self.wait_for("first field in high contrast", high_contrast(field))
        self.press("F12")
        line = self.read_stdout_line(10)
        if not line or png_rgb(line) != field:
            raise Failure("in high contrast the F12 screenshot is not the headless runner's "
                          "--png: %s" % line)
        self.close_window()

    def second_run(self):
        """The help line stays hidden; --no-repeat steps once however long a key is held."""
        self.open_window("--scale", "1", "--no-repeat")
        self.wait_for_geometry("the help line hidden in the last run",
                               (None, None, WIDTH, PICTURE_HEIGHT))
        self.wait_for("title again", self.headless_screens(TITLE_SCRIPT))
        self.press("Return")
        self.wait_for("first field again", self.headless_screens(FIELD_SCRIPT))
        self.press("Left")
        self.wait_for("after a step left again", self.headless_screens(STEP_SCRIPT))
        self.hold("Right", HOLD_SECONDS)
        walked = self.cells_walked_right(self.settled_screens(), STEP_SCRIPT)
        if walked != 1:
            raise Failure("with --no-repeat, holding Right walked %s cells, not 1" % walked)
        self.close_window()

    def fifo_run(self):
        """FIFOs as settings.ini and user-dirs.dirs are refused at once with the reason: the
        window opens, H and F12 say why they cannot, Esc ends it."""
        settings = os.path.join(self.config, "zovrantequimbles", "settings.ini")
        dirs = os.path.join(self.config, "user-dirs.dirs")
        kept = {path: path + ".kept" for path in (settings, dirs)}
        for path in kept:
            os.rename(path, kept[path])
            os.mkfifo(path)
        try:
            self.open_window("--scale", "1")
            self.wait_for("title with FIFO settings", self.headless_screens(TITLE_SCRIPT))
            self.press("h")
            self.press("F12")
            deadline = time.monotonic() + SETTLE_SECONDS
            reason = "it is a FIFO, not a regular file"
            while self.game_errors().count(reason) < 3:
                if time.monotonic() > deadline:
                    raise Failure("the FIFOs were not refused at start, on H and on F12 with "
                                  "the reason: %s" % self.game_errors())
                time.sleep(0.05)
            self.close_window()
        finally:
            for path in kept:
                os.remove(path)
                os.rename(kept[path], path)

    def fullscreen_run(self):
        """A scale too large is lowered, and fullscreen by F11 with no window manager."""
        display_width, display_height = 1280, 1024
        self.start_display("%dx%dx24" % (display_width, display_height))
        self.open_window("--scale", "4")
        windowed = self.wait_for_geometry("scale 4 lowered to 2 on 1280x1024",
                                          (None, None, 2 * WIDTH, 2 * PICTURE_HEIGHT))
        time.sleep(0.2)
        if "does not fit the display" not in self.game_errors():
            raise Failure("the lowered scale was not reported: " + self.game_errors())
        self.press("F11")
        self.wait_for_geometry("F11 fills the display", (0, 0, display_width, display_height))
        # Fitted, stacked (2.6 times the DS's pixels against 2.5 side by side), the help line
        # hidden.
        expected = self.headless_screens(TITLE_SCRIPT)
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            screens, root = self.screens_on_display((display_width, display_height), "stacked",
                                                    False)
            if screens == expected:
                break
            if time.monotonic() > deadline:
                self.keep("fullscreen", screens, expected)
                raise Failure("fullscreen does not show the title fitted in the middle of the "
                              "display (pictures in %s)" % self.out)
            time.sleep(0.1)
        self.press("F11")
        self.wait_for_geometry("F11 brings the window back", windowed)
        self.close_window()

    def side_by_side_picture(self, scale):
        """The window's screens as the runner writes them (upper above lower), from a window
        showing them side by side at `scale`."""
        _, _, width, height = self.geometry()
        shot = self.capture(self.window, width, height)
        left, gap_left = crop(shot, width, 0, 0, WIDTH * scale, SCREEN_HEIGHT * scale), None
        right = crop(shot, width, (WIDTH + GAP) * scale, 0, WIDTH * scale, SCREEN_HEIGHT * scale)
        gap_left = crop(shot, width, WIDTH * scale, 0, GAP * scale, SCREEN_HEIGHT * scale)
        return left + right, gap_left, shot

    def wait_side_by_side(self, what, expected, scale):
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            self.check_alive()
            screens, gap, shot = self.side_by_side_picture(scale)
            if screens == expected and gap == GAP_RGB * (len(gap) // 3):
                return shot
            if time.monotonic() > deadline:
                self.keep(what, screens, expected)
                raise Failure("%s: the window never showed the runner's screens side by side "
                              "at scale %d (pictures in %s)" % (what, scale, self.out))
            time.sleep(0.05)

    def layout_run(self, display, scale, stacked_scale):
        """A display where side by side gives the larger scale; the key list as an overlay."""
        display_width, display_height = display
        # The help line shown again, as a first run has it.
        settings = os.path.join(self.config, "zovrantequimbles", "settings.ini")
        if os.path.exists(settings):
            os.remove(settings)
        self.start_display("%dx%dx24" % display)
        recording = os.path.join(self.work, "layout-%d.keys" % display_width)
        self.open_window("--record", recording)
        side_width = (2 * WIDTH + GAP) * scale
        side_height = (SCREEN_HEIGHT + HINT_HEIGHT) * scale
        self.wait_for_geometry("side by side on %dx%d" % display,
                               (None, None, side_width, side_height))
        self.wait_side_by_side("title side by side", scaled(self.headless_screens(TITLE_SCRIPT),
                                                            scale), scale)
        self.press("Return")
        field = scaled(self.headless_screens(FIELD_SCRIPT), scale)
        shown = self.wait_side_by_side("first field side by side", field, scale)
        self.press("F1")
        deadline = time.monotonic() + SETTLE_SECONDS
        while self.side_by_side_picture(scale)[2][:3] != LIST_BACKGROUND:
            if time.monotonic() > deadline:
                raise Failure("F1 did not show the key list side by side")
            time.sleep(0.05)
        self.press("Left")
        self.press("Escape")
        time.sleep(0.3)  # long enough for a wrong Esc to end the window
        self.check_alive()
        self.wait_side_by_side("Esc closed the key list; Left did not reach the game", field,
                               scale)
        hint_top = SCREEN_HEIGHT * scale * side_width * 3
        self.press("F12")
        path = self.read_stdout_line(10)
        if not path or not os.path.isfile(path):
            raise Failure("F12 printed %r, not a screenshot's path" % path)
        deadline = time.monotonic() + SETTLE_SECONDS
        while self.side_by_side_picture(scale)[2][hint_top:] == shown[hint_top:]:
            if time.monotonic() > deadline:
                raise Failure("F12 said nothing where the help line is")
            time.sleep(0.05)
        self.press("F9")
        stacked = (None, None, WIDTH * stacked_scale, (PICTURE_HEIGHT + HINT_HEIGHT) * stacked_scale)
        self.wait_for_geometry("F9 stacks the screens", stacked)
        self.wait_for_setting(settings, "layout = stacked", "F9's choice")
        self.close_window()
        with open(recording) as kept:
            text = kept.read()
        if "left" in text:
            raise Failure("Left pressed with the key list open reached the recording:\n" + text)
        if "start" not in text:
            raise Failure("the recording lacks the Start that was pressed:\n" + text)
        # The next run opens as F9 left it, though side by side would be larger; F9 back to the
        # larger is the window's own choice again.
        self.open_window()
        self.wait_for_geometry("F9's choice remembered", stacked)
        self.press("F9")
        self.wait_for_geometry("F9 back side by side", (None, None, side_width, side_height))
        self.wait_for_setting(settings, "layout = auto", "F9 back to the window's own choice")
        self.close_window()

    def small_side_by_side_run(self):
        """--scale 1 where side by side is the larger: the window opens side by side at 1 and
        draws it so, rather than the stacked screens cropped to its size."""
        self.open_window("--scale", "1")
        self.wait_for_geometry("--scale 1 side by side",
                               (None, None, 2 * WIDTH + GAP, SCREEN_HEIGHT + HINT_HEIGHT))
        self.wait_side_by_side("--scale 1 side by side", self.headless_screens(TITLE_SCRIPT), 1)
        self.close_window()

    def wait_for_setting(self, path, line, what):
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            try:
                with open(path) as settings:
                    text = settings.read()
            except FileNotFoundError:
                text = ""
            if re.search("^%s$" % re.escape(line), text, re.MULTILINE):
                return
            if time.monotonic() > deadline:
                raise Failure("settings.ini does not remember %s as %r:\n%s" % (what, line, text))
            time.sleep(0.05)

    def screens_on_display(self, display, arrangement, hint):
        """Both screens as the runner writes them, read back from the root window of a display
        the window fills, fitted as the window's rule places them: centred with the help line
        if shown. Also the whole capture."""
        display_width, display_height = display
        root = self.capture("root", display_width, display_height)
        return read_back(root, display_width, fitted_layout(display, arrangement, hint),
                         arrangement), root

    def fit_window_run(self, display, arrangement):
        """--scale fit opens the window as large as nine tenths of the display allow, in the
        layout that is larger so; what it shows, read back at the DS's pixels, is the runner's,
        with the gap in its grey."""
        self.start_display("%dx%dx24" % display)
        self.open_window("--scale", "fit")
        room = (display[0] * 9 // 10, display[1] * 9 // 10)
        width, height = fitted_size(room, arrangement, True)
        self.wait_for_geometry("--scale fit on %dx%d" % display, (None, None, width, height))
        # Within its own size the window fits the picture anew, maybe a pixel narrower.
        layout = fitted_layout((width, height), arrangement, True)
        title = self.headless_screens(TITLE_SCRIPT)
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            shot = self.capture(self.window, width, height)
            screens = read_back(shot, width, layout, arrangement)
            # The middle of the gap, fitted too.
            side = arrangement == "side by side"
            gap_x = layout[0] + (int((WIDTH + GAP / 2) * layout[2] / layout[4]) if side
                                 else layout[2] // 2)
            gap_y = layout[1] + (layout[3] // 4 if side
                                 else int((SCREEN_HEIGHT + GAP / 2) * layout[3] / layout[5]))
            gap = shot[(gap_y * width + gap_x) * 3:(gap_y * width + gap_x) * 3 + 3]
            if screens == title and gap == GAP_RGB:
                break
            if time.monotonic() > deadline:
                self.keep("fit %dx%d" % display, screens, title)
                raise Failure("--scale fit on %dx%d: the window read back at the DS's pixels "
                              "is not the runner's title, or the gap not grey (pictures in %s)"
                              % (display[0], display[1], self.out))
            time.sleep(0.05)
        self.shot("fit %dx%d" % display, shot, width)
        self.close_window()

    def full_display_run(self, display, arrangement, windowed, by_flag):
        """Fullscreen on a display takes the layout and the size that show the screens largest,
        help line included, fitted and sharp: read back at the DS's pixels, the runner's; with the line hidden by H, F12's notice stands for its
        seconds over the foot of the screens, then goes; F11 brings the window back."""
        display_width, display_height = display
        what = "%dx%d fullscreen" % display
        settings = os.path.join(self.config, "zovrantequimbles", "settings.ini")
        if os.path.exists(settings):
            os.remove(settings)
        self.start_display("%dx%dx24" % display)
        self.open_window(*(["--fullscreen"] if by_flag else []))
        if not by_flag:
            self.wait_for_geometry(what + ": the window first", (None, None, *windowed))
            self.press("F11")
        self.wait_for_geometry(what, (0, 0, display_width, display_height))
        title = self.headless_screens(TITLE_SCRIPT)
        shown = self.wait_on_display(what, display, arrangement, True, title)
        left, top, width, height = fitted_layout(display, arrangement, True)[:4]
        if (width, height) != fitted_size(display, arrangement, True) or \
                (width != display_width and height != display_height):
            raise Failure("%s: the screens are fitted to %dx%d, not the display's side"
                          % (what, width, height))
        self.shot(what + " help line", shown, display_width)

        self.press("h")
        self.wait_for_setting(settings, "hint = hidden", "the help line hidden")
        self.wait_on_display(what + " without the help line", display, arrangement, False,
                             title)
        self.press("F12")
        pressed = time.monotonic()
        path = self.read_stdout_line(10)
        if not path or not os.path.isfile(path):
            raise Failure("%s: F12 printed %r, not a screenshot's path" % (what, path))
        # The notice covers the foot of the screens, in the help line's colour, and nothing else.
        foot = SCREEN_HEIGHT - HINT_HEIGHT
        row = WIDTH * 3
        deadline = pressed + SETTLE_SECONDS
        while True:
            screens, root = self.screens_on_display(display, arrangement, False)
            lower = len(title) // 2
            told = screens[lower + foot * row:] != title[lower + foot * row:]
            if told:
                break
            if time.monotonic() > deadline:
                self.keep(what + " no notice", screens, title)
                raise Failure("%s: F12 said nothing over the screens' foot with the help line "
                              "hidden (pictures in %s)" % (what, self.out))
            time.sleep(0.05)
        self.shot(what + " F12 notice", root, display_width)
        # Stacked, the lower screen's foot; side by side, a line of 65 columns over both feet.
        untouched = [(0, foot * row), (lower, lower + foot * row)]
        if arrangement == "stacked":
            untouched.append((foot * row, lower))
        if any(screens[start:end] != title[start:end] for start, end in untouched):
            self.keep(what + " notice", screens, title)
            raise Failure("%s: F12's notice covers more than the foot of the screens (pictures "
                          "in %s)" % (what, self.out))
        if HELP_RGB not in set(screens[i:i + 3] for i in range(lower + foot * row, len(screens), 3)):
            raise Failure("%s: F12's notice is not in the help line's colour" % what)
        self.wait_on_display(what + ": the notice gone", display, arrangement, False, title)
        lasted = time.monotonic() - pressed
        if lasted < NOTICE_SECONDS - 1:
            raise Failure("%s: F12's notice went after %.1f s, not its %d"
                          % (what, lasted, NOTICE_SECONDS))
        self.press("F11")
        self.wait_for_geometry(what + ": F11 brings the window back", (None, None, *windowed))
        self.close_window()

    def wait_on_display(self, what, display, arrangement, hint, expected):
        deadline = time.monotonic() + SETTLE_SECONDS
        while True:
            self.check_alive()
            screens, root = self.screens_on_display(display, arrangement, hint)
            if screens == expected:
                return root
            if time.monotonic() > deadline:
                self.keep(what, screens, expected)
                raise Failure("%s: the display never showed the runner's screens %s, fitted "
                              "(pictures in %s)" % (what, arrangement, self.out))
            time.sleep(0.1)

    def shot(self, what, rgb, width):
        """A picture for a person to look at, when asked for with --shots."""
        if self.args.shots:
            os.makedirs(self.args.shots, exist_ok=True)
            write_png(os.path.join(self.args.shots, what.replace(" ", "-") + ".png"), rgb, width,
                      len(rgb) // (3 * width))

    def start(self, scenario):
        """A work folder of the scenario's own, with its pictures folder named in
        user-dirs.dirs, and the pictures of an earlier failure removed."""
        self.make_work("zq-window-e2e-")
        self.out = os.path.join(self.args.out, scenario)
        shutil.rmtree(self.out, ignore_errors=True)
        with open(os.path.join(self.config, "user-dirs.dirs"), "w") as dirs:
            dirs.write('XDG_PICTURES_DIR="$HOME/Bilder"\n')

    def finish(self):
        self.stop_all()
        shutil.rmtree(self.work, ignore_errors=True)


def on_small_display(scenario):
    """The scenario on the 1024x768 display the window opens at scale 1 on."""
    def run(session):
        session.start_display("1024x768x24")
        return scenario(session)
    return run


def told_settings(settings, scenario):
    """The scenario with settings.ini holding this text."""
    def run(session):
        session.write_settings(settings)
        return scenario(session)
    return run


def against_default_help_line(scenario):
    def run(session):
        session.plain_help = session.default_help_line()
        return scenario(session)
    return run


def play(session):
    session.first_run()
    return "holding Right for %.1f s walked %d cells" % (HOLD_SECONDS, session.walked)


def side_by_side_at_scale_1(session):
    session.start_display("1366x768x24")
    session.small_side_by_side_run()


HIDDEN_HELP_LINE = "[window]\nhint = hidden\n"

# Each its own CTest, desktop_window.<name>, in a work folder and on displays of its own.
SCENARIOS = {
    "play": on_small_display(play),
    "remembered_hint_no_repeat": on_small_display(
        told_settings(HIDDEN_HELP_LINE, lambda session: session.second_run())),
    "bad_settings": on_small_display(against_default_help_line(
        told_settings(BAD_SETTINGS, lambda session: session.bad_settings_run()))),
    "where_am_i": on_small_display(lambda session: session.where_am_i_run()),
    "diagonal_keys": on_small_display(lambda session: session.diagonal_run()),
    "field_review": on_small_display(lambda session: session.field_review_run()),
    "key_bound_beside_up": on_small_display(against_default_help_line(
        told_settings("[keys]\nUp = Up, W\n", lambda session: session.rebound_run()))),
    "high_contrast": on_small_display(told_settings(
        "[window]\ncolours = high-contrast\n", lambda session: session.high_contrast_run())),
    "fifo_settings": on_small_display(
        told_settings("", lambda session: session.fifo_run())),
    # The help line hidden: a window of 2 x 392 at scale 2.
    "scale_lowered_and_f11": told_settings(HIDDEN_HELP_LINE,
                                           lambda session: session.fullscreen_run()),
    # Nine tenths of each side is the room: 2 side by side against 1 stacked; 3 to 2.
    "side_by_side_1366x768": lambda session: session.layout_run((1366, 768), 2, 1),
    "side_by_side_1920x1080": lambda session: session.layout_run((1920, 1080), 3, 2),
    "side_by_side_scale_1": side_by_side_at_scale_1,
    # Fullscreen, by flag or F11, against the window first opened on the display.
    "fullscreen_1366x768_by_flag": lambda session: session.full_display_run(
        (1366, 768), "side by side", (1040, 424), by_flag=True),
    "fullscreen_1920x1080_by_f11": lambda session: session.full_display_run(
        (1920, 1080), "side by side", (1560, 636), by_flag=False),
    "fullscreen_1080x1920_by_f11": lambda session: session.full_display_run(
        (1080, 1920), "stacked", (768, 1236), by_flag=False),
    # --scale fit windowed: as large as nine tenths of the display allow, in its shape.
    "fit_window_1366x768": lambda session: session.fit_window_run((1366, 768), "side by side"),
    "fit_window_1920x1080": lambda session: session.fit_window_run((1920, 1080), "side by side"),
    "fit_window_phone": lambda session: session.fit_window_run((1080, 1920), "stacked"),
}


THING_WORDS = re.compile(r"^'(.)'(?: \([a-z ]*(?:, )?(?:\d+ of \d+)?\))?: "
                         r"(?:(\d+) (left|right))?(?:, )?(?:(\d+) (up|down))?[;.]$")


def check_answer(lines, state):
    """W's answer as read: the robot's cell, then five things under their list's title, each a
    quoted glyph with its offset along each axis, the last ending the answer; nothing cut."""
    text = [line.strip() for line in lines if line.strip()]
    robot = state["robot"]
    cell = "Robot at column %d, row %d." % (robot["x"] + 1, robot["y"] + 1)
    if text[:2] != [cell, "Untouched:"]:
        raise Failure("W's answer does not begin with the robot's cell %r: %s" % (cell, text))
    things = []
    for line in text[2:]:
        if line == "Touched:":
            continue
        if things and not things[-1].endswith((";", ".")):
            things[-1] += " " + line  # a thing wrapped onto a second line
        else:
            things.append(line)
    if len(things) != 5 or not things[-1].endswith("."):
        raise Failure("W's answer does not list five things to its end: %s" % text)
    field = [state["kitten"]] + state["items"]
    for thing in things:
        found = THING_WORDS.match(thing)
        if not found:
            raise Failure("W's answer has a thing it does not read as one: %r" % thing)
        dx = int(found.group(2) or 0) * (-1 if found.group(3) == "left" else 1)
        dy = int(found.group(4) or 0) * (-1 if found.group(5) == "up" else 1)
        if not any(item["glyph"] == ord(found.group(1)) and item["x"] - robot["x"] == dx and
                   item["y"] - robot["y"] == dy for item in field):
            raise Failure("W's answer says %r, which no thing on the field is" % thing)


GOLD_RGB = bytes((0xFF, 0xD7, 0x00))


def check_outline(shot, field, column, row):
    """The upper screen at scale 1 is the runner's but for the review's outline in gold, on
    the cell's last column and row and on those before it."""
    left, right = max(0, column * 8 - 1), column * 8 + 7
    top, bottom = (row + 1) * 8 - 1, (row + 1) * 8 + 7
    for y in range(SCREEN_HEIGHT):
        for x in range(WIDTH):
            at = (y * WIDTH + x) * 3
            edge = left <= x <= right and top <= y <= bottom and (
                x in (left, right) or y in (top, bottom))
            wanted = GOLD_RGB if edge else field[at:at + 3]
            if shot[at:at + 3] != wanted:
                raise Failure("the upper screen at %d,%d is %s, not %s (the outline at column %d, "
                              "row %d)" % (x, y, shot[at:at + 3].hex(), wanted.hex(), column, row))


def fitted_size(area, arrangement, hint):
    """The picture and help line at the largest size with their shape that fits `area`, each
    side the scale-1 side times one ratio, rounded down."""
    side = arrangement == "side by side"
    content = (2 * WIDTH + GAP if side else WIDTH,
               (SCREEN_HEIGHT if side else PICTURE_HEIGHT) + (HINT_HEIGHT if hint else 0))
    if area[0] * content[1] <= area[1] * content[0]:
        over, under = area[0], content[0]
    else:
        over, under = area[1], content[1]
    return content[0] * over // under, content[1] * over // under


def fitted_layout(area, arrangement, hint):
    """(left, top, width, height) of the fitted picture and help line, centred in `area`, and
    the scale-1 size it stands for."""
    width, height = fitted_size(area, arrangement, hint)
    side = arrangement == "side by side"
    content = (2 * WIDTH + GAP if side else WIDTH,
               (SCREEN_HEIGHT if side else PICTURE_HEIGHT) + (HINT_HEIGHT if hint else 0))
    return ((area[0] - width) // 2, (area[1] - height) // 2, width, height) + content


def read_back(rgb, rgb_width, layout, arrangement):
    """Both screens at the DS's pixels, upper above lower, from a picture fitted at `layout`:
    each DS pixel the picture's pixel at its centre, where a sharp fit keeps its colour."""
    left, top, width, height, content_width, content_height = layout
    side = arrangement == "side by side"
    columns = [left + int((x + 0.5) * width / content_width) for x in range(content_width)]
    rows = [top + int((y + 0.5) * height / content_height) for y in range(content_height)]
    out = []
    for screen in (0, 1):
        for y in range(SCREEN_HEIGHT):
            row = rows[y + (0 if side or screen == 0 else SCREEN_HEIGHT + GAP)]
            first = (WIDTH + GAP) * screen if side else 0
            start = row * rgb_width
            out.extend(rgb[(start + columns[first + x]) * 3:(start + columns[first + x]) * 3 + 3]
                       for x in range(WIDTH))
    return b"".join(out)


def png_rgb(path):
    try:
        return png_image.read_rgb(path)
    except (OSError, ValueError) as error:
        raise Failure("cannot read %s: %s" % (path, error))


write_png = png_image.write_rgb


# The item colours high contrast shows lighter, as the DS's widened to 8 bits and as shown.
HIGH_CONTRAST = {
    (0x00, 0x00, 0xA5): (0x64, 0x95, 0xED),  # blue as cornflower blue
    (0x5A, 0x5A, 0xFF): (0x84, 0x70, 0xFF),  # light blue as light slate blue
    (0xA5, 0x00, 0x00): (0xFF, 0x63, 0x47),  # red as tomato
    (0xA5, 0x00, 0xA5): (0xDA, 0x70, 0xD6),  # magenta as orchid
    (0xA5, 0x5A, 0x00): (0xCD, 0x85, 0x3F),  # brown as peru
    (0x5A, 0x5A, 0x5A): (0x80, 0x80, 0x80),  # dark grey as grey
}


def high_contrast(rgb):
    table = {bytes(ds): bytes(shown) for ds, shown in HIGH_CONTRAST.items()}
    return b"".join(table.get(rgb[i:i + 3], rgb[i:i + 3]) for i in range(0, len(rgb), 3))


def split_picture(shot, scale=1):
    """Both screens, upper above lower as the headless runner writes them, and the gap."""
    row = WIDTH * scale * 3
    screen = SCREEN_HEIGHT * scale * row
    gap = GAP * scale * row
    return shot[:screen] + shot[screen + gap:2 * screen + gap], shot[screen:screen + gap]


def scaled(rgb, scale):
    rows = []
    for y in range(len(rgb) // (WIDTH * 3)):
        line = rgb[y * WIDTH * 3:(y + 1) * WIDTH * 3]
        wide = b"".join(line[x:x + 3] * scale for x in range(0, len(line), 3))
        rows.extend([wide] * scale)
    return b"".join(rows)


def crop(rgb, width, left, top, crop_width, crop_height):
    return b"".join(rgb[((top + y) * width + left) * 3:((top + y) * width + left + crop_width) * 3]
                    for y in range(crop_height))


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
    parser.add_argument("--shots", help="a folder for the pictures looked at, for a person")
    args = scenarios.parse(parser, list(SCENARIOS))
    args.window, args.headless = os.path.abspath(args.window), os.path.abspath(args.headless)
    for tool in ("Xvfb", "xdotool", "import", "xprop"):
        if shutil.which(tool) is None:
            print("window_e2e: FAIL: %s is not installed (scripts/packages-test.txt)" % tool,
                  file=sys.stderr)
            return 1
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # CTest's timeout: still clean up

    def run_one(name):
        session = Run(args)
        session.start(name)
        try:
            return SCENARIOS[name](session)
        finally:
            session.finish()
    return scenarios.run_each("window_e2e", args.scenarios, run_one,
                              (Failure, OSError, subprocess.SubprocessError))


if __name__ == "__main__":
    sys.exit(main())
