// What the terminal shows: both DS screens, one character cell for each 8x8 cell of theirs (two
// side by side where the terminal has the columns, so the field looks square as on the DS, text
// still one column a character), one above the other where the terminal has the rows for that,
// else side by side, else a request to make the terminal larger; and under them, where there is
// a row, which keys start and move.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/screen_layout.h"
#include "common/text_view.h"
#include "terminal/colours.h"

namespace terminal {

inline constexpr int screenColumns = frontend::cellColumns; // 32
inline constexpr int screenRows = frontend::cellRows;       // 24
// Side by side: the upper screen, a column of gap, the lower; and a column spare, so that
// nothing is ever written in the last column, where some terminals wrap.
inline constexpr int sideBySideColumns = 2 * screenColumns + 2;
inline constexpr int sideBySideRows = screenRows;
inline constexpr int stackedColumns = screenColumns;
inline constexpr int stackedRows = 2 * screenRows + 1;
// Side by side, and stacked with a column spare, with each DS cell two columns wide.
inline constexpr int wideColumns = 2 * sideBySideColumns - 2;
inline constexpr int wideStackedColumns = 2 * screenColumns + 1;

using frontend::Arrangement;

struct Placement {
    std::optional<Arrangement> arrangement; // none: the terminal is too small for either
    int upperColumn = 0, upperRow = 0;      // of the screens' top left cells, from 0
    int lowerColumn = 0, lowerRow = 0;
    int cellWidth = 1; // terminal columns a DS cell takes
    int hintRow = -1;  // the row of the key hint under the screens; -1 without one
    bool operator==(const Placement&) const = default;
};

// The arrangement with the wider cells, stacked on a tie: stacked with each DS cell two columns
// wide, else side by side (two wide from wideColumns), else stacked with a column a cell;
// centred either way together with the hint's row where there is one. The screens stand where
// the frontends' one layout puts them, a DS cell of 8 x 8 pixels a row high and cellWidth
// columns wide.
Placement placeScreens(int columns, int rows);

// One character cell. `coloured` cells have their own ink and paper (BGR555); the others
// are in the terminal's own colours.
struct TermCell {
    char32_t character = U' ';
    bool coloured = false;
    std::uint16_t ink = 0;
    std::uint16_t paper = 0;
    bool operator==(const TermCell&) const = default;
};

struct TermGrid {
    int columns = 0;
    int rows = 0;
    std::vector<TermCell> cells; // row by row
    TermCell& at(int column, int row) { return cells[row * columns + column]; }
    const TermCell& at(int column, int row) const { return cells[row * columns + column]; }
};

// The block characters a cell that is no glyph is drawn with: upper half blocks, quadrants or
// sextants (see block_cells.h).
enum class BlockSet { halves, quadrants, sextants };

struct Drawing {
    ColourDepth depth = ColourDepth::direct;
    bool unicode = true; // block and shade characters can be shown
    BlockSet blocks = BlockSet::halves;
};

// How a DS cell looks in one character cell. A glyph is its character in its ink on its paper;
// any other cell an upper half block, its top half's colour over its bottom half's (a space
// where they are the same). Without colour, such a cell is a shade as light as it is.
TermCell lookOf(const frontend::CellLook& cell, const Drawing& drawing);

// With two columns a DS cell, text keeps one column a character: a screen that is not a field
// (few glyphs standing alone) is drawn row by row one column a cell, centred; on a field, only
// its rows of words are (a run of five cells or more, glyphs at most a blank apart). A row so
// drawn has its first and last cells' looks carried on to the screen's edges.
// With the screens' pixels, cells that are no glyph are drawn in the drawing's blocks (a DS
// cell two columns wide in two, each of half its pixels); without, in half blocks.
TermGrid compose(const frontend::CellGrid& upper, const frontend::CellGrid& lower, int columns,
                 int rows, const Drawing& drawing, const host::Screens* pixels = nullptr);

// The hint under the screens: the longest wording shorter than `columns`.
std::string keyHint(int columns);

// The line shown instead of the screens in a terminal too small for them.
std::string enlargeRequest(int columns, int rows);

} // namespace terminal
