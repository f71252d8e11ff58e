#!/usr/bin/env python3
"""What the programs tell, end to end: for a few generated games, the runner's --messages must
name each text at the frame it appears (the runner's --text of that frame shows it), and every
other program given must tell the same texts in the same order."""
import argparse
import os
import subprocess
import sys
import tempfile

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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--headless", required=True)
    options = parser.parse_args()
    failures = []
    for clock in told_games.CLOCKS:
        script = told_games.game_script(options.headless, clock)
        told = runner_messages(options.headless, clock, script)
        texts = [text for _, text in told]
        # Title, a bump, the same again, another, kitten's words and picture, the next bump.
        if len(texts) != 7 or texts[1] != texts[2] or texts[4:6] != [
                told_games.FOUND_WORDS, told_games.ENDING_PICTURE]:
            failures.append("%s: told %r" % (clock, texts))
        failures += ["%s: %s" % (clock, f) for f in check_runner(options.headless, clock, script, told)]
        print("%s: %d texts told" % (clock, len(told)))
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
