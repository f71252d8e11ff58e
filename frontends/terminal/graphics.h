// Pictures in real pixels, for terminals that answer that they can show them: sixel (its
// number in the device attributes) or kitty's graphics protocol (an answer to its query). A
// rectangle of a screen's cells becomes one image over the same character cells.
#pragma once

#include <optional>
#include <string>

#include "common/text_view.h"
#include "host_model.h"

namespace terminal {

enum class Graphics { none, sixel, kitty };

// A rectangle of a screen's 8x8 cells, and the terminal's cells it is shown over.
struct ImageArea {
    int cellColumn = 0, cellRow = 0, cellColumns = 0, cellRows = 0; // of the DS screen
    int column = 0, row = 0, columns = 0, rows = 0;                 // of the terminal
    bool operator==(const ImageArea&) const = default;
};

// The smallest rectangle of the screen's cells holding every cell that is neither a glyph nor
// of one colour (the title bar, the ending's picture); nullopt where there is none. Its terminal
// cells are for the caller to fill in.
std::optional<ImageArea> pictureArea(const host::Picture& picture, const frontend::CellGrid& cells);

// The area's pixels as a sixel image `width` x `height` pixels (the terminal cells' size),
// each pixel the DS pixel under its centre; nullopt with more than 256 colours in it.
std::optional<std::string> sixelImage(const host::Picture& picture, const ImageArea& area,
                                      int width, int height);

// The area's pixels as they are, for the terminal to scale over the area's cells, in kitty's
// graphics protocol (RGB, base64, in pieces of 4096 bytes); the cursor stays. An image sent
// again under the same `id` replaces the one before, rather than piling up in the terminal.
std::string kittyImage(const host::Picture& picture, const ImageArea& area, int id);
// Takes every kitty image off the screen.
std::string kittyClear();

} // namespace terminal
