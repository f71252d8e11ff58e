// The DS keys as the key register orders them, set while down (the register itself reads a bit
// as 0 while its key is down). Stated here only: the DS services, the host model and every
// program around the game take the keys' bits from this file.
#pragma once

enum KEYPAD_BITS {
    KEY_A = 1 << 0,
    KEY_B = 1 << 1,
    KEY_SELECT = 1 << 2,
    KEY_START = 1 << 3,
    KEY_RIGHT = 1 << 4,
    KEY_LEFT = 1 << 5,
    KEY_UP = 1 << 6,
    KEY_DOWN = 1 << 7,
    KEY_R = 1 << 8,
    KEY_L = 1 << 9,
};

// Every key the register holds; the register's higher bits are no key.
inline constexpr unsigned KEYPAD_ALL_KEYS = KEY_A | KEY_B | KEY_SELECT | KEY_START | KEY_RIGHT |
                                            KEY_LEFT | KEY_UP | KEY_DOWN | KEY_R | KEY_L;
