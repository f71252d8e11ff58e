#!/usr/bin/env python3
"""Draws assets/icon.png, the 32 x 32 picture DS loaders show beside the game's name, and
the same robot and kitten drawn anew for the menu's small sizes: assets/icon-16.png and
assets/icon-24.png (a size that is no whole multiple of 32 is drawn, not resampled, so that
its pixels stay sharp; 48 is the 24 doubled).

A small robot with a kitten at its feet, drawn from the character grids below (one
character a pixel, each naming a palette entry). Each PNG is indexed with 16 entries;
entry 0 is the transparent background. The packer (tools/ndspack) converts the 32 at
build time; run this script by hand after changing a grid or the colours:

    python3 tools/draw_icon.py

The PNG may as well be edited in a paint program, as long as it stays indexed,
32 x 32, and uses palette entries 0-15 only.
"""
import pathlib
import struct
import zlib

ASSETS = pathlib.Path(__file__).resolve().parent.parent / "assets"

# Palette entries as DS colours, red, green, blue, 0-31 each.
COLOURS = {
    ".": (0, 0, 0),  # transparent
    "k": (2, 2, 4),  # outline
    "g": (18, 20, 24),  # robot body
    "w": (28, 29, 31),  # highlight
    "d": (10, 11, 15),  # shadow
    "c": (4, 24, 28),  # eyes
    "r": (28, 6, 6),  # antenna light, nose
    "y": (30, 26, 4),  # chest light
    "o": (28, 16, 6),  # kitten fur
    "b": (16, 8, 2),  # kitten stripes
    "p": (31, 18, 22),  # kitten ear
}

GRID = [
    "................................",
    "...............rr...............",
    "...............rr...............",
    "...............kk...............",
    "...............kk...............",
    "..........kkkkkkkkkkkk..........",
    ".........kwwwwwwwwwwggk.........",
    ".........kwgggggggggggdk........",
    ".........kgkkkkggkkkkgdk........",
    ".........kgkcckggkcckgdk........",
    ".........kgkcckggkcckgdk........",
    ".........kgkkkkggkkkkgdk........",
    ".........kgggggggggggdk.........",
    ".........kggkkkkkkkkgdk.........",
    "..........kkkkkkkkkkkk..........",
    "............kkggggkk............",
    "......kkkkkkkkkkkkkkkkkkkk......",
    ".....kwwgggggggggggggggggdk.....",
    "....kgkwggkkkkkkkkkkggggdkgk....",
    "....kgkwggkyyyyrrrrkggggdkgk....",
    "....kgkwggkyyyyrrrrkggggdkgk....",
    "....kgkwggkkkkkkkkkkggggdkgk....",
    "....kkkwgggggggggggggggggdkk....",
    ".......kgggggggggggggggggdk.....",
    ".......kkkkkkkkkkkkkkkkkkkk.....",
    "........kggdk......kggdk........",
    "........kggdk......kggdk....p.p.",
    "........kggdk......kggdk...kopok",
    ".......kkkkkkk....kkkkkkk..kocok",
    "......kwgggggdk..kwgggggdk.korok",
    "......kkkkkkkkk..kkkkkkkkk.kobbk",
    "............................kkk.",
]

GRID_24 = [
    "........................",
    "...........rr...........",
    "...........kk...........",
    ".......kkkkkkkkkk.......",
    ".......kwwwwwwggk.......",
    ".......kgccggccdk.......",
    ".......kgccggccdk.......",
    ".......kggkkkkgdk.......",
    ".......kkkkkkkkkk.......",
    ".........kggggk.........",
    "....kkkkkkkkkkkkkkkk....",
    "..kkkwggggggggggggdkkk..",
    "..kgkwgkyyyrrrkgggdkgk..",
    "..kgkwgkyyyrrrkgggdkgk..",
    "..kkkwgkkkkkkkkgggdkkk..",
    "....kwggggggggggggdk....",
    "....kkkkkkkkkkkkkkkk....",
    ".....kgdk....kgdk.......",
    ".....kgdk....kgdk..p.p..",
    "....kkkkkk..kkkkkkkopok.",
    "....kwggdk..kwggdkkocok.",
    "....kkkkkk..kkkkkkkorok.",
    "...................kbbk.",
    "....................kk..",
]

GRID_16 = [
    "................",
    ".......rr.......",
    ".......kk.......",
    "....kkkkkkkk....",
    "....kwwwwwgk....",
    "....kgcggcdk....",
    "....kggkkgdk....",
    "....kkkkkkkk....",
    "..kkkkkkkkkkkk..",
    "..kwgyyrrgggdk..",
    "..kwggggggggdk..",
    "..kkkkkkkkkkkk..",
    "...kgk..kgk.o..o",
    "..kkkk.kkkk.cooc",
    "............orro",
    "............obbo",
]

ORDER = list(COLOURS)


def expand(c):
    """A 5-bit DS channel as 8 bits, as the screen shows it."""
    return (c << 3) | (c >> 2)


def write_indexed_png(path, rows, palette):
    def chunk(kind, data):
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)

    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    plte = b"".join(bytes(expand(c) for c in colour) for colour in palette)
    png = (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
        + chunk(b"PLTE", plte)
        + chunk(b"tRNS", b"\0")
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )
    path.write_bytes(png)


def main():
    palette = [COLOURS[name] for name in ORDER] + [(0, 0, 0)] * (16 - len(ORDER))
    for name, grid, size in (("icon.png", GRID, 32), ("icon-24.png", GRID_24, 24),
                             ("icon-16.png", GRID_16, 16)):
        assert len(grid) == size and all(len(row) == size for row in grid), name
        rows = [[ORDER.index(ch) for ch in row] for row in grid]
        write_indexed_png(ASSETS / name, rows, palette)


if __name__ == "__main__":
    main()
