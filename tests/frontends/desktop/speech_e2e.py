#!/usr/bin/env python3
"""The window's speech end to end, against a real speech-dispatcher that the test starts on a
socket of its own, whose one output module writes each text it is given to a file: with
--speak, the window must speak what the runner's --messages tells for the same games, in the
same order, and answer W in words; the recording it keeps, W pressed all along, must replay in
the runner to the same game; `speak = yes` in settings.ini speaks too, F5 turns speech off and
on, saying so both ways; the first words name Start's key and F1 (once speech is on, if it
started off), a new field and a step the edge stops are spoken, and W lists as its flag and
setting say; with no speech-dispatcher to reach, the window says so once and plays on; and a
server that stops answering (its client library then waits for ever) holds up neither the game
nor Esc; R's review speaks each cell the arrows move it to and F the field's numbered rows, the
recording holding none of those keys.

usage: speech_e2e.py [--scenario NAME]... --window PATH --headless PATH
       speech_e2e.py --list
Each scenario is a CTest of its own, desktop_speech.NAME, with its own display and server."""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "helpers"))
sys.path.insert(0, os.path.join(here, "..", "..", "words"))
import home_window  # noqa: E402
import scenarios  # noqa: E402
import told_games  # noqa: E402
import virtual_display  # noqa: E402
from scenarios import Failure  # noqa: E402

SETTLE_SECONDS = 20
# The slow module's voice: the text begun, a pause for its words, the text finished.
SLOW_VOICE = """printf '%%s\\n' "$1" >> %s
sleep "$(printf '%%s\\n' "$1" | awk '{ words += NF } END { print words * %s }')"
printf '%%s\\n' "$1" >> %s
"""
# At 11:11:11, Start and Down put the robot beside this item, Left bumps it.
BESIDE_A_FENCE = "11:11:11"
FENCE = "It's a fence around nothing."
# Games played through the window: two of the planned clocks keep the test short.
CLOCKS = told_games.CLOCKS[:2]
KEYS = {"start": "Return", "up": "Up", "down": "Down", "left": "Left", "right": "Right",
        "where": "w", "speech": "F5"}


def wait_until(condition, what, seconds=SETTLE_SECONDS):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise Failure("%s did not happen within %d s" % (what, seconds))
        time.sleep(0.02)


class SpeechServer:
    """speech-dispatcher on its own socket, with a module that writes what it is to say; given
    `seconds_per_word`, it takes that long a word, as a voice does, and writes each text it
    finishes in `said` too (one cut off is not)."""

    def __init__(self, work, seconds_per_word=None):
        self.spoken = os.path.join(work, "spoken")
        self.said = os.path.join(work, "said")
        self.socket = os.path.join(work, "speechd.sock")
        config = os.path.join(work, "speechd")
        home = os.path.join(work, "speechd-home")
        os.makedirs(os.path.join(config, "modules"))
        os.makedirs(home)
        with open(os.path.join(config, "speechd.conf"), "w") as out:
            out.write('AddModule "recorder" "sd_generic" "recorder.conf"\n'
                      'DefaultModule recorder\nAudioOutputMethod "libao"\n')
        with open(os.path.join(config, "modules", "recorder.conf"), "w") as out:
            # One text a line, whole: no splitting at sentences.
            if seconds_per_word is None:
                out.write('GenericExecuteSynth "echo \\\'$DATA\\\' >> %s"\n' % self.spoken)
            else:
                voice = os.path.join(work, "voice.sh")
                with open(voice, "w") as script:
                    script.write(SLOW_VOICE % (self.spoken, seconds_per_word, self.said))
                out.write('GenericExecuteSynth "sh %s \\\'$DATA\\\'"\n' % voice)
            out.write('GenericDelimiters "|"\nGenericMaxChunkLength 100000\n')
            out.write('AddVoice "en" "MALE1" "recorder"\n')
        with open(os.path.join(home, ".libao"), "w") as out:
            out.write("default_driver=null\n")
        open(self.spoken, "w").close()
        self.log = open(os.path.join(work, "speechd.log"), "wb")
        self.process = subprocess.Popen(
            ["speech-dispatcher", "-s", "-t", "600", "-c", "unix_socket", "-S", self.socket,
             "-C", config], env=dict(os.environ, HOME=home), stdout=self.log,
            stderr=subprocess.STDOUT)
        wait_until(lambda: os.path.exists(self.socket) or self.process.poll() is not None,
                   "speech-dispatcher's socket")
        if self.process.poll() is not None:
            raise Failure("speech-dispatcher did not start (log in %s)" % self.log.name)

    def lines(self):
        with open(self.spoken, errors="replace") as spoken:
            return [line.rstrip("\n") for line in spoken]

    def finished(self):
        if not os.path.exists(self.said):
            return []
        with open(self.said, errors="replace") as said:
            return [line.rstrip("\n") for line in said]

    def stop(self):
        virtual_display.stop(self.process)
        self.log.close()


