#!/usr/bin/env python3
"""Draws the desktop icons from the ROM's icon: each pixel becomes a whole square of pixels.

    scale_icon.py ICON.png OUTPUT.png SIZE

ICON.png is an indexed PNG (8 bits a pixel, as tools/draw_icon.py writes it); SIZE must be a
whole multiple of its width. The output is indexed too, with the same palette and transparency,
so no colour is made that the icon does not have: the edges stay sharp at every size.
"""
import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    if not data.startswith(SIGNATURE):
        raise ValueError("not a PNG file")
    at = len(SIGNATURE)
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        yield kind, data[at + 8 : at + 8 + length]
        at += 12 + length


def unfilter(raw, width, height):
    """The rows of pixel indices from the decompressed image data (one byte a pixel)."""
    rows, previous, at = [], bytes(width), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1 : at + 1 + width])
        at += 1 + width
        for x in range(width):
            left = line[x - 1] if x else 0
            up = previous[x]
            upper_left = previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - upper_left
                nearest = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                              (abs(guess - upper_left), 2, upper_left))[2]
                line[x] = (line[x] + nearest) & 0xFF
            elif kind != 0:
                raise ValueError(f"unknown row filter {kind}")
        rows.append(bytes(line))
        previous = line
    return rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def main(arguments):
    if len(arguments) != 3:
        raise ValueError("usage: scale_icon.py ICON.png OUTPUT.png SIZE")
    source, output, size = arguments[0], arguments[1], int(arguments[2])
    with open(source, "rb") as file:
        parts = list(chunks(file.read()))
    header = dict(parts)[b"IHDR"]
    width, height, depth, colour_type = struct.unpack(">IIBB", header[:10])
    if depth != 8 or colour_type != 3:
        raise ValueError(f"{source}: not an 8-bit indexed PNG")
    if size % width or width != height:
        raise ValueError(f"{size} is not a whole multiple of the {width} x {height} icon")
    factor = size // width
    rows = unfilter(zlib.decompress(b"".join(body for kind, body in parts if kind == b"IDAT")),
                    width, height)
    scaled = b"".join(b"\0" + bytes(index for index in row for _ in range(factor))
                      for row in rows for _ in range(factor))
    png = SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 3, 0, 0, 0))
    for kind, body in parts:
        if kind in (b"PLTE", b"tRNS"):
            png += chunk(kind, body)
    png += chunk(b"IDAT", zlib.compress(scaled, 9)) + chunk(b"IEND", b"")
    with open(output + ".tmp", "wb") as file:
        file.write(png)
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except (OSError, ValueError, zlib.error, KeyError, struct.error) as error:
        sys.exit(f"scale_icon.py: {error}")
