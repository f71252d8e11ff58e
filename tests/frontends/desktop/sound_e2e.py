#!/usr/bin/env python3
"""The window's sounds end to end, on a virtual X display, heard through SDL's disk audio
driver, which writes to a file what the window plays: a recording replayed with --sounds sounds
exactly as the libretro core sounds it, cue for cue and sample for sample (the silence the
device plays between cues aside); `speak = yes` in settings.ini turns them on too, and
--no-sounds off again; without either the window opens no sound device; F6 turns them on in
play, from then on sounding as the core does, and off again.

usage: sound_e2e.py [--scenario NAME]... --window PATH --headless PATH --probe PATH --core PATH
       sound_e2e.py --list
Each scenario is a CTest of its own, desktop_sound.NAME, with its own display."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "helpers"))
import scenarios  # noqa: E402
import home_window  # noqa: E402
import sound_samples  # noqa: E402
import virtual_display  # noqa: E402
from scenarios import Failure  # noqa: E402

CLOCK = "12:34:56"
# A new field, steps, the edge and a bump or two: every cue but kitten's.
GAME = ("wait 30 start wait 60 left wait 20 left wait 20 up wait 20 right wait 20 down wait 20 "
        "up wait 20 up wait 20 right wait 20 right wait 90")
SETTLE_SECONDS = 30


def wait_until(condition, what, seconds=SETTLE_SECONDS):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise Failure("%s did not happen within %d s" % (what, seconds))
        time.sleep(0.05)


class Game:
    """The recording every scenario plays, and how the core sounds it."""

    def __init__(self, args, work):
        self.recording = os.path.join(work, "game.keys")
        subprocess.run([args.headless, "--clock", CLOCK, "--keys", GAME, "--record",
                        self.recording], check=True, stdout=subprocess.DEVNULL, timeout=60)
        state = subprocess.run([args.headless, "--clock", CLOCK, "--keys", GAME, "--state"],
                               check=True, capture_output=True, text=True, timeout=60).stdout
        self.frames = int(json.loads(state)["frame"])
        self.core = sound_samples.sounding(sound_samples.core_samples(
            [args.probe], args.core, self.recording, self.frames + 60,
            os.path.join(work, "core.raw")))


class Window(home_window.HomeWindow):
    def __init__(self, args, work, display, name, arguments, settings=None):
        # No speech-dispatcher: speech, where asked, says once that it is missing.
        super().__init__(args.window, work, display, name, arguments, settings=settings,
                         env=lambda home: {
                             "SDL_AUDIODRIVER": "disk",
                             "SDL_DISKAUDIOFILE": os.path.join(home, "heard.raw"),
                             "SPEECHD_ADDRESS": "unix_socket:" + os.path.join(home, "none")})
        self.heard = os.path.join(self.home, "heard.raw")

    def sounding(self):
        if not os.path.exists(self.heard):
            return []
        return sound_samples.sounding(sound_samples.read(self.heard))

    def seconds_heard(self):
        return os.path.getsize(self.heard) / 4 / sound_samples.RATE \
            if os.path.exists(self.heard) else 0


def sounds_as_the_core(window, game):
    """Waits for the window to have played as long as the replay lasts, then compares."""
    seconds = (game.frames + 60) / 59.8261
    wait_until(lambda: window.seconds_heard() > seconds, "%.1f s of sound" % seconds)
    wait_until(lambda: window.sounding() == game.core, "the core's cues", seconds=5)


def replayed(args, work, display, game):
    window = Window(args, work, display, "replayed", ["--sounds", "--replay", game.recording])
    try:
        sounds_as_the_core(window, game)
    except Failure as failure:
        raise Failure("%s: the window's %s; the core's %s" % (
            failure, sound_samples.describe(sound_samples.read(window.heard)),
            sound_samples.describe(game.core)))
    window.close()


def with_speech(args, work, display, game):
    window = Window(args, work, display, "speech", ["--replay", game.recording],
                    settings="[window]\nspeak = yes\n")
    sounds_as_the_core(window, game)
    window.close()
    quiet = Window(args, work, display, "quiet", ["--no-sounds", "--replay", game.recording],
                   settings="[window]\nspeak = yes\n")
    time.sleep((game.frames + 30) / 59.8261)  # the replay's length: nothing to wait for
    quiet.close()
    if os.path.exists(quiet.heard):
        raise Failure("--no-sounds opened the sound device")


def by_key(args, work, display, game):
    # F6 as soon as the window is there: from then on it sounds as the core does.
    window = Window(args, work, display, "key", ["--replay", game.recording])
    window.press("F6")
    seconds = (game.frames + 60) / 59.8261
    wait_until(lambda: window.seconds_heard() > seconds, "%.1f s of sound after F6" % seconds)
    heard = window.sounding()
    if not heard or heard != game.core[len(game.core) - len(heard):]:
        raise Failure("after F6 the window's %s; the core's %s" % (
            sound_samples.describe(sound_samples.read(window.heard)),
            sound_samples.describe(game.core)))
    # And F6 again turns them off: the step then is not heard.
    window.press("F6")
    window.press("Left")
    time.sleep(1)  # a step's cue and its ping take half a second
    if window.sounding() != heard:
        raise Failure("a step was heard after F6 turned the sounds off")
    window.close()


SCENARIOS = {"replayed": replayed, "with_speech": with_speech, "by_key": by_key}


def main():
    parser = argparse.ArgumentParser()
    for flag in ("--window", "--headless", "--probe", "--core"):
        parser.add_argument(flag, required=True)
    args = scenarios.parse(parser, list(SCENARIOS))
    for name in ("window", "headless", "probe", "core"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    for tool in ("xdotool", "Xvfb"):
        if shutil.which(tool) is None:
            print("sound_e2e.py: %s is missing (scripts/packages-test.txt)" % tool)
            return 1

    def run_one(name):
        work = tempfile.mkdtemp(prefix="zq-sound-")
        started = virtual_display.start_xvfb("1280x1024x24", ["-r"])
        try:
            if started is None:
                raise Failure("Xvfb did not start")
            SCENARIOS[name](args, work, started[1], Game(args, work))
        except (Failure, subprocess.TimeoutExpired, subprocess.CalledProcessError) as failure:
            raise Failure("%s (work left in %s)" % (failure, work))
        finally:
            if started:
                virtual_display.stop(started[0])
        shutil.rmtree(work, ignore_errors=True)
    return scenarios.run_each("sound_e2e.py", args.scenarios, run_one)


if __name__ == "__main__":
    sys.exit(main())