class Window(home_window.HomeWindow):
    def __init__(self, args, work, display, name, arguments, speechd_address, settings=None):
        super().__init__(args.window, work, display, name, arguments, settings=settings,
                         keys=KEYS,
                         env=lambda home: {"SPEECHD_ADDRESS": "unix_socket:" + speechd_address})


def spoken_games(args, work, display, server):
    for clock in CLOCKS:
        plan = told_games.plan_game(args.headless, clock)
        wanted = told_games.runner_texts(args.headless, clock, plan.key_script())
        before = len(server.lines())
        recording = os.path.join(work, "game-%s.keys" % clock.replace(":", ""))
        window = Window(args, work, display, "speak-" + clock.replace(":", ""),
                        ["--clock", clock, "--speak", "--record", recording], server.socket)
        told = told_games.drive(plan, window.press, lambda: server.lines()[before:],
                                "window " + clock)
        window.close()
        if told != wanted:
            raise Failure("%s: the window spoke %r, the runner told %r" % (clock, told, wanted))
        # W all along changed nothing: the recording replays to the same texts.
        replayed = told_games.runner_texts(args.headless, clock, "@" + recording)
        if replayed[:len(wanted)] != wanted:
            raise Failure("%s: the window's recording replays to %r" % (clock, replayed))
        print("speech_e2e.py: %s: %d texts spoken as the runner told them" % (clock, len(told)))


def settings_and_key(args, work, display, server):
    before = len(server.lines())
    window = Window(args, work, display, "settings", ["--clock", "12:34:56"], server.socket,
                    settings="[window]\nspeak = yes\n")
    new = lambda: server.lines()[before:]  # noqa: E731
    wait_until(lambda: len(new()) >= 1, "the title spoken with speak = yes")
    window.press("speech")  # off, which it says
    wait_until(lambda: "Speech off" in new(), "F5 turning speech off")
    window.press("where")
    window.press("speech")  # on again, which it says
    wait_until(lambda: "Speech on" in new(), "F5 turning speech back on")
    window.press("where")
    wait_until(lambda: new()[-1].startswith("Robot at the title"), "W spoken once speech is on")
    spoken = new()
    window.close()
    if sum(line.startswith("Robot at") for line in spoken) != 1:
        raise Failure("W was spoken while speech was off: %r" % spoken)


def greeting_turned_on(args, work, display, server):
    """Speech off at start: the greeting, which the first frame told to no one, is spoken once
    F5 turns speech on, after "Speech on", and not again when it is turned off and on."""
    before = len(server.lines())
    window = Window(args, work, display, "greeting-later", ["--clock", "12:34:56"], server.socket)
    new = lambda: server.lines()[before:]  # noqa: E731
    time.sleep(1)  # the title, and the frame that would have told the greeting, long shown
    window.press("speech")
    greeting = "Start is Return. F1 lists the keys."
    wait_until(lambda: greeting in new(), "the greeting once speech is on")
    window.press("speech")
    window.press("speech")
    wait_until(lambda: new().count("Speech on") == 2, "F5 turning speech off and on again")
    window.press("where")
    wait_until(lambda: new()[-1].startswith("Robot at the title"), "W spoken")
    spoken = new()
    window.close()
    if spoken[:2] != ["Speech on", greeting] or spoken.count(greeting) != 1:
        raise Failure("with speech turned on later the window spoke %r" % spoken)


