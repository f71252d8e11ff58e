// High contrast: every item colour at least 4.5:1 against black, and nothing else changed, so
// the title bar's blues and the ending picture look as the DS shows them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "colortable/colortable.h"
#include "common/colour_scheme.h"
#include "robot/ending_picture.h"

namespace {

using frontend::ColourScheme;
using frontend::Rgb;

double linear(std::uint8_t channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The contrast ratio against black, as accessibility guidelines reckon it.
double contrastOnBlack(Rgb rgb) {
    double luminance =
        0.2126 * linear(rgb.red) + 0.7152 * linear(rgb.green) + 0.0722 * linear(rgb.blue);
    return (luminance + 0.05) / 0.05;
}

bool operator==(Rgb a, Rgb b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST(ColourScheme, HighContrastShowsEveryItemColourClearlyOnBlack) {
    // Items, the kitten and the robot take the table's entries 1 to 15.
    for (int index = 1; index < 16; ++index) {
        SCOPED_TRACE(index);
        Rgb shown = frontend::shownRgbOf(colorTable[index], ColourScheme::highContrast);
        EXPECT_GE(contrastOnBlack(shown), 4.5);
        // Only a colour that needs it changes.
        Rgb ds = frontend::rgbOf(colorTable[index]);
        EXPECT_EQ(shown == ds, contrastOnBlack(ds) >= 4.5);
    }
}

TEST(ColourScheme, SubstitutesAreTheTablesOwnColoursShownDistinctly) {
    std::set<std::uint16_t> table(std::begin(colorTable), std::end(colorTable));
    std::set<std::uint32_t> shown;
    for (const frontend::ColourSubstitute& substitute : frontend::highContrastColours) {
        EXPECT_TRUE(table.count(substitute.dsColour | 0x8000)) << substitute.dsName;
        shown.insert(std::uint32_t(substitute.shown.red) << 16 | substitute.shown.green << 8 |
                     substitute.shown.blue);
        // With the visible bit or without, as the pictures hold them.
        EXPECT_TRUE(frontend::shownRgbOf(substitute.dsColour | 0x8000,
                                         ColourScheme::highContrast) == substitute.shown);
    }
    EXPECT_EQ(shown.size(), frontend::highContrastColours.size());
    for (std::uint16_t colour : colorTable)
        EXPECT_TRUE(frontend::shownRgbOf(colour, ColourScheme::ds) == frontend::rgbOf(colour));
}

TEST(ColourScheme, TitleBarAndEndingPictureKeepTheirColours) {
    std::vector<std::uint16_t> kept = {0xFC00, 0xEC00, 0xDC00, 0xCC00, 0xFFFF, 0x7FFF};
    for (unsigned entry = 0; entry < ICON0_pal_bin_size / 2; ++entry)
        kept.push_back(std::uint16_t(ICON0_pal_bin[2 * entry] | ICON0_pal_bin[2 * entry + 1] << 8));
    for (std::uint16_t colour : kept) {
        SCOPED_TRACE(colour);
        EXPECT_TRUE(frontend::shownRgbOf(colour, ColourScheme::highContrast) ==
                    frontend::rgbOf(colour));
    }
}

TEST(ColourScheme, NamesReadBack) {
    for (ColourScheme scheme : {ColourScheme::ds, ColourScheme::highContrast})
        EXPECT_EQ(frontend::colourSchemeNamed(frontend::colourSchemeName(scheme)), scheme);
    EXPECT_FALSE(frontend::colourSchemeNamed("High-Contrast"));
    EXPECT_EQ(frontend::highContrastPhrases().front(),
              "blue (#0000A5) as cornflower blue (#6495ED)");
}

} // namespace
