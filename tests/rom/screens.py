"""The DS's two screens in captures of an emulator's display, and pictures to compare them with.

Pictures are 8-bit RGB rows (as `import ... rgb:-` captures them), both screens together,
upper above lower: 256 x 384. They are compared at the DS's 5 bits a channel, since each
emulator widens its colours to 8 bits in its own way.

Where an emulator's window puts the screens depends on its menu bar, its toolbar and the fonts
installed, so a capture of the whole display is searched for them: `ScreenFinder` looks for
the picture expected, row by row, and remembers where it last stood, since the window does not
move. If the screens cannot be found, it says so, rather than blaming the DS or the emulator
for a picture it never looked at.
"""
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "helpers"))
import png_image  # noqa: E402

WIDTH, HEIGHT = 256, 384  # both screens, upper above lower
ROW = WIDTH * 3
ANCHORS = 6  # rows of the expected picture looked for in a capture
_FIVE_BIT = bytes(v >> 3 for v in range(256))


def five_bit(rgb):
    return bytes(rgb).translate(_FIVE_BIT)


png_to_rgb = png_image.read_rgb


def write_png(path, rgb, width=WIDTH, height=HEIGHT):
    png_image.write_rgb(path, rgb, width, height)


def count_differences(actual, expected):
    a, e = five_bit(actual), five_bit(expected)
    if a == e:
        return 0
    return sum(1 for i in range(0, len(e), 3) if a[i:i + 3] != e[i:i + 3])


def diff_image(actual, expected):
    """Differing pixels in red, the rest of the expected picture dimmed."""
    a, e = five_bit(actual), five_bit(expected)
    out = bytearray()
    for i in range(0, len(expected), 3):
        if a[i:i + 3] != e[i:i + 3]:
            out += b"\xff\x00\x00"
        else:
            out += bytes(v // 4 for v in expected[i:i + 3])
    return bytes(out)


def _anchor_rows(expected5):
    """The rows most worth looking for: those with the most different pixels in them."""
    rows = len(expected5) // ROW
    scored = []
    for row in range(rows):
        line = expected5[row * ROW:(row + 1) * ROW]
        colours = len({line[i:i + 3] for i in range(0, ROW, 3)})
        if colours > 1:
            scored.append((colours, row))
    scored.sort(reverse=True)
    # Spread over both screens: the best of each, then the rest by score.
    upper = [row for _, row in scored if row < HEIGHT // 2][:ANCHORS // 2]
    lower = [row for _, row in scored if row >= HEIGHT // 2][:ANCHORS // 2]
    return upper + lower


class ScreenFinder:
    """Finds the screens in captures of a display of display_width x display_height."""

    def __init__(self, display_width, display_height):
        self.display_width, self.display_height = display_width, display_height
        self.place = None  # (x, y) of the upper screen's top left, once found

    def crop(self, shot, place):
        x, y = place
        stride = self.display_width * 3
        return b"".join(shot[(y + row) * stride + x * 3:(y + row) * stride + x * 3 + ROW]
                        for row in range(HEIGHT))

    def _matching_rows(self, shot5, expected5, place):
        x, y = place
        stride = self.display_width * 3
        return sum(1 for row in range(len(expected5) // ROW)
                   if shot5[(y + row) * stride + x * 3:(y + row) * stride + x * 3 + ROW]
                   == expected5[row * ROW:(row + 1) * ROW])

    def _candidates(self, shot5, expected5):
        places = set()
        for row in _anchor_rows(expected5):
            line = expected5[row * ROW:(row + 1) * ROW]
            at = shot5.find(line)
            while at >= 0 and len(places) < 64:
                y, x = divmod(at // 3, self.display_width)
                if at % 3 == 0 and x + WIDTH <= self.display_width and y - row >= 0 \
                        and y - row + HEIGHT <= self.display_height:
                    places.add((x, y - row))
                at = shot5.find(line, at + 1)
        return places

    def find(self, shot, expected):
        """(the screens as a picture, True if it equals expected at 5 bits), or (None, False)
        when the capture shows no place for them (none yet found, and not the picture
        expected anywhere). expected: both screens, or the upper one alone."""
        if len(shot) != self.display_width * self.display_height * 3:
            return None, False
        shot5, expected5 = five_bit(shot), five_bit(expected)
        rows = len(expected5) // ROW
        if self.place is not None and self._matching_rows(shot5, expected5, self.place) == rows:
            return self.crop(shot, self.place), True
        for place in self._candidates(shot5, expected5):
            if self._matching_rows(shot5, expected5, place) == rows:
                self.place = place
                return self.crop(shot, place), True
        if self.place is not None:
            return self.crop(shot, self.place), False
        return None, False
