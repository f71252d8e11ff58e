/*
 * Turns the cell grids of the two screens into one grid of terminal characters. compose asks
 * placeScreens where they go, has lookOf pick a character and colours for each cell, and adds the
 * key hint; where they do not fit, the grid holds only enlargeRequest's line. showNotice paints
 * over a finished grid, so it must run after compose. No state is kept between calls.
 */
#include "terminal/screen_picture.h"

#include <algorithm>

#include "common/ds_colour.h"

namespace terminal {

namespace {

constexpr char32_t upperHalfBlock = U'\u2580';
constexpr char32_t shades[] = {U' ', U'\u2591', U'\u2592', U'\u2593', U'\u2588'};
constexpr char32_t asciiShades[] = {U' ', U'.', U':', U'+', U'@'};

// Averages two BGR555 colours channel by channel, halves rounded up: 0 and 31 give 16. Working per
// channel keeps a carry from spilling into the next one.
std::uint16_t meanColour(std::uint16_t a, std::uint16_t b) {
    auto channel = [a, b](int shift) {
        return (((a >> shift) & 31) + ((b >> shift) & 31) + 1) / 2;
    };
    return std::uint16_t(channel(0) | channel(5) << 5 | channel(10) << 10);
}

int lightness(std::uint16_t colour) {
    frontend::Rgb rgb = frontend::rgbOf(colour);
    return (rgb.red + rgb.green + rgb.blue) / 3;
}

} // namespace

Placement placeScreens(int columns, int rows) {
    Placement placement;
    int width = 0;
    int height = 0;
    if (columns >= sideBySideColumns && rows >= sideBySideRows) {
        placement.arrangement = Arrangement::sideBySide;
        placement.cellWidth = columns >= wideColumns ? 2 : 1;
        width = placement.cellWidth == 2 ? wideColumns : sideBySideColumns;
        height = sideBySideRows;
    } else if (columns >= stackedColumns && rows >= stackedRows) {
        placement.arrangement = Arrangement::stacked;
        width = stackedColumns;
        height = stackedRows;
    } else {
        return placement;
    }
    // The hint gets a row only if one is left over, and is then centred as part of the picture. At
    // 80x25: left 7, top 0, the lower screen at column 40, the hint on row 24.
    bool hint = rows > height;
    int left = (columns - width) / 2;
    int top = (rows - height - (hint ? 1 : 0)) / 2;
    int screenWidth = screenColumns * placement.cellWidth;
    placement.upperColumn = left;
    placement.upperRow = top;
    if (placement.arrangement == Arrangement::sideBySide) {
        placement.lowerColumn = left + screenWidth + placement.cellWidth;
        placement.lowerRow = top;
    } else {
        placement.lowerColumn = left;
        placement.lowerRow = top + screenRows + 1;
    }
    placement.hintRow = hint ? top + height : -1;
    return placement;
}

// The wording must be strictly shorter than `columns`, so compose's centred start cannot be
// negative. The stacked minimum of 32 columns gets "Enter is Start", from column 9.
std::string keyHint(int columns) {
    for (std::string line :
         {"Enter is Start, the arrow keys move, q quits", "Enter is Start", "Enter: Start"})
        if (int(line.size()) < columns)
            return line;
    return "";
}

TermCell lookOf(const frontend::CellLook& cell, const Drawing& drawing) {
    bool coloured = drawing.depth != ColourDepth::none;
    if (cell.character != 0 && !coloured)
        return {char32_t(cell.character), false, 0, 0};
    if (cell.character != 0)
        return {char32_t(cell.character), true, cell.ink, cell.paper};
    if (coloured) {
        if (cell.upper == cell.lower)
            return {U' ', true, cell.upper, cell.upper};
        if (drawing.unicode)
            return {upperHalfBlock, true, cell.upper, cell.lower};
        // Without the half block a character cell can show only one colour, so the two halves are
        // blended.
        std::uint16_t mean = meanColour(cell.upper, cell.lower);
        return {U' ', true, mean, mean};
    }
    int level = (lightness(cell.upper) + lightness(cell.lower)) / 2; // 0-255
    // Rounds 0-255 to the nearest of five shades: 31 gives 0, 32 gives 1, 128 gives 2 and 255
    // gives 4, the last index.
    int shade = (level * 4 + 127) / 255;
    return {drawing.unicode ? shades[shade] : asciiShades[shade], false, 0, 0};
}

TermGrid compose(const frontend::CellGrid& upper, const frontend::CellGrid& lower, int columns,
                 int rows, const Drawing& drawing) {
    // Every cell starts as a default TermCell, so the margins and the gap stay blank in the
    // terminal's own colours.
    TermGrid grid{columns, rows, std::vector<TermCell>(std::size_t(columns) * rows)};
    Placement placement = placeScreens(columns, rows);
    if (placement.arrangement == Arrangement::tooSmall) {
        std::string line = enlargeRequest(columns, rows);
        // Cuts the line before the last column, as the shortest wording may still be too long;
        // with no rows there is no cell to write.
        for (int column = 0; column < columns - 1 && column < int(line.size()) && rows > 0;
             ++column)
            grid.at(column, 0).character = char32_t(line[column]);
        return grid;
    }
    const int width = placement.cellWidth;
    auto place = [&](const frontend::CellGrid& screen, int left, int top) {
        for (int row = 0; row < screenRows; ++row)
            for (int column = 0; column < screenColumns; ++column) {
                const frontend::CellLook& look = screen[row * screenColumns + column];
                TermCell cell = lookOf(look, drawing);
                grid.at(left + column * width, top + row) = cell;
                // A glyph's second column is its paper; a block's or a shade's, the same again.
                if (width == 2)
                    grid.at(left + column * width + 1, top + row) =
                        look.character == 0 ? cell
                        : cell.coloured     ? TermCell{U' ', true, cell.paper, cell.paper}
                                            : TermCell{};
            }
    };
    place(upper, placement.upperColumn, placement.upperRow);
    place(lower, placement.lowerColumn, placement.lowerRow);
    if (placement.hintRow >= 0) {
        std::string hint = keyHint(columns);
        int left = (columns - int(hint.size())) / 2;
        for (std::size_t index = 0; index < hint.size(); ++index)
            grid.at(left + int(index), placement.hintRow).character = char32_t(hint[index]);
    }
    return grid;
}

// With "66x24 or 32x49" as the sizes, the shortest of the three wordings has 25 characters and so
// needs 26 columns; below that the bare word is returned, whatever the width.
std::string enlargeRequest(int columns, int rows) {
    std::string sizes = std::to_string(sideBySideColumns) + "x" + std::to_string(sideBySideRows) +
                        " or " + std::to_string(stackedColumns) + "x" + std::to_string(stackedRows);
    std::string now = std::to_string(columns) + "x" + std::to_string(rows);
    // The longest wording that fits before the last column.
    for (std::string line :
         {"Please enlarge the terminal to at least " + sizes + " (it is " + now + ")",
          "Please enlarge the terminal to " + sizes, "Enlarge to " + sizes}) {
        if (int(line.size()) < columns)
            return line;
    }
    return "Enlarge";
}

void showNotice(TermGrid& grid, const std::string& notice) {
    if (notice.empty() || grid.rows == 0)
        return;
    constexpr std::uint16_t white = 0x7FFF, red = 0x0014; // BGR555
    // Two more than the text, for a blank on either side: a notice of 10 bytes takes 12 cells if
    // the grid has at least 13 columns.
    int columns = std::min(grid.columns - 1, int(notice.size()) + 2);
    for (int column = 0; column < columns; ++column) {
        // At column 0 this wraps to a huge value, which is never used as an index: the test for
        // column 0 comes first.
        std::size_t at = std::size_t(column - 1);
        // Unsigned, so that bytes from 128 up fail the range test below as large values; a
        // character of several UTF-8 bytes becomes as many '?'.
        unsigned char c = column == 0 || at >= notice.size() ? ' ' : notice[at];
        grid.at(column, 0) = {c >= 32 && c < 127 ? char32_t(c) : U'?', true, white, red};
    }
}

} // namespace terminal