def edge_walk(state):
    """The key name and the steps that take the robot straight to the field's edge through
    empty cells, the shortest such way."""
    taken = {(t["x"], t["y"]) for t in [state["kitten"]] + state["items"]}
    ways = []
    for name, dx, dy in (("left", -1, 0), ("right", 1, 0), ("up", 0, -1), ("down", 0, 1)):
        x, y, steps = state["robot"]["x"], state["robot"]["y"], 0
        while 0 <= x + dx < 32 and 0 <= y + dy < 23 and (x + dx, y + dy) not in taken:
            x, y, steps = x + dx, y + dy, steps + 1
        if not (0 <= x + dx < 32 and 0 <= y + dy < 23):
            ways.append((steps, name))
    return min(ways)


def greeting_and_changes(args, work, display, server):
    """The first words name Start's key and F1; Start's new field is spoken with the robot's
    cell, a step the edge stops as that edge, and W lists as --where-count (a flag) and
    where-untouched (settings.ini) set it, as the runner's --where does."""
    clock = "12:34:56"
    field = "wait 30 start wait 30"
    state = told_games.state(args.headless, clock, field)
    steps, key = edge_walk(state)
    edge = {"left": "Left edge.", "right": "Right edge.", "up": "Top edge.",
            "down": "Bottom edge."}[key]
    before = len(server.lines())
    window = Window(args, work, display, "greeting",
                    ["--clock", clock, "--speak", "--no-repeat", "--where-count", "1"],
                    server.socket, settings="[window]\nwhere-untouched = only\n")
    new = lambda: server.lines()[before:]  # noqa: E731
    wait_until(lambda: len(new()) >= 2, "the greeting and the title")
    if new()[0] != "Start is Return. F1 lists the keys.":
        raise Failure("the first words spoken were %r" % new()[0])
    window.press("start")
    robot = state["robot"]
    new_field = "New field. Robot at column %d, row %d." % (robot["x"] + 1, robot["y"] + 1)
    wait_until(lambda: new_field in new(), new_field)
    for _ in range(steps + 1):
        window.press(key)
        time.sleep(0.15)
    wait_until(lambda: new()[-1:] == [edge], edge)
    window.press("where")
    walked = "%s %s*%d" % (field, key, steps + 1)
    wanted = subprocess.run([args.headless, "--clock", clock, "--keys", walked, "--where",
                             "--where-count", "1", "--where-untouched", "only"], check=True,
                            capture_output=True, text=True).stdout.strip()
    wait_until(lambda: new()[-1:] == [wanted], "W as the runner's %r" % wanted)
    window.close()


def key_list_spoken(args, work, display, server):
    """F1's list is spoken while speech is on, each entry a sentence, wrapped ones whole."""
    before = len(server.lines())
    window = Window(args, work, display, "key-list", ["--clock", "12:34:56", "--speak"],
                    server.socket)
    new = lambda: server.lines()[before:]  # noqa: E731
    wait_until(lambda: len(new()) >= 1, "the title spoken")
    window.press("F1")
    wait_until(lambda: any(line.startswith("Keys (Esc, F1 or a click closes).") for line in new()),
               "F1's list spoken")
    window.press("Escape")  # closes the list
    spoken = next(line for line in new() if line.startswith("Keys ("))
    window.close()
    for entry in ["Start: Return, Space, Keypad Enter.", "Hold a direction to walk.",
                  "Not used by the game:", "F5: speech on or off"]:
        if entry not in spoken:
            raise Failure("F1's list spoken lacks %r: %r" % (entry, spoken))


