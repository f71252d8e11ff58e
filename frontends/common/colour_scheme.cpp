#include "common/colour_scheme.h"

#include <cstdio>

namespace frontend {

const char* colourSchemeName(ColourScheme scheme) {
    return scheme == ColourScheme::highContrast ? "high-contrast" : "ds";
}

std::optional<ColourScheme> colourSchemeNamed(std::string_view name) {
    for (ColourScheme scheme : {ColourScheme::ds, ColourScheme::highContrast})
        if (name == colourSchemeName(scheme))
            return scheme;
    return std::nullopt;
}

std::string hexColour(Rgb rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
    return text;
}

std::vector<std::string> highContrastPhrases() {
    std::vector<std::string> phrases;
    for (const ColourSubstitute& substitute : highContrastColours)
        phrases.push_back(
            std::string(substitute.dsName) + " (" + hexColour(rgbOf(substitute.dsColour)) +
            ") as " + std::string(substitute.shownName) + " (" + hexColour(substitute.shown) + ")");
    return phrases;
}

} // namespace frontend
