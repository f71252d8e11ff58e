#!/usr/bin/env python3
"""Turns the ROM's icon (an indexed PNG whose palette entry 0 is the transparent background)
into the desktop window's icon and the web page's favicon; run by the build.

    icon_images.py cpp INPUT.png OUTPUT.cpp PREFIX
        PREFIX_rgba: 32 x 32 pixels, 4 bytes each (red, green, blue, alpha), rows top to
        bottom, with PREFIX_rgba_size
    icon_images.py png INPUT.png OUTPUT.png SCALE [SIDE]
        an RGBA PNG of the icon SCALE times as large, each pixel a square block; SIDE is the
        input's width and height (32, or 16 and 24 for the small sizes drawn on their own)

Entry 0 becomes alpha 0, every other entry keeps its 8-bit colour and is opaque. Anything wrong
gets one line on stderr, exit status 1 and no output file.
"""
import os
import struct
import sys
import tempfile
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from indexed_png_to_cpp import BadInput, byte_array, read_indexed_png  # noqa: E402

SIZE = 32


def rgba_rows(source, scale, side=SIZE):
    pixels, palette = read_indexed_png(source, side, side)
    colours = [bytes(entry) + (b"\x00" if index == 0 else b"\xff")
               for index, entry in enumerate(palette)]
    colours[0] = b"\x00\x00\x00\x00"
    rows = []
    for y in range(side):
        row = b"".join(colours[index] * scale for index in pixels[y * side:(y + 1) * side])
        rows.extend([row] * scale)
    return rows


def png_bytes(rows, side):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_atomically(path, data):
    directory = os.path.dirname(os.path.abspath(path))
    descriptor, temporary = tempfile.mkstemp(dir=directory, prefix=".tmp-")
    try:
        # mkstemp makes the file 0600; a web server running as another user must read the
        # favicon, so it gets the modes of any new file.
        umask = os.umask(0)
        os.umask(umask)
        os.fchmod(descriptor, 0o666 & ~umask)
        with os.fdopen(descriptor, "wb") as file:
            file.write(data)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main(argv):
    if len(argv) not in (5, 6) or argv[1] not in ("cpp", "png") or (
            len(argv) == 6 and argv[1] != "png"):
        raise BadInput("usage: icon_images.py cpp INPUT.png OUTPUT.cpp PREFIX | "
                       "png INPUT.png OUTPUT.png SCALE [SIDE]")
    mode, source, output, last = argv[1:5]
    side = int(argv[5]) if len(argv) == 6 and argv[5] in ("16", "24", "32") else SIZE
    if len(argv) == 6 and argv[5] not in ("16", "24", "32"):
        raise BadInput("the side must be 16, 24 or 32")
    try:
        if mode == "cpp":
            rows = rgba_rows(source, 1)
            text = (f"// Generated from {os.path.basename(source)} by icon_images.py at build "
                    "time: edit the PNG instead.\n"
                    + byte_array(f"{last}_rgba", b"".join(rows)) + "\n")
            data = text.encode()
        else:
            if not last.isdigit() or not 1 <= int(last) <= 16:
                raise BadInput("the scale must be a whole number from 1 to 16")
            data = png_bytes(rgba_rows(source, int(last), side), side * int(last))
    except BadInput as error:
        raise BadInput(f"{source}: {error}") from None
    try:
        write_atomically(output, data)
    except OSError as error:
        raise BadInput(f"cannot write {output}: {error.strerror or error}") from None


if __name__ == "__main__":
    try:
        main(sys.argv)
    except BadInput as error:
        print(f"icon_images.py: {error}", file=sys.stderr)
        sys.exit(1)
