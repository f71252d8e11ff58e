"""The DS keys as the key register orders them, read from platform/include/keypad_bits.h.

The header is the one statement of the keys; the Python tools and tests take their names and
bits from it here rather than writing the order out again. A key's name is its enumerator's,
lower case, without `KEY_` ("select", "l"), as key scripts and recordings name them.
"""

import pathlib
import re

HEADER = pathlib.Path(__file__).resolve().parents[1] / "platform" / "include" / "keypad_bits.h"
_ENUMERATOR = re.compile(r"^\s*KEY_([A-Z]+)\s*=\s*1\s*<<\s*([0-9]+)\s*,", re.MULTILINE)


def _read_bits(text):
    body = re.search(r"enum\s+KEYPAD_BITS\s*\{(.*?)\};", text, re.DOTALL)
    if not body:
        raise ValueError(f"{HEADER}: no enum KEYPAD_BITS")
    bits = {name.lower(): 1 << int(shift) for name, shift in _ENUMERATOR.findall(body.group(1))}
    shifts = sorted(bit.bit_length() - 1 for bit in bits.values())
    if not bits or shifts != list(range(len(bits))):
        raise ValueError(f"{HEADER}: the keys' bits are not 0 to {len(bits) - 1}, one a key")
    return dict(sorted(bits.items(), key=lambda item: item[1]))


KEY_BITS = _read_bits(HEADER.read_text(encoding="utf-8"))
# Bit 0 first.
KEY_NAMES = list(KEY_BITS)
ALL_KEYS = sum(KEY_BITS.values())
