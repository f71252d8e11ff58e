// The 8 x 8 font the text console draws with: one glyph per character code, one byte per pixel
// row from the top, the leftmost pixel in bit 7. Codes 0-31 and 127 hold a hollow box.
#pragma once

namespace ds {

extern const unsigned char consoleFont[128][8];

} // namespace ds
