// Which colours the terminal can show and how to ask for one: 24-bit, the 256-colour palette,
// the 16 or 8 basic colours, or none.
#pragma once

#include <cstdint>
#include <string>

#include "common/ds_colour.h"

namespace terminal {

enum class ColourDepth { none, basic8, basic16, palette256, direct };

// What the environment and the terminal's description say: NO_COLOR (set and not empty)
// turns colour off; COLORTERM "truecolor" or "24bit", or a terminal described as taking RGB,
// gives 24-bit; else as many colours as the description counts.
ColourDepth chooseDepth(const char* noColor, const char* colorTerm, int describedColours,
                        bool describedRgb);

// The index of the nearest colour of the 256-colour palette (16-255: the 6x6x6 cube and the
// grey ramp; the first 16 vary between terminals and are not used).
int nearestOf256(frontend::Rgb colour);
// The index of the nearest of the first `count` (8 or 16) basic colours, as xterm shows them.
int nearestBasic(frontend::Rgb colour, int count);

// The SGR parameters, without the escape and the final 'm', for a foreground and a background
// at the given depth: "38;2;r;g;b;48;2;r;g;b", "38;5;n;48;5;n", "3n;4n" (with 9n/10n for the
// bright colours). Empty for ColourDepth::none.
std::string sgrColours(ColourDepth depth, std::uint16_t ink, std::uint16_t paper);

} // namespace terminal
