#!/usr/bin/env python3
"""The libretro core through libretro-probe, our own small frontend, against the headless
runner: the frame after n runs must be the runner's after n frames (the title, a walk, a bump,
the ending), with the keys given through the input callback; a save state taken mid-game and
loaded in another process must give the same next frames as never stopping; a recording as
content must play to the runner's last frame and then hand the keys to the player.

--probe may be a command line ("wine64 libretro-probe.exe"), so that the same checks run the
core built for another system."""

import argparse
import json
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "helpers"))
from field_walk import walk_to_bump  # noqa: E402
import png_image  # noqa: E402
import sound_samples  # noqa: E402
from wine_server import WineServerFailed, one_wine_server  # noqa: E402

CLOCK = "12:34:56"
GAP_RGB = bytes([0x2C, 0x2C, 0x34])
WIDTH, SCREEN_HEIGHT = 256, 192


class Failure(Exception):
    pass


class Checks:
    def __init__(self, arguments):
        self.probe_command = shlex.split(arguments.probe)
        self.core = arguments.core
        self.runner = arguments.headless
        self.out = Path(arguments.out)
        shutil.rmtree(self.out, ignore_errors=True)
        self.out.mkdir(parents=True)
        self.failures = []
        self.count = 0

    # ---- the programs --------------------------------------------------------------------

    def path(self, name):
        return str(self.out / name)

    def probe(self, *steps, expect=0):
        command = self.probe_command + [self.core, *map(str, steps)]
        # Output into files, not pipes: Wine's helper processes, which outlive the probe, would
        # hold a pipe open.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as errors:
            ended = subprocess.run(command, stdout=out, stderr=errors, timeout=240)
            out.seek(0)
            errors.seek(0)
            result = subprocess.CompletedProcess(command, ended.returncode,
                                                 out.read().decode(), errors.read().decode())
        if result.returncode != expect:
            raise Failure("%s ended with %d (expected %d): %s" % (
                " ".join(command), result.returncode, expect, result.stderr.strip()[-800:]))
        return result

    def run_runner(self, *arguments):
        result = subprocess.run([self.runner, *map(str, arguments)], capture_output=True,
                                text=True, timeout=120)
        if result.returncode != 0:
            raise Failure("the runner failed: " + result.stderr.strip())
        return result.stdout

    def runner_frame(self, name, keys, frames, clock=CLOCK):
        """The runner's picture after the script and `frames` more, as RGB bytes."""
        png = self.path(name + "-runner.png")
        self.run_runner("--clock", clock, "--keys", keys, "--frames", frames, "--png", png)
        return png_image.read_rgb(png)

    @staticmethod
    def read_ppm(path):
        data = Path(path).read_bytes()
        parts = data.split(b"\n", 3)
        if parts[0] != b"P6" or parts[2] != b"255":
            raise Failure("%s is not a PPM of 8-bit channels" % path)
        width, height = map(int, parts[1].split())
        return width, height, parts[3]

    def core_frame(self, name, *steps):
        ppm = self.path(name + "-core.ppm")
        self.probe(*steps, "--frame", ppm)
        return self.read_ppm(ppm)

    # ---- the checks ----------------------------------------------------------------------

    def check(self, name, function):
        self.count += 1
        try:
            function()
            print("PASS", name)
        except Failure as failure:
            print("FAIL %s: %s" % (name, failure))
            self.failures.append(name)

    def same_picture(self, name, core, expected, size=(WIDTH, 2 * SCREEN_HEIGHT)):
        width, height, pixels = core
        if (width, height) != size:
            raise Failure("%s: the core's frame is %dx%d, not %dx%d" % (name, width, height,
                                                                       *size))
        if pixels != expected:
            Path(self.path(name + "-expected.rgb")).write_bytes(expected)
            differing = sum(1 for i in range(0, len(expected), 3)
                            if pixels[i:i + 3] != expected[i:i + 3])
            raise Failure("%s: %d pixels differ from the runner's (pictures in %s)" % (
                name, differing, self.out))


def plan_walks(checks, start_keys):
    """The walk into the nearest item and from there into kitten, planned from the runner."""
    state = json.loads(checks.run_runner("--clock", CLOCK, "--keys", start_keys, "--state"))
    robot = (state["robot"]["x"], state["robot"]["y"])
    kitten = (state["kitten"]["x"], state["kitten"]["y"])
    items = [(item["x"], item["y"]) for item in state["items"]]
    blocked = set(items) | {kitten}
    bumps = [walk_to_bump(robot, item, blocked) for item in items]
    to_item, beside = min((b for b in bumps if b), key=lambda b: len(b[0]))
    to_kitten, _ = walk_to_bump(beside, kitten, blocked)
    return " ".join(to_item), " ".join(to_kitten)


