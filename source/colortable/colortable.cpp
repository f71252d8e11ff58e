#include "colortable.h"

// Levels 0, 11, 20 and 31 per channel; bit 15 makes every entry visible.
const std::uint16_t colorTable[16] = {
    0x8000, // black
    0xD000, // blue
    0x8280, // green
    0xD280, // cyan
    0x8014, // red
    0xD014, // magenta
    0x8174, // brown
    0xD294, // light grey
    0xAD6B, // dark grey
    0xFD6B, // light blue
    0xAFEB, // light green
    0xFFEB, // light cyan
    0xAD7F, // light red
    0xFD7F, // light magenta
    0xAFFF, // yellow
    0xFFFF, // white
};
