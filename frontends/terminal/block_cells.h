// A piece of a picture in one character cell, as finely as block characters allow: quadrants
// (2x2 blocks, U+2596-U+259F with the half blocks) or sextants (2x3, U+1FB00-U+1FB3B with the
// half and full blocks). A cell has two colours, so the block and its ink and paper are the
// ones that come closest to the pixels (least squares), the colours taken from the piece's own
// (its four commonest), so that lines stay their colour rather than blur into the black.
#pragma once

#include "host_model.h"
#include "terminal/screen_picture.h"

namespace terminal {

// The pixels from (left, top), `width` across (8, or 4 where a DS cell takes two columns) and
// 8 down.
TermCell blockOf(const host::Picture& picture, int left, int top, int width, BlockSet blocks);

// The character showing the sub-blocks set in `mask`: bit 2 * row + column (row 0 at the top),
// rows 2 for quadrants, 3 for sextants.
char32_t blockCharacter(unsigned mask, BlockSet blocks);

} // namespace terminal
