#!/usr/bin/env python3
"""Checks the picture converter: pixels and palette survive every PNG filter and the
smaller bit depths, and each kind of bad input is refused with one line and no output."""
import os
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

CONVERTER = pathlib.Path(__file__).resolve().parents[2] / "tools" / "indexed_png_to_cpp.py"


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def filtered(row, previous, kind):
    out = bytearray()
    for x, value in enumerate(row):
        a = row[x - 1] if x else 0
        b = previous[x]
        c = previous[x - 1] if x else 0
        predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
        out.append((value - predictor) & 0xFF)
    return bytes([kind]) + bytes(out)


def pack(indices, depth):
    if depth == 8:
        return bytes(indices)
    per_byte = 8 // depth
    out = bytearray((len(indices) + per_byte - 1) // per_byte)
    for x, index in enumerate(indices):
        out[x // per_byte] |= index << (8 - depth * (x % per_byte + 1))
    return bytes(out)


def png(pixels, palette, depth=8, colour_type=3, interlace=0, declared_depth=None):
    height, width = len(pixels), len(pixels[0])
    header = struct.pack(">IIBBBBB", width, height, declared_depth or depth, colour_type, 0, 0,
                         interlace)
    rows = [pack(row, depth) for row in pixels]
    raw, previous = b"", bytes(len(rows[0]))
    for y, row in enumerate(rows):
        raw += filtered(row, previous, y % 5)  # every filter type, row after row
        previous = row
    plte = b"".join(bytes(rgb) for rgb in palette)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", plte)
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def array(text, name):
    body = re.search(re.escape(name) + r"\[\d+\] = \{(.*?)\};", text, re.S).group(1)
    return bytes(int(v, 16) for v in re.findall(r"0x([0-9a-f]{2})", body))


class Converter(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.output = os.path.join(self.directory.name, "out.cpp")

    def convert(self, data, prefix="ICON0", width=None, height=None, size=(16, 12)):
        source = os.path.join(self.directory.name, "in.png")
        pathlib.Path(source).write_bytes(data)
        args = [source, self.output, prefix, str(width or size[0]), str(height or size[1])]
        return subprocess.run([sys.executable, str(CONVERTER), *args], capture_output=True,
                              text=True)

    def assertRefused(self, result, reason):
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertIn(reason, result.stderr)
        self.assertFalse(os.path.exists(self.output))
        self.assertEqual(os.listdir(self.directory.name), ["in.png"])

    def test_pixels_and_palette_survive_every_filter_and_depth(self):
        depths = ((8, 200, "ICON0"), (4, 16, "ICON1"), (2, 4, "P2"), (1, 2, "P1"))
        for depth, colours, prefix in depths:
            with self.subTest(depth=depth):
                pixels = [[(x * 7 + y * 13) % colours for x in range(16)] for y in range(12)]
                palette = [(i % 256, (i * 3) % 256, 255 - i % 256) for i in range(colours)]
                result = self.convert(png(pixels, palette, depth), prefix)
                self.assertEqual(result.returncode, 0, result.stderr)
                text = pathlib.Path(self.output).read_text()
                self.assertEqual(array(text, prefix + "_img_bin"), bytes(sum(pixels, [])))
                expected = [r >> 3 | (g >> 3) << 5 | (b >> 3) << 10 for r, g, b in palette]
                expected += [0] * (256 - colours)
                self.assertEqual(array(text, prefix + "_pal_bin"), struct.pack("<256H", *expected))
                self.assertIn(f"{prefix}_img_bin_size = 192;", text)
                self.assertIn(f"{prefix}_pal_bin_size = 512;", text)
                self.assertEqual(text.count("alignas(4) const unsigned char"), 2)

    def test_bad_input_is_refused_with_one_line_and_no_output(self):
        pixels = [[x % 4 for x in range(16)] for _ in range(12)]
        palette = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
        good = png(pixels, palette)
        corrupt = bytearray(good)
        corrupt[40] ^= 0xFF
        cases = [
            ("not a PNG", b"GIF89a", {}, "not a PNG"),
            ("true colour", png(pixels, palette, colour_type=2), {}, "not an indexed"),
            ("interlaced", png(pixels, palette, interlace=1), {}, "interlaced"),
            ("16 bits", png(pixels, palette, declared_depth=16), {}, "bit depth 16"),
            ("wrong size", good, {"width": 32}, "expected 32 x 12"),
            ("bad checksum", bytes(corrupt), {}, "checksum"),
            ("truncated", good[:60], {}, "truncated"),
            ("index past palette", png(pixels, palette[:3]), {}, "beyond the 3-entry palette"),
            ("bad prefix", good, {"prefix": "9x"}, "not a C++ identifier"),
            ("bad height", good, {"height": "-1"}, "positive whole numbers"),
        ]
        for name, data, options, reason in cases:
            with self.subTest(name):
                self.assertRefused(self.convert(data, **options), reason)

    def test_missing_input_is_refused(self):
        result = subprocess.run([sys.executable, str(CONVERTER), "/nonexistent.png", self.output,
                                 "ICON0", "256", "200"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertFalse(os.path.exists(self.output))


if __name__ == "__main__":
    unittest.main()
