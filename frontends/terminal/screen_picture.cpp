#include "terminal/screen_picture.h"

#include <algorithm>

#include "common/ds_colour.h"
#include "terminal/block_cells.h"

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

bool glyphAt(const frontend::CellGrid& screen, int column, int row) {
    return column >= 0 && column < screenColumns &&
           screen[row * screenColumns + column].character != 0;
}

// A glyph with no other within two cells either side in its row: an object on a field.
bool standsAlone(const frontend::CellGrid& screen, int column, int row) {
    if (!glyphAt(screen, column, row))
        return false;
    for (int near : {column - 2, column - 1, column + 1, column + 2})
        if (glyphAt(screen, near, row))
            return false;
    return true;
}

// A field holds about twenty objects standing alone; a page of text or a title hardly any.
constexpr int fieldObjects = 6;
constexpr int wordRun = 5;
// The pixels a side of a DS cell, which the terminal draws as one row.
constexpr int cellPixels = host::screenWidth / screenColumns;

bool isField(const frontend::CellGrid& screen) {
    int glyphs = 0, alone = 0;
    for (int row = 0; row < screenRows; ++row)
        for (int column = 0; column < screenColumns; ++column) {
            glyphs += glyphAt(screen, column, row);
            alone += standsAlone(screen, column, row);
        }
    return glyphs == 0 || alone >= fieldObjects;
}

// The longest run of the row's cells from a glyph to a glyph, at most a blank between two.
int longestRun(const frontend::CellGrid& screen, int row) {
    int longest = 0, start = -1, last = -1;
    for (int column = 0; column < screenColumns; ++column) {
        if (!glyphAt(screen, column, row))
            continue;
        if (start < 0 || column - last > 2)
            start = column;
        last = column;
        longest = std::max(longest, last - start + 1);
    }
    return longest;
}

// What a cell shows in a column beside it: a glyph's paper, a block's own look again.
TermCell besideOf(const frontend::CellLook& look, const TermCell& cell) {
    if (look.character == 0)
        return cell;
    return cell.coloured ? TermCell{U' ', true, cell.paper, cell.paper} : TermCell{};
}

void placeScreen(TermGrid& grid, const frontend::CellGrid& screen, const host::Picture* pixels,
                 int left, int top, int width, const Drawing& drawing) {
    bool field = width == 2 && isField(screen);
    bool fine = pixels != nullptr && drawing.unicode && drawing.depth != ColourDepth::none &&
                drawing.blocks != BlockSet::halves;
    // The cell at `column` of `row` in `part` of `parts` terminal columns.
    auto look = [&](int column, int row, int part, int parts) {
        const frontend::CellLook& cell = screen[std::size_t(row) * screenColumns + column];
        if (cell.character != 0 || !fine) {
            TermCell shown = lookOf(cell, drawing);
            return part == 0 ? shown : besideOf(cell, shown);
        }
        return blockOf(*pixels, column * 8 + part * 8 / parts, row * 8, 8 / parts, drawing.blocks);
    };
    for (int row = 0; row < screenRows; ++row) {
        if (width == 1 || (field && longestRun(screen, row) < wordRun)) {
            for (int column = 0; column < screenColumns; ++column)
                for (int part = 0; part < width; ++part)
                    grid.at(left + column * width + part, top + row) =
                        look(column, row, part, width);
            continue;
        }
        // One column a cell, centred; the ends carried on to the screen's edges.
        int margin = screenColumns * (width - 1) / 2;
        auto edge = [&](int column, int part) {
            const frontend::CellLook& cell = screen[std::size_t(row) * screenColumns + column];
            return cell.character != 0 || !fine ? besideOf(cell, lookOf(cell, drawing))
                                                : look(column, row, part, 2);
        };
        TermCell first = edge(0, 0), last = edge(screenColumns - 1, 1);
        for (int column = 0; column < margin; ++column) {
            grid.at(left + column, top + row) = first;
            grid.at(left + margin + screenColumns + column, top + row) = last;
        }
        for (int column = 0; column < screenColumns; ++column)
            grid.at(left + margin + column, top + row) = look(column, row, 0, 1);
    }
}

} // namespace

Placement placeScreens(int columns, int rows) {
    // In the order of preference, each with the least terminal it takes. Side by side a column a
    // cell is centred with its column spare.
    const struct {
        Arrangement arrangement;
        int cellWidth;
        int leastColumns, leastRows;
        int spareColumns;
    } choices[] = {
        {Arrangement::stacked, 2, wideStackedColumns, stackedRows, 0},
        {Arrangement::sideBySide, 2, wideColumns, sideBySideRows, 0},
        {Arrangement::sideBySide, 1, sideBySideColumns, sideBySideRows, 1},
        {Arrangement::stacked, 1, stackedColumns, stackedRows, 0},
    };
    for (const auto& choice : choices) {
        if (columns < choice.leastColumns || rows < choice.leastRows)
            continue;
        const frontend::ScreenLayout layout =
            frontend::layoutAtScale(1, {choice.arrangement, true, false});
        auto across = [&](int x) { return x / cellPixels * choice.cellWidth; };
        auto down = [](int y) { return y / cellPixels; };
        int width = across(layout.picture.width) + choice.spareColumns;
        int height = down(layout.picture.height);
        bool hint = rows > height;
        int left = (columns - width) / 2;
        int top = (rows - height - (hint ? 1 : 0)) / 2;
        return {choice.arrangement,         left + across(layout.upper.x),
                top + down(layout.upper.y), left + across(layout.lower.x),
                top + down(layout.lower.y), choice.cellWidth,
                hint ? top + height : -1};
    }
    return {};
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
                 int rows, const Drawing& drawing, const host::Screens* pixels) {
    TermGrid grid{columns, rows, std::vector<TermCell>(std::size_t(columns) * rows)};
    Placement placement = placeScreens(columns, rows);
    if (!placement.arrangement) {
        std::string line = enlargeRequest(columns, rows);
        for (int column = 0; column < columns - 1 && column < int(line.size()) && rows > 0;
             ++column)
            grid.at(column, 0).character = char32_t(line[column]);
        return grid;
    }
    placeScreen(grid, upper, pixels ? &pixels->upper : nullptr, placement.upperColumn,
                placement.upperRow, placement.cellWidth, drawing);
    placeScreen(grid, lower, pixels ? &pixels->lower : nullptr, placement.lowerColumn,
                placement.lowerRow, placement.cellWidth, drawing);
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

} // namespace terminal
