// The built-in 8 x 8 font of the upper screen: 127 glyphs indexed by character code, one byte
// per pixel row from the top, the leftmost pixel in bit 7, a set bit drawn in the text colour.
#pragma once

extern const unsigned char font[1016];
