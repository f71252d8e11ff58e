"""PNG files as the tests compare them: 8-bit pixels, rows top to bottom, no padding between
rows, read and written by Pillow (Debian's python3-pil)."""
from PIL import Image


def read(path, mode="RGB"):
    """(width, height, pixels) of the PNG at path, the pixels as bytes in mode ("RGB", "RGBA")."""
    with Image.open(path) as picture:
        if picture.format != "PNG":
            raise ValueError(f"{path} is not a PNG but {picture.format}")
        return picture.width, picture.height, picture.convert(mode).tobytes()


def read_rgb(path):
    """The 8-bit RGB pixels of the PNG at path."""
    return read(path)[2]


def read_rgba(path):
    """The 8-bit RGBA pixels of the PNG at path."""
    return read(path, "RGBA")[2]


def describe(path):
    """(width, height, bit depth, colour type) as the PNG's header gives them."""
    with open(path, "rb") as file:
        header = file.read(26)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        raise ValueError(f"{path} is not a PNG")
    return (int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big"),
            header[24], header[25])


def write_rgb(path, rgb, width, height):
    """Writes 8-bit RGB pixels as a PNG at path."""
    Image.frombytes("RGB", (width, height), bytes(rgb)).save(path, "PNG")
