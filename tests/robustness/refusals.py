#!/usr/bin/env python3
"""Every refusal of every program, from one table: each bad input must give exactly one line
on stderr (at most 600 bytes) containing the expected words, the expected exit status, nothing
on stdout, and no file written. A row that hangs (past the time limit) or crashes fails.

usage: refusals.py TABLE NAME=PROGRAM...
Rows of TABLE: program | status | part of the message | arguments (shell words). In the
arguments {out} is an empty directory the run must leave empty (every run starts there),
{dir} a directory, {missing} a path that does not exist, {empty} an empty file, {big} a file
over 1 MiB, {bigscript} a key script over 16 MiB of no frames, {longword} one whose word never ends, {badscript} a file holding a bad key script,
{lateclock} a recording whose clock line comes after a key, {cutrecording} a recording cut short in a line, {text} a file of plain text,
{nl} a line feed and {esc} an escape character; {source} the source tree, {bin} 1000 bytes
of program, {rgbpng} an RGB PNG, {widepng} an indexed 32 x 32 PNG using colour 20,
{cutpng} a PNG cut short, {twocolourpng} an indexed 32 x 32 PNG with a palette of 2 whose
pixels use colours up to 15, {long} 120,000 letters. Leading NAME=VALUE words set the
environment (NAME= with nothing unsets it).
A row with status 0 is a control: the run must succeed and write into {out}, which shows
that the other rows would have caught a write. Programs named in rows but not given are
reported as skipped.
"""
import os
import re
import shlex
import struct
import subprocess
import sys
import tempfile
import zlib

TIME_LIMIT_SECONDS = 60
# Whatever was given, the message stays readable: echoed arguments are cut.
MAX_LINE_BYTES = 600


SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def png_bytes(width, height, colour_type, rows, palette=None):
    """A PNG of 8-bit samples; rows are bytes without the filter byte."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    body = chunk(b"IHDR", header)
    if palette:
        body += chunk(b"PLTE", palette)
    body += chunk(b"IDAT", zlib.compress(b"".join(b"\0" + row for row in rows)))
    return b"\x89PNG\r\n\x1a\n" + body + chunk(b"IEND", b"")


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)


def make_fixtures(root):
    fixtures = {
        "dir": os.path.join(root, "a-directory"),
        "missing": os.path.join(root, "no-such-file"),
        "empty": os.path.join(root, "empty-file"),
        "big": os.path.join(root, "big-file"),
        "bigscript": os.path.join(root, "big-script"),
        "badscript": os.path.join(root, "bad-script"),
        "longword": os.path.join(root, "long-word"),
        "lateclock": os.path.join(root, "late-clock.keys"),
        "cutrecording": os.path.join(root, "cut.keys"),
        "text": os.path.join(root, "plain-text"),
        "nl": "\n",
        "esc": "\x1b",
        "source": SOURCE,
        "bin": os.path.join(root, "program.bin"),
        "rgbpng": os.path.join(root, "rgb.png"),
        "widepng": os.path.join(root, "colour-20.png"),
            "cutpng": os.path.join(root, "cut.png"),
        "twocolourpng": os.path.join(root, "two-colours.png"),
        "long": "x" * 120000,
    }
    write(fixtures["bin"], bytes(range(250)) * 4)
    write(fixtures["rgbpng"], png_bytes(32, 32, 2, [b"\x80" * 96] * 32))
    write(fixtures["widepng"], png_bytes(32, 32, 3, [bytes([20]) * 32] * 32, bytes(range(96))))
    write(fixtures["twocolourpng"],
          png_bytes(32, 32, 3, [bytes(range(16)) * 2] * 32, bytes([0, 0, 0, 255, 255, 255])))
    write(fixtures["cutpng"], png_bytes(32, 32, 3, [bytes([1]) * 32] * 32, bytes(range(96)))[:60])
    os.mkdir(fixtures["dir"])
    open(fixtures["empty"], "wb").close()
    with open(fixtures["big"], "wb") as big:
        big.write(b"wait 1\n" * (1024 * 1024 // 7 + 1))
    with open(fixtures["bigscript"], "wb") as big:
        big.write(b"wait 0 # read to its end, run in no time\n" * (16 * 1024 * 1024 // 40 + 1))
    write(fixtures["longword"], b"\xef\xbb\xbfwait 3 " + b"up+" * 200000)
    with open(fixtures["badscript"], "wb") as bad:
        bad.write(b"start\nright*3 jump\n")
    write(fixtures["lateclock"], b"# recorded by hand\nwait 3\nclock 12:34:56\nhold start 4\n")
    write(fixtures["cutrecording"],
          b"# recorded by zovrantequimbles\nclock 12:34:56\nhold start 4\nwait 20\nhold up+ri")
    with open(fixtures["text"], "wb") as text:
        text.write(b"This is not a picture.\n")
    return fixtures


def read_rows(path):
    rows = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = [field.strip() for field in line.split(" | ", 3)]
            if len(fields) != 4:
                sys.exit(f"{path}:{number}: expected 'program | status | message | arguments'")
            program, status, message, arguments = fields
            rows.append((number, program, int(status), message, arguments))
    return rows


def check_row(program_path, status, message, arguments, out):
    """Empty when the program refused as the row says, else what went wrong."""
    environment = dict(os.environ)
    while arguments and re.match(r"^[A-Z_][A-Z0-9_]*=", arguments[0]):
        name, value = arguments.pop(0).split("=", 1)
        if value:
            environment[name] = value
        else:
            environment.pop(name, None)
    try:
        run = subprocess.run([program_path] + arguments, cwd=out, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=TIME_LIMIT_SECONDS, env=environment)
    except subprocess.TimeoutExpired:
        return f"still running after {TIME_LIMIT_SECONDS} s"
    errors = run.stderr.decode("utf-8", "replace")
    if status == 0:
        if run.returncode != 0:
            return f"the control run failed with status {run.returncode}: {errors!r}"
        return "" if os.listdir(out) else "the control run wrote nothing into {out}"
    faults = []
    if run.returncode != status:
        faults.append(f"exit status {run.returncode}, expected {status}")
    if message not in errors:
        faults.append(f"stderr lacks {message!r}")
    if errors.count("\n") != 1 or not errors.endswith("\n"):
        faults.append("stderr is not exactly one line")
    elif len(errors) > MAX_LINE_BYTES:
        faults.append(f"the line is {len(errors)} bytes long")
    if run.stdout:
        faults.append(f"wrote {len(run.stdout)} bytes to stdout")
    left = sorted(os.listdir(out))
    if left:
        faults.append(f"left files behind: {left}")
    if faults and errors:
        faults.append(f"stderr was {errors!r}")
    return "; ".join(faults)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    programs = {name: os.path.abspath(path)
                for name, path in (argument.split("=", 1) for argument in sys.argv[2:])}
    failures = 0
    checked = 0
    skipped = set()
    with tempfile.TemporaryDirectory(prefix="zq-refusals-") as root:
        fixtures = make_fixtures(root)
        out = os.path.join(root, "out")
        os.mkdir(out)
        for number, program, status, message, arguments in read_rows(sys.argv[1]):
            if program not in programs:
                skipped.add(program)
                continue
            words = [word.format(out=out, **fixtures) for word in shlex.split(arguments)]
            message = message.format(out=out, **fixtures)
            fault = check_row(programs[program], status, message, words, out)
            checked += 1
            if fault:
                failures += 1
                print(f"row {number}: {program} {arguments}: {fault}")
            for name in os.listdir(out):
                os.remove(os.path.join(out, name))
    for program in sorted(skipped):
        print(f"skipped the rows of {program}: no program given")
    print(f"{checked} refusals checked, {failures} wrong")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
