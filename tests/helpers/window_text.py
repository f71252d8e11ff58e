"""Text the programs draw with the game's 8 x 8 font, read back from a picture's pixels: the
lines of a list or an answer as a person would read them off the screen.

    lines = window_text.read_lines(rgb, width, left, top, count, line_height, colour)

`rgb` holds 3 bytes a pixel, rows of `width` pixels; the first line's first cell has its top
left corner at (left, top), each further line `line_height` pixels lower, each cell 8 pixels
wide (times `scale`; `advance` pixels where the text is set closer, its glyphs' blank last
column left out). A cell is the character whose glyph its pixels of `colour` make, a space
where it has none, '?' where they make no glyph of the font."""

import os
import re

FONT_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "source",
                           "font", "font.cpp")
_glyphs = None


def glyphs():
    """Each printable character's eight rows of bits, as the font table holds them."""
    global _glyphs
    if _glyphs is None:
        with open(FONT_SOURCE) as source:
            text = re.sub(r"//[^\n]*", "", source.read())
        table = re.search(r"font\[1016\]\s*=\s*\{(.*?)\}", text, re.S).group(1)
        values = [int(v, 16) for v in re.findall(r"0x([0-9a-fA-F]{2})", table)]
        _glyphs = {tuple(values[code * 8:code * 8 + 8]): chr(code) for code in range(33, 127)}
    return _glyphs


def read_cell(rgb, width, left, top, colour, scale=1, columns=8):
    rows = []
    for row in range(8):
        bits = 0
        for bit in range(columns):
            at = ((top + row * scale) * width + left + bit * scale) * 3
            if rgb[at:at + 3] == colour:
                bits |= 0x80 >> bit
        rows.append(bits)
    if not any(rows):
        return " "
    return glyphs().get(tuple(rows), "?")


def read_line(rgb, width, left, top, colour, columns, scale=1, advance=8):
    return "".join(read_cell(rgb, width, left + column * advance * scale, top, colour, scale,
                             min(8, advance))
                   for column in range(columns)).rstrip()


def read_lines(rgb, width, left, top, count, line_height, colour, columns=32, scale=1,
               advance=8):
    return [read_line(rgb, width, left, top + index * line_height * scale, colour, columns, scale,
                      advance)
            for index in range(count)]
