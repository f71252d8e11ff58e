#!/usr/bin/env python3
"""tools/recording_dsm.py: recordings to DeSmuME movies and back.

Round trips of generated whole games and of a hand-written recording (clock line, comments,
names in any case), with and without boot frames: the movie has one line a frame, the boot
frames empty, and the recording read back from it makes the replay ROM's image byte for byte
the same as the original recording does, so the movie's frames are the frames the replay ROM
plays. A movie made in DeSmuME with keys the game cannot read converts without them and says
so. Bad input: one line on stderr, status 2, no file.

    recording_dsm_test.py --soak-script P --rom-recording P --image arm9_replay.bin
"""
import argparse
import pathlib
import subprocess
import sys
import tempfile

TOOL = pathlib.Path(__file__).resolve().parents[2] / "tools" / "recording_dsm.py"
HEADER_LINES = 11
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print(f"FAIL {message}")


def convert(*arguments):
    return subprocess.run([sys.executable, TOOL, *map(str, arguments)], capture_output=True,
                          text=True, timeout=60)


def image(args, recording, out):
    result = subprocess.run([args.rom_recording, args.image, out, "--keys", f"@{recording}"],
                            capture_output=True, text=True, timeout=60)
    check(result.returncode == 0, f"rom-recording took {recording}: {result.stderr.strip()}")
    return out.read_bytes() if out.exists() else b""


def round_trip(args, work, name, recording, boot_frames):
    movie, back, again = (work / f"{name}-{boot_frames}{suffix}"
                          for suffix in (".dsm", ".keys", "-again.dsm"))
    for result in (convert("to-dsm", recording, movie, "--boot-frames", boot_frames),
                   convert("to-recording", movie, back, "--boot-frames", boot_frames),
                   convert("to-dsm", back, again, "--boot-frames", boot_frames)):
        check(result.returncode == 0 and not result.stderr,
              f"{name}: conversion failed: {result.stderr.strip()}")
    lines = movie.read_text().splitlines()
    frames = lines[HEADER_LINES:]
    check(lines[0] == "version 1" and any(line.startswith("rtcStart 2030-01-02T") for line in
                                          lines[:HEADER_LINES]), f"{name}: movie header")
    check(all(line == "|0|............. 000 000 0 000|" for line in frames[:boot_frames]),
          f"{name}: the boot frames are not empty")
    original = image(args, recording, work / f"{name}-original.bin")
    check(original == image(args, back, work / f"{name}-back.bin"),
          f"{name} with {boot_frames} boot frames: the replay ROM plays other keys after the "
          "round trip")
    check(movie.read_text().splitlines()[HEADER_LINES:] ==
          again.read_text().splitlines()[HEADER_LINES:],
          f"{name}: the movie of the recording read back differs")
    print(f"round trip {name}, {boot_frames} boot frames: {len(frames)} movie frames")


MOVIE_HEADER = "version 1\nemuVersion 90000\nrtcStart 2009-01-01T07:08:09Z\n"
REFUSALS = [
    # direction, file contents, part of the message
    ("to-dsm", "clock 12:00:00\nhold start+jump 3\n", ":2: 'hold' needs known keys"),
    ("to-dsm", "wait 3 clock 12:00:00\n", "a clock line must come once"),
    ("to-dsm", "wait 99999999999\n", "bad frame count"),
    ("to-dsm", "right*3\n", "no clock line"),
    ("to-recording", MOVIE_HEADER + "|1|............. 000 000 0|\n", ":4: command 1"),
    ("to-recording", "rtcStart 2009-01-01T07:08:09Z\n|0|............. 000 000 0|\n",
     "not a version 1"),
    ("to-recording", "version 1\n|0|............. 000 000 0|\n", "no rtcStart"),
    ("to-recording", MOVIE_HEADER + "|0|..U.......... 000 000 0|\n", "out of place"),
    ("to-recording", MOVIE_HEADER + "|0|.....\n", ":4: not a frame line"),
]


def refusals(work):
    for number, (direction, contents, message) in enumerate(REFUSALS):
        folder = work / f"refusal-{number}"
        folder.mkdir()
        source = folder / "input"
        source.write_text(contents)
        result = convert(direction, source, folder / "output")
        lines = result.stderr.splitlines()
        check(result.returncode == 2 and len(lines) == 1 and message in lines[0],
              f"refusal {number}: status {result.returncode}, stderr {result.stderr!r}")
        check(sorted(p.name for p in folder.iterdir()) == ["input"],
              f"refusal {number} left files: {list(folder.iterdir())}")


def from_desmume(work):
    """A movie as DeSmuME writes one, with X, a touch and no microphone field."""
    movie = work / "desmume.dsm"
    movie.write_text(MOVIE_HEADER + "comment a test\n" + "|0|............. 000 000 0|\n" * 3
                     + "|0|....T........ 000 000 0|\n" * 2
                     + "|0|R..U.....X... 120 040 1|\n" + "|0|............. 000 000 0|\n")
    recording = work / "desmume.keys"
    result = convert("to-recording", movie, recording)
    check(result.returncode == 0, f"DeSmuME movie refused: {result.stderr.strip()}")
    lines = [line for line in recording.read_text().splitlines() if not line.startswith("# r")]
    check(lines == ["# X, the touch screen left out: the game does not read them",
                    "clock 07:08:09", "wait 3", "hold start 2", "hold right+up 1", "wait 1"],
          f"DeSmuME movie read as {lines}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--soak-script", required=True)
    parser.add_argument("--rom-recording", required=True)
    parser.add_argument("--image", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="zq-dsm-") as temporary:
        work = pathlib.Path(temporary)
        generated = work / "games.keys"
        soak = work / "soak.keys"
        subprocess.run([args.soak_script, "--seed", "11", "--games", "3", "--clock", "21:43:05",
                        "--script", soak], check=True, capture_output=True, timeout=60)
        generated.write_text("clock 21:43:05\n" + soak.read_text())
        written = work / "written.keys"
        written.write_text("# by hand\nClock 06:05:04\nSTART wait 7 Up+Right*3 # a comment\n"
                           "hold a+b+select+l+r 40 left right*0 wait 0 down\n")
        for name, recording in (("generated", generated), ("written", written)):
            for boot_frames in (0, 37):
                round_trip(args, work, name, recording, boot_frames)
        from_desmume(work)
        refusals(work)
    print(f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
