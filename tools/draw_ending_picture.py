#!/usr/bin/env python3
"""Draws assets/ending.png, the picture the lower screen shows at the end of each game.

The kitten figure and the title word are set in the game font (read from
source/font/font.cpp), each glyph stretched to a large character box, and saved as
a 256 x 200 indexed PNG whose palette holds the DS colours expanded to 8 bits. The
build turns that PNG into arrays (tools/indexed_png_to_cpp.py); this script is only
run by hand, after changing the figure, the colours or the font:

    python3 tools/draw_ending_picture.py

The PNG may as well be touched up in a paint program afterwards, as long as it stays
indexed, 256 x 200, and keeps to palette entries 0-5.
"""
import pathlib
import re
import struct
import sys
import zlib

REPO = pathlib.Path(__file__).resolve().parent.parent
FONT_SOURCE = REPO / "source" / "font" / "font.cpp"
OUTPUT = REPO / "assets" / "ending.png"

WIDTH, HEIGHT = 256, 200

# Palette entries as DS colours: red, green, blue, 0-31 each.
BACKGROUND, EYES, NOSE, TITLE, OUTLINE, WHISKERS = range(6)
PALETTE = [(0, 0, 0), (0, 29, 0), (29, 10, 10), (21, 21, 21), (25, 14, 6), (29, 29, 29)]

KITTEN = [
    " |\\_/|",
    " |o o|__",
    " =-*-=__\\",
    "c_c__(___)",
]
KITTEN_COLOURS = {"o": EYES, "*": NOSE, "=": WHISKERS, "-": WHISKERS}
KITTEN_ORIGIN = (122, 5)
KITTEN_CELL = (13, 38)  # the widest row then ends at x 251 and the last row at y 156

TITLE_WORD = "zovrantequimbles"
TITLE_ORIGIN = (6, 172)
TITLE_CELL = (14, 20)


def read_font(path):
    """Returns the 1016 glyph bytes of the font table in font.cpp."""
    text = re.sub(r"//[^\n]*", "", path.read_text())
    table = re.search(r"font\[1016\]\s*=\s*\{(.*?)\}", text, re.S)
    if not table:
        sys.exit(f"{path}: no font[1016] table found")
    values = [int(v, 16) for v in re.findall(r"0x([0-9a-fA-F]{2})", table.group(1))]
    if len(values) != 1016:
        sys.exit(f"{path}: font table has {len(values)} bytes, not 1016")
    return values


def draw_text(pixels, font, text, origin, cell, colour_of):
    """Stretches each glyph to a cell of the given size, nearest pixel first."""
    cell_w, cell_h = cell
    for column, ch in enumerate(text):
        glyph = font[8 * ord(ch) : 8 * ord(ch) + 8]
        left = origin[0] + column * cell_w
        for dy in range(cell_h):
            row = glyph[dy * 8 // cell_h]
            for dx in range(cell_w):
                if row & (0x80 >> (dx * 8 // cell_w)):
                    pixels[origin[1] + dy][left + dx] = colour_of(ch)


def expand(c):
    """Widens a 5-bit colour channel to 8 bits so that >> 3 gives it back."""
    return (c << 3) | (c >> 2)


def write_indexed_png(path, pixels, palette):
    def chunk(kind, data):
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)

    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 3, 0, 0, 0)
    entries = palette + [(0, 0, 0)] * (256 - len(palette))
    plte = b"".join(bytes(expand(c) for c in rgb) for rgb in entries)
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)
    path.write_bytes(
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"PLTE", plte)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def main():
    font = read_font(FONT_SOURCE)
    pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]
    for row, line in enumerate(KITTEN):
        origin = (KITTEN_ORIGIN[0], KITTEN_ORIGIN[1] + row * KITTEN_CELL[1])
        colour_of = lambda ch: KITTEN_COLOURS.get(ch, OUTLINE)
        draw_text(pixels, font, line, origin, KITTEN_CELL, colour_of)
    draw_text(pixels, font, TITLE_WORD, TITLE_ORIGIN, TITLE_CELL, lambda ch: TITLE)
    write_indexed_png(OUTPUT, pixels, PALETTE)


if __name__ == "__main__":
    main()