def hung_server(args, work, display, server):
    """The server stopped: the window's speech thread waits for it, the window does not."""
    server.process.send_signal(signal.SIGSTOP)
    try:
        recording = os.path.join(work, "hung.keys")
        window = Window(args, work, display, "hung", ["--clock", "12:34:56", "--speak",
                                                      "--record", recording], server.socket)
        for name in ["where", "where", "start", "where", "left", "where"]:
            window.press(name)
        # The game went on: the recording, written as it goes, holds Start and the step.
        wanted = ["hold start", "hold left"]
        wait_until(lambda: os.path.exists(recording) and all(
            word in open(recording).read() for word in wanted), "play with the server stopped")
        began = time.monotonic()
        window.close()
        if time.monotonic() - began > 5:
            raise Failure("Esc took %.1f s with the server stopped" % (time.monotonic() - began))
    finally:
        server.process.send_signal(signal.SIGCONT)


def field_review(args, work, display, server):
    clock = "12:34:56"
    field = subprocess.run([args.headless, "--clock", clock, "--keys", "wait 30 start wait 30",
                            "--state"], check=True, capture_output=True, text=True).stdout
    robot = json.loads(field)["robot"]
    before = len(server.lines())
    recording = os.path.join(work, "review.keys")
    window = Window(args, work, display, "review", ["--clock", clock, "--speak", "--record",
                                                    recording], server.socket)
    new = lambda: server.lines()[before:]  # noqa: E731
    wait_until(lambda: len(new()) >= 1, "the title spoken")
    window.press("start")
    start = "Robot, column %d, row %d." % (robot["x"] + 1, robot["y"] + 1)
    deadline = time.monotonic() + SETTLE_SECONDS
    while not any(line.startswith("Review:") for line in new()):
        if time.monotonic() > deadline:
            raise Failure("R never started a review: %r" % new())
        window.press("r")  # until the field is shown
        time.sleep(0.3)
    review = [line for line in new() if line.startswith("Review:")]
    if len(review) != 1 or not review[0].endswith(start):
        raise Failure("the review began %r, not at %r" % (review, start))
    step = "Left" if robot["x"] > 0 else "Right"
    column = robot["x"] + (-1 if step == "Left" else 1)
    window.press(step)
    wait_until(lambda: new()[-1].endswith("column %d, row %d." % (column + 1, robot["y"] + 1)),
               "the cell %s of the robot spoken" % step)
    window.press("Escape")
    wait_until(lambda: new()[-1] == "Review ended.", "Esc ending the review")
    window.press("f")
    wait_until(lambda: new()[-1].startswith("Row 23:"), "F's rows spoken")
    rows = [line.split(":")[0] for line in new() if line.startswith("Row ")]
    window.close()
    if rows != ["Row %2d" % number for number in range(1, 24)]:
        raise Failure("F spoke the rows %r" % rows)
    holds = [line.split()[1] for line in open(recording) if line.startswith("hold ")]
    if holds != ["start"]:
        raise Failure("the recording made while reviewing holds %s, not Start alone" % holds)


def no_server(args, work, display):
    window = Window(args, work, display, "no-server", ["--clock", "12:34:56", "--speak"],
                    os.path.join(work, "no-such.sock"))
    wait_until(lambda: "no speech-dispatcher running" in window.errors(), "the missing server said")
    for name in ["where", "start", "speech", "speech", "where"]:
        window.press(name)
    window.close()
    said = window.errors().count("no speech-dispatcher running")
    if said != 1:
        raise Failure("the missing server was said %d times: %s" % (said, window.errors()))


