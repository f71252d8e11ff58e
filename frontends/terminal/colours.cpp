/*
 * Fits a pair of DS colours to what a terminal can show. chooseDepth() settles the depth from the
 * environment's and the terminal description's values, and sgrColours() then writes ink and paper
 * as SGR parameters for that depth. Below direct colour, each is replaced by the palette entry at
 * the least squared distance.
 */
#include "terminal/colours.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace terminal {

namespace {

using frontend::Rgb;

struct Level {
    int red, green, blue;
};

// xterm's default values for the 16 basic colours.
constexpr Level basicColours[16] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},   {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
constexpr int cubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The square root is left out, as only the order of distances matters.
int distance(Rgb a, Level b) {
    int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// A tie keeps the lower level: 115 is 20 away from both 95 and 135 and gives level 1.
int nearestCubeLevel(int value) {
    int best = 0;
    for (int level = 1; level < 6; ++level)
        if (std::abs(cubeLevels[level] - value) < std::abs(cubeLevels[best] - value))
            best = level;
    return best;
}

bool equals(const char* value, const char* wanted) {
    return value != nullptr && std::strcmp(value, wanted) == 0;
}

std::string basicSgr(int index, bool background) {
    // Foregrounds are 30 to 37 and 90 to 97, backgrounds 10 more: index 9 as a background gives
    // 101.
    int base = (index < 8 ? 30 : 90) + (background ? 10 : 0);
    return std::to_string(base + index % 8);
}

} // namespace

// The order matters: a non-empty noColor beats everything, and direct colour beats the count. A
// count below 8, negative ones too, gives no colour.
ColourDepth chooseDepth(const char* noColor, const char* colorTerm, int describedColours,
                        bool describedRgb) {
    if (noColor != nullptr && noColor[0] != '\0')
        return ColourDepth::none;
    if (equals(colorTerm, "truecolor") || equals(colorTerm, "24bit") || describedRgb)
        return ColourDepth::direct;
    if (describedColours >= 256)
        return ColourDepth::palette256;
    if (describedColours >= 16)
        return ColourDepth::basic16;
    if (describedColours >= 8)
        return ColourDepth::basic8;
    return ColourDepth::none;
}

// Compares the best of the colour cube (16 to 231) with the best grey (232 to 255); a tie goes to
// the cube. For 100, 100, 100 the cube offers 95 on each channel, at distance 75, and the ramp
// offers 98, at distance 12, so the result is 241.
int nearestOf256(Rgb colour) {
    int red = nearestCubeLevel(colour.red), green = nearestCubeLevel(colour.green),
        blue = nearestCubeLevel(colour.blue);
    int cube = 16 + 36 * red + 6 * green + blue;
    Level cubeColour{cubeLevels[red], cubeLevels[green], cubeLevels[blue]};
    // The grey ramp: 24 steps from 8 to 238.
    int mean = (colour.red + colour.green + colour.blue) / 3;
    // Adding 5 rounds to the nearest step: a mean of 100 gives 97 / 10, step 9.
    int step = mean < 8 ? 0 : mean > 238 ? 23 : (mean - 8 + 5) / 10;
    int greyLevel = 8 + 10 * step;
    Level grey{greyLevel, greyLevel, greyLevel};
    return distance(colour, grey) < distance(colour, cubeColour) ? 232 + step : cube;
}

// Looks at the first `count` entries only; among equals the lowest index wins.
int nearestBasic(Rgb colour, int count) {
    int best = 0, bestDistance = INT_MAX;
    for (int index = 0; index < count; ++index) {
        int away = distance(colour, basicColours[index]);
        if (away < bestDistance) {
            best = index;
            bestDistance = away;
        }
    }
    return best;
}

// Gives the parameters alone, without the escape before them or the m after. White on black is
// "97;40" with 16 colours, but "37;40" with 8, where the light grey at index 7 is the nearest.
std::string sgrColours(ColourDepth depth, std::uint16_t ink, std::uint16_t paper) {
    Rgb fore = frontend::rgbOf(ink), back = frontend::rgbOf(paper);
    switch (depth) {
    case ColourDepth::none:
        return {};
    case ColourDepth::direct: {
        auto rgb = [](Rgb c) {
            return std::to_string(c.red) + ';' + std::to_string(c.green) + ';' +
                   std::to_string(c.blue);
        };
        return "38;2;" + rgb(fore) + ";48;2;" + rgb(back);
    }
    case ColourDepth::palette256:
        return "38;5;" + std::to_string(nearestOf256(fore)) + ";48;5;" +
               std::to_string(nearestOf256(back));
    case ColourDepth::basic16:
    case ColourDepth::basic8: {
        int count = depth == ColourDepth::basic16 ? 16 : 8;
        return basicSgr(nearestBasic(fore, count), false) + ';' +
               basicSgr(nearestBasic(back, count), true);
    }
    }
    return {};
}

} // namespace terminal
