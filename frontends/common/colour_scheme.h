// The colours the DS's pixels are shown in. High contrast, for low vision, shows the item
// colours that are hard to see on black in lighter named ones; it is the frontends' own,
// applied only where a picture is shown: screenshots, recordings, states and the runner keep
// the DS's colours. Only the colour table's dark entries change, so the title bar's blues,
// white text and the ending picture look as they do on the DS.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ds_colour.h"

namespace frontend {

enum class ColourScheme { ds, highContrast };

struct ColourSubstitute {
    std::uint16_t dsColour;     // an entry of the game's colour table, bit 15 clear
    std::string_view dsName;    // as the game's palette names it
    Rgb shown;                  // at least 4.5:1 against black
    std::string_view shownName; // a colour name a web page knows too
};

// Each item colour with less than 4.5:1 contrast against black.
inline constexpr std::array<ColourSubstitute, 6> highContrastColours = {{
    {0x5000, "blue", {0x64, 0x95, 0xED}, "cornflower blue"},
    {0x7D6B, "light blue", {0x84, 0x70, 0xFF}, "light slate blue"},
    {0x0014, "red", {0xFF, 0x63, 0x47}, "tomato"},
    {0x5014, "magenta", {0xDA, 0x70, 0xD6}, "orchid"},
    {0x0174, "brown", {0xCD, 0x85, 0x3F}, "peru"},
    {0x2D6B, "dark grey", {0x80, 0x80, 0x80}, "grey"},
}};

// "ds" or "high-contrast", as settings and addresses write them.
const char* colourSchemeName(ColourScheme scheme);
std::optional<ColourScheme> colourSchemeNamed(std::string_view name);

// The colour a pixel of a model's picture is shown in.
inline Rgb shownRgbOf(std::uint16_t pixel, ColourScheme scheme) {
    if (scheme == ColourScheme::highContrast)
        for (const ColourSubstitute& substitute : highContrastColours)
            if ((pixel & 0x7FFF) == substitute.dsColour)
                return substitute.shown;
    return rgbOf(pixel);
}

// "#RRGGBB".
std::string hexColour(Rgb rgb);
// One phrase a substitute: "blue (#0000A5) as cornflower blue (#6495ED)".
std::vector<std::string> highContrastPhrases();

} // namespace frontend