def main():
    parser = argparse.ArgumentParser()
    for flag in ("--probe", "--core", "--headless", "--out"):
        parser.add_argument(flag, required=True)
    checks = Checks(parser.parse_args())
    try:
        with one_wine_server(checks.probe_command):
            return run_checks(checks)
    except WineServerFailed as failure:
        print("FAIL " + str(failure))
        return 1


def run_checks(checks):
    fixed = ["--option", "zovrantequimbles_clock=fixed time",
             "--option", "zovrantequimbles_clock_hour=12",
             "--option", "zovrantequimbles_clock_minute=34",
             "--option", "zovrantequimbles_clock_second=56",
             "--option", "zovrantequimbles_repeat=off"]
    start = "wait 20 start wait 12"
    to_item, to_kitten = plan_walks(checks, start)
    walk = "%s %s wait 10" % (start, to_item)
    whole_game = "%s %s wait 10 %s" % (start, to_item, to_kitten)

    def frames_of(keys):
        return int(json.loads(checks.run_runner("--clock", CLOCK, "--keys", keys, "--state"))
                   ["frame"])

    def declared():
        info = checks.probe("--info").stdout.splitlines()
        facts = set(info)
        for fact in ("name zovrantequimbles", "extensions keys", "fullpath 0", "size 256x384",
                     "max 512x392", "fps 59.8261", "no-game yes", "pixel-format 1",
                     "input %d Start" % 3, "input 8 A", "input 0 B", "input 10 L",
                     "input 11 R", "input 2 Select", "input 4 Up", "input 5 Down",
                     "input 6 Left", "input 7 Right"):
            if fact not in facts:
                raise Failure("the core did not declare %r: %s" % (fact, info))
        # Its states are of one size all along a session: no quirk of a variable size.
        if any(line.startswith("quirks ") for line in info):
            raise Failure("the core declared serialization quirks: %s" % info)
        keys = [line.split()[1] for line in info if line.startswith("option ")]
        for key in ("zovrantequimbles_layout", "zovrantequimbles_clock",
                    "zovrantequimbles_clock_hour", "zovrantequimbles_clock_minute",
                    "zovrantequimbles_clock_second", "zovrantequimbles_repeat",
                    "zovrantequimbles_sounds"):
            if key not in keys:
                raise Failure("no core option %s: %s" % (key, keys))
        for line in info:
            if line.startswith("option ") and line.count("|") + 1 >= 128:
                raise Failure("an option with 128 values or more: " + line[:80])
    checks.check("what the core declares", declared)

    def options_v2():
        # A frontend that takes core options v2: each option in its category with a line of
        # help, the same keys and values; the fixed time's parts listed only while it is fixed.
        info = checks.probe("--newer", "--info").stdout.splitlines()
        categories = [line.split()[1] for line in info if line.startswith("category ")]
        if categories != ["screens", "keys", "clock", "sound"]:
            raise Failure("the categories are %s" % categories)
        plain = {line.split()[1]: line for line in checks.probe("--info").stdout.splitlines()
                 if line.startswith("option ")}
        for line in (line for line in info if line.startswith("option-v2 ")):
            key, category, rest = line.split(" ", 3)[1:]
            label, help_line, default, values = rest.split(" | ")
            if category not in categories or len(help_line) < 20:
                raise Failure("%s: no category or no help: %s" % (key, line))
            if plain.get(key) != "option %s %s; %s" % (key, label, values) or \
                    not values.startswith(default + "|"):
                raise Failure("%s differs from its plain variable: %s" % (key, line))
        parts = ["zovrantequimbles_clock_" + part for part in ("hour", "minute", "second")]
        if any("hidden " + part not in info for part in parts):
            raise Failure("the fixed time is listed with the system's clock: %s" % info)
        fixed_now = checks.probe("--newer", "--run", 2, "--option",
                                 "zovrantequimbles_clock=fixed time", "--info").stdout
        if any("shown " + part not in fixed_now.splitlines() for part in parts):
            raise Failure("the fixed time is not listed once the clock is fixed: " + fixed_now)
    checks.check("core options v2", options_v2)

    def frames_equal(name, keys, extra):
        total = frames_of(keys) + extra
        expected = checks.runner_frame(name, keys, extra)
        checks.same_picture(name, checks.core_frame(name, *fixed, "--keys", keys, "--run", total),
                            expected)
    checks.check("the title, first frame", lambda: frames_equal("title-1", "wait 1", 0))
    checks.check("the title", lambda: frames_equal("title", "wait 40", 0))
    checks.check("a walk into an item", lambda: frames_equal("walk", walk, 3))
    checks.check("the ending", lambda: frames_equal("ending", whole_game, 50))
    checks.check("a fresh game after the ending",
                 lambda: frames_equal("second-game", whole_game + " wait 400 start", 30))

    def clock_option():
        keys = start + " right"
        expected = checks.runner_frame("clock-option", keys, 0, clock="01:02:03")
        core = checks.core_frame("clock-option", "--option", "zovrantequimbles_clock=fixed time",
                                 "--option", "zovrantequimbles_clock_hour=01",
                                 "--option", "zovrantequimbles_clock_minute=02",
                                 "--option", "zovrantequimbles_clock_second=03",
                                 "--keys", keys, "--run", frames_of(keys))
        checks.same_picture("clock-option", core, expected)
    checks.check("the clock option", clock_option)

    def system_clock():
        # The core reads the local time as it starts: one of the seconds the probe ran in.
        import time
        before = int(time.time())
        core = checks.core_frame("system-clock", "--keys", start, "--run", frames_of(start))
        after = int(time.time())
        for second in range(before, after + 1):
            clock = time.strftime("%H:%M:%S", time.localtime(second))
            expected = checks.runner_frame("system-clock", start, 0, clock=clock)
            if core[2] == expected:
                return
        checks.same_picture("system-clock", core, expected)
    checks.check("the system's clock by default", system_clock)

    def layouts():
        keys = walk
        total = frames_of(keys)
        expected = checks.runner_frame("layout", keys, 0)
        row = WIDTH * 3
        upper, lower = expected[:SCREEN_HEIGHT * row], expected[SCREEN_HEIGHT * row:]
        gap = checks.core_frame("layout-gap", *fixed, "--option",
                                "zovrantequimbles_layout=one above the other with a gap",
                                "--keys", keys, "--run", total)
        checks.same_picture("layout-gap", gap, upper + GAP_RGB * (WIDTH * 8) + lower,
                            (WIDTH, 2 * SCREEN_HEIGHT + 8))
        side = b"".join(upper[y * row:(y + 1) * row] + lower[y * row:(y + 1) * row]
                        for y in range(SCREEN_HEIGHT))
        beside = checks.core_frame("layout-side", *fixed, "--option",
                                   "zovrantequimbles_layout=side by side",
                                   "--keys", keys, "--run", total)
        checks.same_picture("layout-side", beside, side, (2 * WIDTH, SCREEN_HEIGHT))
        # Changed during play: the frontend is told the new size.
        info = checks.probe(*fixed, "--run", 5, "--option",
                            "zovrantequimbles_layout=side by side", "--run", 1, "--info").stdout
        if "geometry 512x192" not in info.splitlines():
            raise Failure("a layout changed in play did not set the geometry: " + info)
        # The whole av info, for the frontend to size its window; the largest size as before.
        if "av-info 512x192 max 512x392" not in info.splitlines():
            raise Failure("a layout changed in play did not set the av info: " + info)
        checks.probe(*fixed, "--run", 5, "--option", "zovrantequimbles_layout=side by side",
                     "--run", 1, "--frame", checks.path("changed-side.ppm"))
        width, height, _ = checks.read_ppm(checks.path("changed-side.ppm"))
        if (width, height) != (2 * WIDTH, SCREEN_HEIGHT):
            raise Failure("the frame after the change is %dx%d" % (width, height))
    checks.check("the layouts", layouts)

    def key_repeat():
        hold = start + " hold right 75"
        total = frames_of(hold)
        held = checks.core_frame("repeat-on", *fixed, "--option", "zovrantequimbles_repeat=on",
                                 "--keys", hold, "--run", total)
        for taps in range(2, 20):
            keys = start + " right*%d" % taps
            if checks.runner_frame("repeat-taps", keys, 0) == held[2]:
                return
        raise Failure("holding Right walked no whole number of cells")
    checks.check("holding a direction walks", key_repeat)

    def recording_as_content():
        recording = checks.path("game.keys")
        checks.run_runner("--clock", CLOCK, "--keys", whole_game, "--record", recording)
        length = frames_of(whole_game)
        expected = checks.runner_frame("content", "@" + recording, 30)
        # Its clock line wins over the option.
        core = checks.core_frame("content", "--option", "zovrantequimbles_clock=fixed time",
                                 "--content", recording, "--run", length + 30)
        checks.same_picture("content", core, expected)
        # A recording of any size: past the 16 MiB that ?replay= downloads on the page.
        padded = Path(checks.path("padded.keys"))
        padded.write_text(Path(recording).read_text() + "# a long game's notes\n" * (800 << 10))
        core = checks.core_frame("padded", "--content", str(padded), "--run", length + 30)
        checks.same_picture("padded", core, expected)
        # Then the keys are the player's: Start on the ending, a step in the next game.
        more = Path(checks.path("game-and-more.keys"))
        tail = " wait 400 start wait 12 left"
        more.write_text(Path(recording).read_text() + tail + "\n")
        extra = frames_of(whole_game + tail) - length
        expected = checks.runner_frame("handover", "@" + str(more), 10)
        core = checks.core_frame("handover", "--content", recording,
                                 "--keys", "wait %d %s" % (length, tail),
                                 "--run", length + extra + 10)
        checks.same_picture("handover", core, expected)
    checks.check("a recording as content, then the player", recording_as_content)

    def bad_content():
        bad = Path(checks.path("bad.keys"))
        bad.write_text("clock 12:34:56\nwait 3\nhold sideways 4\n")
        for newer in ((), ("--newer",)):
            result = checks.probe(*newer, "--content", str(bad), "--start", expect=3)
            told = [line for line in result.stderr.splitlines()
                    if line.startswith("message: ")]
            if not told or "line 3" not in told[0] or "sideways" not in told[0]:
                raise Failure("the message on screen does not name the line and token: " +
                              result.stderr)
    checks.check("a bad recording is refused", bad_content)

    def save_states():
        total = frames_of(whole_game) + 40
        for name, at in (("title", 10), ("walk", frames_of(walk) - 3), ("ending",
                                                                         total - 20)):
            state = checks.path("%s.state" % name)
            steps = [*fixed, "--keys", whole_game, "--run", at, "--save", state]
            straight = checks.core_frame("state-%s-straight" % name, *steps,
                                         "--run", total - at)
            expected = checks.runner_frame("state-%s" % name, whole_game, 40)
            checks.same_picture("state-%s-straight" % name, straight, expected)
            # Another process: as across a restart of the frontend.
            loaded = checks.core_frame("state-%s-loaded" % name, *fixed, "--keys", whole_game,
                                       "--load", state, "--at", at, "--run", total - at)
            checks.same_picture("state-%s-loaded" % name, loaded, expected)
            next_frame = checks.core_frame("state-%s-next" % name, *fixed, "--keys",
                                           whole_game, "--load", state, "--at", at,
                                           "--run", 1)
            checks.same_picture("state-%s-next" % name, next_frame,
                                next_runner(checks, whole_game, at + 1))
    checks.check("save states", save_states)

    def state_while_held():
        # Mid-repeat, with a press still waiting for the game's look: the key stages' memory
        # must come back too, not only the game.
        hold = start + " hold right 1 wait 1 hold down 1 wait 2 hold right 75 wait 20"
        total = frames_of(hold)
        repeat = ["--option", "zovrantequimbles_repeat=on"]
        begin = frames_of(start)
        for at in [*range(begin, begin + 7), begin + 33, begin + 40]:
            state = checks.path("held.state")
            straight = checks.core_frame("held-straight", *repeat, "--keys", hold, "--run", at,
                                         "--save", state, "--run", total - at)
            loaded = checks.core_frame("held-loaded", *repeat, "--keys", hold, "--load", state,
                                       "--at", at, "--run", total - at)
            checks.same_picture("held-loaded", loaded, straight[2])
    checks.check("a save state while a direction is held", state_while_held)

    def state_during_content():
        recording = checks.path("state-content.keys")
        checks.run_runner("--clock", CLOCK, "--keys", whole_game, "--record", recording)
        state = checks.path("content.state")
        checks.probe("--content", recording, "--run", frames_of(walk), "--save", state)
        total = frames_of(whole_game) + 30
        loaded = checks.core_frame("content-state", "--load", state, "--run",
                                   total - frames_of(walk))
        checks.same_picture("content-state", loaded, checks.runner_frame(
            "content-state", whole_game, 30))
    checks.check("a save state while a recording plays, loaded without it",
                 state_during_content)

    def refused_states():
        state = Path(checks.path("good.state"))
        checks.probe(*fixed, "--keys", walk, "--run", 100, "--save", state)
        good = state.read_bytes()
        # Where the recording ends: what follows is the game copied whole (for the process that
        # saved it only) and the zeros that keep every state the same size.
        recording_end = 12 + 54 + 8 + int.from_bytes(good[66:74], "little")
        # The packed recording opens with its clock's hour, minute and second.
        if good[74:77] != bytes([12, 34, 56]):
            raise Failure("the recording does not open with its clock: %r" % good[74:77])
        cases = {"another version": good[:8] + bytes([4, 0, 0, 0]) + good[12:],
                 "cut short": good[:recording_end - 5],
                 "not a state": b"hello",
                 "a damaged recording": good[:76] + bytes([99]) + good[77:]}
        for name, data in cases.items():
            bad = Path(checks.path("bad.state"))
            bad.write_bytes(data)
            result = checks.probe(*fixed, "--keys", walk, "--run", 50, "--load", bad, expect=3)
            if "message: The save state was not loaded: " not in result.stderr:
                raise Failure("%s: no reason shown: %s" % (name, result.stderr))
        # The game goes on as if nothing had been tried.
        core = checks.core_frame("refused-state", *fixed, "--keys", walk, "--run", 50,
                                 "--run", 0)
        checks.same_picture("refused-state", core, next_runner(checks, walk, 50))
    checks.check("save states of another version or damaged are refused", refused_states)

    def sounds():
        # Off by default: silence, 48,000 samples a second. On: cues starting at the first
        # sample of their frame's block, the same with run-ahead looking two frames ahead, and
        # none left sounding by a state loaded from a slot.
        steps = [*fixed, "--keys", whole_game, "--run", frames_of(whole_game) + 60]
        info = checks.probe(*steps, "--audio", checks.path("off.raw"), "--info").stdout
        if "rate 48000" not in info.splitlines():
            raise Failure("the core does not send 48,000 samples a second: " + info)
        off = sound_samples.read(checks.path("off.raw"))
        frames = frames_of(whole_game) + 60
        if len(off) != 2 * sound_samples.samples_before(frames + 1) or any(off):
            raise Failure("with the option off: %d samples, not silence of %d" % (
                len(off), 2 * sound_samples.samples_before(frames + 1)))
        on = ["--option", "zovrantequimbles_sounds=on"]
        checks.probe(*on, *steps, "--audio", checks.path("on.raw"))
        heard = sound_samples.read(checks.path("on.raw"))
        runs = sound_samples.runs(heard)
        blocks = {sound_samples.samples_before(frame) for frame in range(1, frames + 2)}
        # A cue's first sample is silent, as it rises from nothing.
        if len(runs) < 4 or runs[0][0] - 1 not in blocks or max(map(abs, heard)) >= 32767:
            raise Failure("the cues heard: %s" % runs[:8])
        checks.probe(*on, "--run-ahead", 2, *steps, "--audio", checks.path("ahead.raw"))
        if sound_samples.read(checks.path("ahead.raw")) != heard:
            raise Failure("run-ahead changed what is heard")
        # A slot saved in silence two frames before the first cue, loaded while it sounds: the
        # cue stops, and starts again whole when the game comes to its event again.
        first = next(frame for frame in range(1, frames + 2)
                     if sound_samples.samples_before(frame) == runs[0][0] - 1)
        state = checks.path("quiet.state")
        checks.probe(*on, *fixed, "--keys", whole_game, "--run", first - 2, "--save", state,
                     "--run", 6, "--load", state, "--at", first - 2, "--run", 6,
                     "--audio", checks.path("loaded.raw"))
        loaded = sound_samples.read(checks.path("loaded.raw"))
        expected = heard[:2 * sound_samples.samples_before(first + 5)] + \
            heard[2 * sound_samples.samples_before(first - 1):2 * sound_samples.samples_before(first + 5)]
        if loaded != expected:
            raise Failure("a state loaded mid-cue: not silence, then the cue whole again")
    checks.check("sounds", sounds)

    print("%d of %d checks passed" % (checks.count - len(checks.failures), checks.count))
    return 1 if checks.failures else 0


def next_runner(checks, keys, frames):
    """The runner's picture after exactly `frames` frames of the script (cut or extended)."""
    length = int(json.loads(checks.run_runner("--clock", CLOCK, "--keys", keys, "--state"))
                 ["frame"])
    if frames >= length:
        return checks.runner_frame("next", keys, frames - length)
    recording = checks.path("cut.keys")
    checks.run_runner("--clock", CLOCK, "--keys", keys, "--record", recording)
    return checks.runner_frame("next", cut_script(Path(recording).read_text(), frames), 0)


def cut_script(recording, frames):
    """The first `frames` frames of a recording, as a script."""
    out, left = [], frames
    for line in recording.splitlines():
        words = line.split()
        if not words or words[0].startswith("#") or words[0] == "clock":
            continue
        count = int(words[-1])
        take = min(count, left)
        if take:
            out.append(" ".join(words[:-1] + [str(take)]))
        left -= take
    if left:
        out.append("wait %d" % left)
    return " ".join(out)


if __name__ == "__main__":
    sys.exit(main())
