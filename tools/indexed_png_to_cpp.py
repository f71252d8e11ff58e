#!/usr/bin/env python3
"""Turns an indexed PNG into C++ arrays the game links against; run by the build.

    indexed_png_to_cpp.py INPUT.png OUTPUT.cpp PREFIX WIDTH HEIGHT

writes PREFIX_img_bin (one palette index a byte, rows top to bottom) and
PREFIX_pal_bin (256 little-endian 16-bit DS colours, red in bits 0-4, green 5-9,
blue 10-14, each the PNG's 8-bit channel >> 3, entries the PNG lacks left 0), both
4-byte aligned for DMA, with PREFIX_img_bin_size and PREFIX_pal_bin_size. Only
non-interlaced palette PNGs of exactly WIDTH x HEIGHT are taken; 1, 2 and 4-bit
ones too, since paint programs save small palettes that way. Anything else gets
one line on stderr, exit status 1 and no output file.
"""
import os
import re
import struct
import sys
import tempfile
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
PALETTE_COLOUR_TYPE = 3
KNOWN_CRITICAL_CHUNKS = {b"IHDR", b"PLTE", b"IDAT", b"IEND"}


class BadInput(Exception):
    pass


def read_chunks(data):
    if not data.startswith(PNG_SIGNATURE):
        raise BadInput("not a PNG file")
    pos = len(PNG_SIGNATURE)
    while pos < len(data):
        if pos + 12 > len(data):
            raise BadInput("truncated chunk")
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        if len(body) != length or pos + 12 + length > len(data):
            raise BadInput(f"truncated {kind.decode('latin-1')} chunk")
        (crc,) = struct.unpack(">I", data[pos + 8 + length : pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise BadInput(f"{kind.decode('latin-1')} chunk fails its checksum")
        yield kind, body
        if kind == b"IEND":
            return
        pos += 12 + length
    raise BadInput("no IEND chunk")


def paeth(left, up, up_left):
    estimate = left + up - up_left
    to_left, to_up, to_up_left = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
    if to_left <= to_up and to_left <= to_up_left:
        return left
    return up if to_up <= to_up_left else up_left


def unfilter(raw, stride, height):
    """Undoes the per-row PNG filters; every pixel of these images is one byte or less."""
    if len(raw) != height * (stride + 1):
        raise BadInput(f"pixel data holds {len(raw)} bytes, not {height * (stride + 1)}")
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1 : start + 1 + stride])
        for x in range(stride):
            left = row[x - 1] if x else 0
            up = previous[x]
            up_left = previous[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                row[x] = (row[x] + paeth(left, up, up_left)) & 0xFF
            elif kind != 0:
                raise BadInput(f"row {y} has unknown filter type {kind}")
        rows.append(row)
        previous = row
    return rows


def unpack_indices(row, bit_depth, width):
    if bit_depth == 8:
        return bytes(row[:width])
    per_byte = 8 // bit_depth
    mask = (1 << bit_depth) - 1
    return bytes(
        (row[x // per_byte] >> (8 - bit_depth * (x % per_byte + 1))) & mask for x in range(width)
    )


def read_indexed_png(path, width, height):
    """Returns (pixel indices, [(r, g, b), ...]) of an indexed PNG of the given size."""
    try:
        with open(path, "rb") as file:
            data = file.read()
    except OSError as error:
        raise BadInput(error.strerror or str(error)) from None
    header, palette, compressed = None, None, []
    for kind, body in read_chunks(data):
        if header is None and kind != b"IHDR":
            raise BadInput("first chunk is not IHDR")
        if kind == b"IHDR":
            if len(body) != 13:
                raise BadInput("IHDR chunk has the wrong length")
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            if len(body) % 3 or not 0 < len(body) <= 768:
                raise BadInput("PLTE chunk has the wrong length")
            palette = [tuple(body[i : i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            compressed.append(body)
        elif kind not in KNOWN_CRITICAL_CHUNKS and kind[0] & 0x20 == 0:
            raise BadInput(f"unsupported critical chunk {kind.decode('latin-1')}")
    png_width, png_height, bit_depth, colour_type, compression, filtering, interlace = header
    if colour_type != PALETTE_COLOUR_TYPE:
        raise BadInput(f"colour type {colour_type} is not an indexed (palette) image")
    if bit_depth not in (1, 2, 4, 8):
        raise BadInput(f"bit depth {bit_depth} is not 1, 2, 4 or 8")
    if compression != 0 or filtering != 0:
        raise BadInput("unknown compression or filter method")
    if interlace != 0:
        raise BadInput("interlaced images are not supported")
    if (png_width, png_height) != (width, height):
        raise BadInput(f"image is {png_width} x {png_height}, expected {width} x {height}")
    if palette is None:
        raise BadInput("indexed image without a PLTE chunk")
    if not compressed:
        raise BadInput("no IDAT chunk")
    try:
        raw = zlib.decompress(b"".join(compressed))
    except zlib.error as error:
        raise BadInput(f"pixel data does not decompress: {error}") from None
    stride = (width * bit_depth + 7) // 8
    rows = unfilter(raw, stride, height)
    pixels = b"".join(unpack_indices(row, bit_depth, width) for row in rows)
    highest = max(pixels, default=0)
    if highest >= len(palette):
        raise BadInput(f"pixel index {highest} lies beyond the {len(palette)}-entry palette")
    return pixels, palette


def ds_palette(palette):
    entries = [r >> 3 | (g >> 3) << 5 | (b >> 3) << 10 for r, g, b in palette]
    entries += [0] * (256 - len(entries))
    return b"".join(struct.pack("<H", entry) for entry in entries)


def byte_array(name, data):
    lines = [f"alignas(4) extern const unsigned char {name}[{len(data)}];"]
    lines.append(f"alignas(4) const unsigned char {name}[{len(data)}] = {{")
    for start in range(0, len(data), 16):
        lines.append("    " + ", ".join(f"0x{b:02x}" for b in data[start : start + 16]) + ",")
    lines.append("};")
    lines.append(f"extern const unsigned int {name}_size;")
    lines.append(f"const unsigned int {name}_size = {len(data)};")
    return "\n".join(lines)


def write_atomically(path, text):
    directory = os.path.dirname(os.path.abspath(path))
    descriptor, temporary = tempfile.mkstemp(dir=directory, prefix=".tmp-", suffix=".cpp")
    try:
        with os.fdopen(descriptor, "w") as file:
            file.write(text)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main(argv):
    if len(argv) != 6:
        raise BadInput("usage: indexed_png_to_cpp.py INPUT.png OUTPUT.cpp PREFIX WIDTH HEIGHT")
    source, output, prefix, width, height = argv[1:]
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", prefix):
        raise BadInput(f"prefix {prefix!r} is not a C++ identifier")
    if not (width.isdigit() and height.isdigit() and int(width) > 0 and int(height) > 0):
        raise BadInput("width and height must be positive whole numbers")
    try:
        pixels, palette = read_indexed_png(source, int(width), int(height))
    except BadInput as error:
        raise BadInput(f"{source}: {error}") from None
    name = os.path.basename(source)
    text = (
        f"// Generated from {name} by indexed_png_to_cpp.py at build time: edit the PNG instead.\n"
        + byte_array(f"{prefix}_img_bin", pixels)
        + "\n\n"
        + byte_array(f"{prefix}_pal_bin", ds_palette(palette))
        + "\n"
    )
    try:
        write_atomically(output, text)
    except OSError as error:
        raise BadInput(f"{output}: {error.strerror or error}") from None


if __name__ == "__main__":
    try:
        main(sys.argv)
    except BadInput as error:
        print(f"indexed_png_to_cpp.py: {error}", file=sys.stderr)
        sys.exit(1)
