// What the window says about its keys, outside the DS screens: the help line under them
// (which key starts, which keys move, how to see the rest) and the full list F1 shows. Drawn
// with the game's own 8 x 8 font, 32 characters to a line as on the DS's screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/where_settings.h"
#include "desktop/key_bindings.h"

namespace desktop {

inline constexpr int helpColumns = 32;

// The two lines under the screens.
std::vector<std::string> helpLineRows(const KeyBindings& bindings);
// Every key, wrapped to helpColumns: the game's, then the window's (`windowKeys`, one line each);
// what could not be used of the settings file is said first, each of `settingsNotes` wrapped;
// how W lists the things after the window's keys.
std::vector<std::string> keyListLines(const KeyBindings& bindings, bool repeat,
                                      const std::vector<std::string>& windowKeys,
                                      const std::vector<std::string>& settingsNotes = {},
                                      const frontend::WhereSettings& where = {});
// Lines of a list such as keyListLines' as one text to speak: a wrapped entry whole again,
// each entry a sentence, blank lines left out.
std::string spokenLines(const std::vector<std::string>& lines);
// A text in lines of at most `columns` characters, broken at spaces where it can be and inside
// a word longer than a line; nothing is cut. Later lines are indented by `indent` spaces.
std::vector<std::string> wrapped(const std::string& text, std::size_t columns,
                                 std::size_t indent = 0);

// Writes text into XRGB8888 pixels, `pitch` pixels to a row, each font pixel a `scale` square;
// the cell at (x, y) is the top left of the first character. Characters outside the font
// show as blanks; nothing is drawn beyond `columns` characters. Each character takes `advance`
// font pixels: 7 sets them close, as the font's glyphs leave their last column blank.
void drawText(std::uint32_t* pixels, int pitch, int x, int y, int scale, const std::string& text,
              std::uint32_t colour, int columns = helpColumns, int advance = 8);

} // namespace desktop
