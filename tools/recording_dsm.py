#!/usr/bin/env python3
"""Converts a recording to a DeSmuME movie (.dsm) and back.

    recording_dsm.py to-dsm RECORDING MOVIE [--date YYYY-MM-DD] [--boot-frames N]
    recording_dsm.py to-recording MOVIE RECORDING [--boot-frames N]

A recording is a key script (`hold KEYS N`, `wait N`, taps, `KEYS*N`, `# comments`) with a
`clock HH:MM:SS` line: frame by frame the keys the game was given. A movie is DeSmuME's text
format: header lines `key value` (`version 1`, `rtcStart YYYY-MM-DDTHH:MM:SSZ` for the clock at
power-on, ...), then one line a frame, `|c|RLDUTSBAYXWEG XXX YYY Z MMM|`: the command (0), the
pad as letters or dots (Right Left Down Up sTart Select B A Y X, W and E the L and R
shoulders, G the debug key), the touch screen's X, Y and whether it is touched, and the
microphone. Movie frames count from the emulator's reset; --boot-frames puts that many empty
frames before the recording's first (and drops them on the way back). X, Y, the debug key,
the touch screen and the microphone are not keys of the game's key register: a movie that
uses them is converted without them, and the recording says so in a comment.

Bad input gets one line on stderr naming the file and line, exit status 2, and no output file.
"""
import argparse
import hashlib
import os
import re
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from keypad_bits import KEY_NAMES  # noqa: E402 (the key register's order, bit 0 first)

VERSION = "0.1.0"
PAD_LETTERS = "RLDUTSBAYXWEG"
# The movie pad's letters for the register's bits.
LETTER_OF_KEY = {"right": "R", "left": "L", "down": "D", "up": "U", "start": "T",
                 "select": "S", "b": "B", "a": "A", "l": "W", "r": "E"}
KEY_OF_LETTER = {letter: key for key, letter in LETTER_OF_KEY.items()}
NOT_KEYS = {"Y": "Y", "X": "X", "G": "the debug key"}
TAP_DOWN, TAP_UP = 4, 4
MAX_COUNT = 8_000_000
DEFAULT_DATE = "2030-01-02"


class BadInput(Exception):
    pass


# ---- recordings ------------------------------------------------------------------------

def parse_keys(combination):
    bits = 0
    for name in combination.split("+"):
        if name.lower() not in KEY_NAMES:
            return None
        bits |= 1 << KEY_NAMES.index(name.lower())
    return bits


def parse_count(text):
    if not re.fullmatch(r"[0-9]{1,12}", text) or int(text) > MAX_COUNT:
        return None
    return int(text)


def read_recording(path):
    """(clock 'HH:MM:SS' or None, the keys of every frame as register bits)."""
    try:
        with open(path, encoding="utf-8") as source:
            text = source.read()
    except (OSError, UnicodeDecodeError) as error:
        raise BadInput(f"cannot read recording '{path}': {getattr(error, 'strerror', error)}")
    tokens = []
    for number, line in enumerate(text.splitlines(), 1):
        tokens += [(token, number) for token in line.split("#", 1)[0].split()]
    frames, clock = [], None

    def bad(message, number):
        raise BadInput(f"{path}:{number}: {message}")

    def count_after(index, word):
        if index >= len(tokens):
            bad(f"'{word}' needs a number of frames", tokens[-1][1])
        value = parse_count(tokens[index][0])
        if value is None:
            bad(f"bad frame count '{tokens[index][0]}' after '{word}'", tokens[index][1])
        return value

    i = 0
    while i < len(tokens):
        token, number = tokens[i]
        word = token.lower()
        if word == "clock":
            if frames or clock is not None or i + 1 >= len(tokens):
                bad("a clock line must come once, before the first key or wait", number)
            clock = tokens[i + 1][0]
            if not re.fullmatch(r"([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]", clock):
                bad(f"bad clock '{clock}' after 'clock'", number)
            i += 2
        elif word == "wait":
            frames += [0] * count_after(i + 1, "wait")
            i += 2
        elif word == "hold":
            if i + 1 >= len(tokens) or parse_keys(tokens[i + 1][0]) is None:
                bad("'hold' needs known keys and a number of frames", number)
            frames += [parse_keys(tokens[i + 1][0])] * count_after(i + 2, "hold")
            i += 3
        else:
            keys, _, repeat = token.partition("*")
            bits = parse_keys(keys)
            repeats = parse_count(repeat) if repeat else 1
            if bits is None or repeats is None:
                bad(f"unknown key or bad repeat in '{token}'", number)
            frames += ([bits] * TAP_DOWN + [0] * TAP_UP) * repeats
            i += 1
        if len(frames) > MAX_COUNT:
            bad(f"the recording is longer than {MAX_COUNT} frames", number)
    return clock, frames


def key_names(bits):
    return "+".join(name for bit, name in enumerate(KEY_NAMES) if bits >> bit & 1)


def recording_text(clock, frames, notes):
    lines = [f"# recorded by recording_dsm.py {VERSION}, from a DeSmuME movie"]
    lines += [f"# {note}" for note in notes]
    lines.append(f"clock {clock}")
    start = 0
    while start < len(frames):
        end = start
        while end < len(frames) and frames[end] == frames[start]:
            end += 1
        lines.append(f"hold {key_names(frames[start])} {end - start}" if frames[start]
                     else f"wait {end - start}")
        start = end
    return "\n".join(lines) + "\n"


# ---- movies ----------------------------------------------------------------------------