def cut_off(args, work, display, server):
    """Speech slow as a voice (the module takes a while a word): Start cuts the title off; at
    11:11:11, Left held two seconds against an item speaks its text once and "Again." at most
    once; W then is spoken at once, cutting off what is still said."""
    window = Window(args, work, display, "cut-off", ["--clock", BESIDE_A_FENCE, "--speak"],
                    server.socket)
    started = server.lines
    wait_until(lambda: any(text.startswith("In this game") for text in started()),
               "the title begun")

    def answer_other_than(answer):
        """W asked until its answer, begun, is a field's other than `answer`."""
        deadline = time.monotonic() + SETTLE_SECONDS
        while time.monotonic() < deadline:
            before = len(started())
            window.press("where")
            time.sleep(0.2)
            answers = [text for text in started()[before:] if text.startswith("Robot at column")]
            if answers and answers[-1] != answer:
                return answers[-1]
        raise Failure("W never answered on the field but %r: %r" % (answer, started()))

    window.press("start")
    on_field = answer_other_than(None)
    window.press("down")
    answer_other_than(on_field)
    window.xdotool("keydown", "Left")
    time.sleep(2)  # the hold itself
    window.xdotool("keyup", "Left")
    asked = time.monotonic()
    before = len(started())
    window.press("where")
    wait_until(lambda: any(text.startswith("Robot at column") for text in started()[before:]),
               "W answered after the hold", seconds=5)
    waited = time.monotonic() - asked
    spoken, done = started(), server.finished()
    window.close()
    title = next(text for text in spoken if text.startswith("In this game"))
    if title in done:
        raise Failure("Start did not cut off the title: %r" % done)
    if spoken.count(FENCE) != 1 or spoken.count("Again.") > 1:
        raise Failure("Left held against the item spoke %r" % spoken)
    print("speech_e2e.py: Left held 2 s: the item spoken %d time(s), \"Again.\" %d; W begun "
          "%.2f s after the key" % (spoken.count(FENCE), spoken.count("Again."), waited))
    if waited > 1.5:
        raise Failure("W after the hold waited %.1f s" % waited)


# Each its own CTest, desktop_speech.<name>; all but the last against a server of their own.
SCENARIOS = {
    "spoken_games": spoken_games,
    "settings_and_key": settings_and_key,
    "greeting_and_changes": greeting_and_changes,
    "greeting_turned_on": greeting_turned_on,
    "hung_server": hung_server,
    "field_review": field_review,
    "cut_off": cut_off,
    "key_list_spoken": key_list_spoken,
    "no_server": lambda args, work, display, server: no_server(args, work, display),
}
WITHOUT_SERVER = ("no_server",)
# Those whose server speaks as slowly as a voice.
SLOW_SECONDS_PER_WORD = {"cut_off": 0.2}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--window", required=True)
    parser.add_argument("--headless", required=True)
    args = scenarios.parse(parser, list(SCENARIOS))
    args.window, args.headless = os.path.abspath(args.window), os.path.abspath(args.headless)
    for tool in ("speech-dispatcher", "xdotool", "Xvfb"):
        if shutil.which(tool) is None:
            print("speech_e2e.py: %s is missing (scripts/packages-test.txt)" % tool)
            return 1

    def run_one(name):
        work = tempfile.mkdtemp(prefix="zq-speech-")
        started = virtual_display.start_xvfb("1280x1024x24", ["-r"])
        server = None
        try:
            if started is None:
                raise Failure("Xvfb did not start")
            if name not in WITHOUT_SERVER:
                server = SpeechServer(work, SLOW_SECONDS_PER_WORD.get(name))
            SCENARIOS[name](args, work, started[1], server)
        except (Failure, AssertionError, subprocess.TimeoutExpired) as failure:
            raise Failure("%s (work left in %s)" % (failure, work))
        finally:
            if server:
                server.stop()
            if started:
                virtual_display.stop(started[0])
        shutil.rmtree(work, ignore_errors=True)
    return scenarios.run_each("speech_e2e.py", args.scenarios, run_one)


if __name__ == "__main__":
    sys.exit(main())
