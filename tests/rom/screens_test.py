#!/usr/bin/env python3
"""The screen finder on made-up captures: the screens wherever a window's menu bar and
toolbar put them, remembered once found, and never claimed where they are not."""
import random
import sys
import unittest

sys.dont_write_bytecode = True
import screens  # noqa: E402

DISPLAY_WIDTH, DISPLAY_HEIGHT = 640, 560
CHROME = bytes([0xD6, 0xD2, 0xD0])  # a window's grey


def picture(seed):
    """Both screens: black with scattered pixels of 5-bit colours shifted up, as the host draws them."""
    pick = random.Random(seed)
    rgb = bytearray(screens.WIDTH * screens.HEIGHT * 3)
    for _ in range(400):
        x, y = pick.randrange(screens.WIDTH), pick.randrange(screens.HEIGHT)
        at = (y * screens.WIDTH + x) * 3
        rgb[at:at + 3] = bytes(pick.choice([0x00, 0x80, 0xF8]) for _ in range(3))
    return bytes(rgb)


def widened(rgb):
    """The same colours as another emulator widens 5 bits to 8: the low bits differ."""
    return bytes(v | (v >> 5) for v in rgb)


def display_with(screens_rgb, x, y):
    shot = bytearray(CHROME * (DISPLAY_WIDTH * DISPLAY_HEIGHT))
    for row in range(screens.HEIGHT):
        start = ((y + row) * DISPLAY_WIDTH + x) * 3
        shot[start:start + screens.ROW] = screens_rgb[row * screens.ROW:(row + 1) * screens.ROW]
    return bytes(shot)


class ScreenFinderTest(unittest.TestCase):
    def test_finds_the_screens_wherever_the_window_puts_them(self):
        expected = picture(1)
        for x, y in [(0, 0), (0, 85), (0, 91), (7, 120), (DISPLAY_WIDTH - screens.WIDTH,
                                                            DISPLAY_HEIGHT - screens.HEIGHT)]:
            finder = screens.ScreenFinder(DISPLAY_WIDTH, DISPLAY_HEIGHT)
            found, matched = finder.find(display_with(widened(expected), x, y), expected)
            self.assertTrue(matched, (x, y))
            self.assertEqual(finder.place, (x, y))
            self.assertEqual(screens.count_differences(found, expected), 0)

    def test_another_picture_is_not_found_until_the_place_is_known(self):
        finder = screens.ScreenFinder(DISPLAY_WIDTH, DISPLAY_HEIGHT)
        shown = display_with(picture(2), 0, 91)
        self.assertEqual(finder.find(shown, picture(3)), (None, False))
        self.assertIsNone(finder.place)
        finder.find(display_with(picture(3), 0, 91), picture(3))
        found, matched = finder.find(shown, picture(3))
        self.assertFalse(matched)
        self.assertEqual(found, picture(2))  # the screens where they stood, to compare

    def test_the_upper_screen_alone_finds_them(self):
        upper = picture(4)[:len(picture(4)) // 2]
        finder = screens.ScreenFinder(DISPLAY_WIDTH, DISPLAY_HEIGHT)
        found, matched = finder.find(display_with(picture(4), 0, 85), upper)
        self.assertTrue(matched)
        self.assertEqual(found, picture(4))

    def test_a_capture_of_the_wrong_size_shows_nothing(self):
        finder = screens.ScreenFinder(DISPLAY_WIDTH, DISPLAY_HEIGHT)
        self.assertEqual(finder.find(b"\0" * 30, picture(5)), (None, False))

    def test_differences_are_counted_at_five_bits(self):
        expected = picture(6)
        self.assertEqual(screens.count_differences(widened(expected), expected), 0)
        changed = bytearray(expected)
        changed[0:3] = b"\x08\x00\x00"
        self.assertEqual(screens.count_differences(bytes(changed), expected), 1)


if __name__ == "__main__":
    unittest.main()