def pad_text(bits):
    pressed = {LETTER_OF_KEY[name] for bit, name in enumerate(KEY_NAMES) if bits >> bit & 1}
    return "".join(letter if letter in pressed else "." for letter in PAD_LETTERS)


def movie_text(clock, frames, date, boot_frames, source_name):
    digest = hashlib.sha256(repr((clock, frames)).encode()).hexdigest()
    guid = f"{digest[:8]}-{digest[8:12]}-{digest[12:16]}-{digest[16:20]}-{digest[20:32]}"
    header = [
        "version 1",
        "emuVersion 0",
        "rerecordCount 0",
        "romFilename zovrantequimbles",
        "romChecksum 00000000",
        "romSerial NTR-KZQE-USA",
        f"guid {guid}",
        "useExtBios 0",
        "advancedTiming 1",
        f"rtcStart {date}T{clock}Z",
        f"comment converted from {os.path.basename(source_name)} by recording_dsm.py {VERSION}",
    ]
    lines = [f"|0|{pad_text(0)} 000 000 0 000|"] * boot_frames
    lines += [f"|0|{pad_text(bits)} 000 000 0 000|" for bits in frames]
    return "\n".join(header + lines) + "\n"


FRAME_LINE = re.compile(r"\|(\d+)\|([A-Z.]{13}) *(\d+) +(\d+) +(\d+)(?: +(\d+))? *\|")


def read_movie(path):
    """(clock 'HH:MM:SS', frames as register bits, notes on what was left out)."""
    try:
        with open(path, encoding="utf-8") as source:
            lines = source.read().splitlines()
    except (OSError, UnicodeDecodeError) as error:
        raise BadInput(f"cannot read movie '{path}': {getattr(error, 'strerror', error)}")
    header, frames, dropped = {}, [], set()
    for number, line in enumerate(lines, 1):
        if not line.strip():
            continue
        if not line.startswith("|"):
            if frames:
                raise BadInput(f"{path}:{number}: a header line among the frames")
            key, _, value = line.partition(" ")
            header[key] = value.strip()
            continue
        match = FRAME_LINE.fullmatch(line.strip())
        if not match:
            raise BadInput(f"{path}:{number}: not a frame line '|c|RLDUTSBAYXWEG XXX YYY Z MMM|'")
        command, pad, x, y, touched, microphone = match.groups()
        if int(command) != 0:
            raise BadInput(f"{path}:{number}: command {command} (a reset, say) has no place in "
                           "a recording")
        if any(letter not in (PAD_LETTERS[i], ".") for i, letter in enumerate(pad)):
            raise BadInput(f"{path}:{number}: pad letters out of place in '{pad}'")
        bits = 0
        for letter in pad.replace(".", ""):
            if letter in KEY_OF_LETTER:
                bits |= 1 << KEY_NAMES.index(KEY_OF_LETTER[letter])
            else:
                dropped.add(NOT_KEYS[letter])
        if int(touched) or int(x) or int(y):
            dropped.add("the touch screen")
        if microphone and int(microphone):
            dropped.add("the microphone")
        frames.append(bits)
    if header.get("version") != "1":
        raise BadInput(f"{path}: not a version 1 DeSmuME movie (no 'version 1' line)")
    start = header.get("rtcStart", "")
    clock = re.fullmatch(r"\d{4}-\d\d-\d\dT(\d\d:\d\d:\d\d)Z", start)
    if not clock:
        raise BadInput(f"{path}: no rtcStart YYYY-MM-DDTHH:MM:SSZ line for the clock")
    notes = [f"{', '.join(sorted(dropped))} left out: the game does not read them"] \
        if dropped else []
    return clock.group(1), frames, notes


# ---- the program -----------------------------------------------------------------------

def write_whole(path, text):
    """Into a temporary beside the target, renamed over it once all is written."""
    folder = os.path.dirname(os.path.abspath(path))
    handle, temporary = tempfile.mkstemp(prefix=".recording_dsm-", dir=folder)
    try:
        with os.fdopen(handle, "w", encoding="utf-8") as out:
            out.write(text)
        os.replace(temporary, path)
    except OSError as error:
        os.unlink(temporary)
        raise BadInput(f"cannot write '{path}': {error.strerror}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("direction", choices=["to-dsm", "to-recording"])
    parser.add_argument("source")
    parser.add_argument("target")
    parser.add_argument("--boot-frames", type=int, default=0,
                        help="empty frames before the recording's first in the movie")
    parser.add_argument("--date", default=DEFAULT_DATE,
                        help="the date of the movie's rtcStart (the game reads only the time)")
    args = parser.parse_args()
    try:
        if not 0 <= args.boot_frames <= MAX_COUNT:
            raise BadInput(f"--boot-frames must be from 0 to {MAX_COUNT}")
        if args.direction == "to-dsm":
            if not re.fullmatch(r"\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])", args.date):
                raise BadInput(f"bad --date '{args.date}' (YYYY-MM-DD)")
            clock, frames = read_recording(args.source)
            if clock is None:
                raise BadInput(f"{args.source}: no clock line: a movie needs its rtcStart")
            write_whole(args.target, movie_text(clock, frames, args.date, args.boot_frames,
                                                 args.source))
        else:
            clock, frames, notes = read_movie(args.source)
            if len(frames) < args.boot_frames:
                raise BadInput(f"{args.source}: fewer frames than --boot-frames")
            write_whole(args.target, recording_text(clock, frames[args.boot_frames:], notes))
    except BadInput as error:
        print(f"recording_dsm.py: {str(error).splitlines()[0]}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
