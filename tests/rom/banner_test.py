#!/usr/bin/env python3
"""The ROM's banner icon as another program reads it: Debian's gnome-nds-thumbnailer draws
it from the .nds file to a PNG, which must be assets/icon.png at the 5 bits a DS colour has,
with the same pixels transparent.

    banner_test.py --rom FILE --icon PNG --out DIR
"""
import argparse
import pathlib
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "helpers"))
import png_image  # noqa: E402

THUMBNAILER = "gnome-nds-thumbnailer"
SIZE = 32


rgba = png_image.read_rgba


def differences(drawn, icon):
    """(x, y) of every pixel that differs: in transparency, or in colour at 5 bits."""
    found = []
    for pixel in range(SIZE * SIZE):
        a, b = drawn[4 * pixel:4 * pixel + 4], icon[4 * pixel:4 * pixel + 4]
        if (a[3] == 0) != (b[3] == 0):
            found.append(divmod(pixel, SIZE)[::-1])
        elif b[3] != 0 and bytes(v >> 3 for v in a[:3]) != bytes(v >> 3 for v in b[:3]):
            found.append(divmod(pixel, SIZE)[::-1])
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rom", required=True, type=pathlib.Path)
    parser.add_argument("--icon", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    args = parser.parse_args()
    if shutil.which(THUMBNAILER) is None:
        print(f"banner_test.py: missing {THUMBNAILER} (see scripts/packages-test.txt)",
              file=sys.stderr)
        return 2
    args.out.mkdir(parents=True, exist_ok=True)
    drawn = args.out / "banner-icon.png"
    drawn.unlink(missing_ok=True)
    result = subprocess.run([THUMBNAILER, "-s", str(SIZE), str(args.rom), str(drawn)],
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0 or not drawn.is_file():
        print(f"FAIL {THUMBNAILER} drew no icon from {args.rom} (status {result.returncode}): "
              f"{result.stderr.strip()}")
        return 1
    pixels, icon = rgba(drawn), rgba(args.icon)
    if len(pixels) != len(icon) or len(icon) != SIZE * SIZE * 4:
        print(f"FAIL the drawn icon {drawn} is not {SIZE} x {SIZE} like {args.icon}")
        return 1
    wrong = differences(pixels, icon)
    if wrong:
        print(f"FAIL {len(wrong)} pixels of {drawn} differ from {args.icon}, the first at "
              f"{wrong[0][0]},{wrong[0][1]}")
        return 1
    print(f"PASS {THUMBNAILER} draws {args.icon.name} from the ROM's banner")
    return 0


if __name__ == "__main__":
    sys.exit(main())
