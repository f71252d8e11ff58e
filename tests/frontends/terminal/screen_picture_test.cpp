// Reading a screen's cells back, and how each looks in a character cell, from small pictures.
#include <gtest/gtest.h>

#include <memory>

#include "common/text_view.h"
#include "terminal/screen_picture.h"

namespace {

using frontend::CellLook;

// A font with two glyphs: 'A' a frame, 'B' the left column only.
struct TinyFont {
    // One byte a row. The braces zero the other 126 glyphs, so only 'A' and 'B' have any pixels
    // set.
    unsigned char glyphs[128][8]{};
    TinyFont() {
        // The highest bit is the leftmost pixel: 0x81 sets columns 0 and 7, the frame's sides, and
        // 0x80 sets column 0 alone.
        for (int row = 0; row < 8; ++row) {
            glyphs['A'][row] = row == 0 || row == 7 ? 0xFF : 0x81;
            glyphs['B'][row] = 0x80;
        }
    }
};

// Five bits a channel, red lowest and blue in bits 10 to 14, with bit 15 set on top: red is 0x8000
// + 31, blue is 0x8000 + (31 << 10).
constexpr std::uint16_t black = 0x8000, white = 0xFFFF, red = 0x801F, blue = 0xFC00;
constexpr std::uint16_t darkBlue = 0x9000; // blue level 4

struct Fixture {
    const char* what;
    // The cell's 8 rows: '#' is `ink`, '.' is `paper`, ',' is `other`.
    const char* rows[8];
    // These are painted with bit 15 set, while the papers and halves in `expected` are written
    // without it.
    std::uint16_t ink, paper, other;
    // In the order character, ink, paper, upper half, lower half. A character of 0 means no glyph
    // was recognised, and then only the halves count.
    CellLook expected;
};

// Mean of 5-bit blue levels 31 and 4 is 18 (rounded up from 17.5).
constexpr std::uint16_t blueMean = 18 << 10;

// A glyph's expected halves are never compared. An expectation of zeros throughout, as in the last
// entry, checks only that no glyph is found.
const Fixture fixtures[] = {
    {"a glyph in its ink on plain paper",
     {"########", "#......#", "#......#", "#......#", "#......#", "#......#", "#......#",
      "########"},
     red,
     black,
     black,
     {'A', red, black & 0x7FFF, black & 0x7FFF, black & 0x7FFF}},
    {"a glyph on two paper colours takes their mean as paper",
     {"#.......", "#.......", "#.......", "#.......", "#,,,,,,,", "#,,,,,,,", "#,,,,,,,",
      "#,,,,,,,"},
     white,
     blue,
     darkBlue,
     {'B', white, blueMean, 0, 0}},
    {"one colour everywhere is no glyph",
     {"........", "........", "........", "........", "........", "........", "........",
      "........"},
     red,
     blue,
     blue,
     {0, 0, 0, blue & 0x7FFF, blue & 0x7FFF}},
    {"two halves are no glyph: the mean of each half",
     {"........", "........", "........", "........", ",,,,,,,,", ",,,,,,,,", ",,,,,,,,",
      ",,,,,,,,"},
     red,
     blue,
     darkBlue,
     {0, 0, 0, blue & 0x7FFF, darkBlue & 0x7FFF}},
    {"a glyph's shape in two inks is no glyph",
     {"##,#####", "#......#", "#......#", "#......#", "#......#", "#......#", "#......#",
      "########"},
     red,
     black,
     white,
     {0, 0, 0, 0, 0}},
};

// Each fixture is painted into one cell of a black picture, which is then read both as a grid of
// cells and as text, so the two readings must agree on the character.
TEST(CellReader, ReadsGlyphsInkPaperAndHalves) {
    TinyFont font;
    for (const Fixture& fixture : fixtures) {
        auto picture = std::make_unique<host::Picture>();
        picture->fill(black);
        // The cell at column 3, row 2.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Cell column 3 starts at pixel column 24 and cell row 2 at pixel row 16, so the
                // fixture's top left pixel has index 16 * 256 + 24 = 4120.
                char mark = fixture.rows[y][x];
                (*picture)[(16 + y) * 256 + 24 + x] = mark == '#'   ? fixture.ink
                                                      : mark == '.' ? fixture.paper
                                                                    : fixture.other;
            }
        frontend::CellGrid cells = frontend::readCells(*picture, font.glyphs);
        // The grid holds 32 cells a row, row after row, which makes this cell number 67.
        CellLook got = cells[2 * 32 + 3];
        CellLook want = fixture.expected;
        EXPECT_EQ(got.character, want.character) << fixture.what;
        if (want.character != 0) {
            EXPECT_EQ(got.ink, want.ink) << fixture.what;
            // Bit 15 is masked off here because the expected papers lack it. The ink above is
            // compared whole, bit 15 included.
            EXPECT_EQ(got.paper & 0x7FFF, want.paper) << fixture.what;
        } else if (want.upper != 0 || want.lower != 0) {
            EXPECT_EQ(got.upper, want.upper) << fixture.what;
            EXPECT_EQ(got.lower, want.lower) << fixture.what;
        }
        // Its neighbours are plain black, no glyph.
        EXPECT_EQ(cells[2 * 32 + 4].character, 0) << fixture.what;
        // A row of the text takes 33 characters, one more than its 32 cells, so the cell is at 2 *
        // 33 + 3 = 69. A cell without a glyph reads as a space.
        std::string text = frontend::readText(*picture, font.glyphs);
        EXPECT_EQ(text[2 * 33 + 3], want.character != 0 ? want.character : ' ') << fixture.what;
    }
}

TEST(CellLook, GlyphsBlocksAndShades) {
    using terminal::ColourDepth;
    using terminal::TermCell;
    // The second value says whether block characters may be drawn. Without them a cell of two
    // colours has to become a single one.
    const terminal::Drawing colour{ColourDepth::direct, true}, plain{ColourDepth::none, true},
        ascii{ColourDepth::palette256, false};
    struct Row {
        const char* what;
        CellLook cell;
        terminal::Drawing drawing;
        TermCell expected;
    };
    const std::uint16_t lightBlue = 29 << 10, deepBlue = 21 << 10;
    // Expected cells give the character, whether it is coloured, the ink and the paper. The glyph
    // row sets odd halves, 0x1234 and 0x4321, to show that they are ignored. For the mean, red 30
    // over red 0 gives 15, which is 0x000F.
    const Row rows[] = {
        {"glyph", {'#', 0x7FFF, 0, 0x1234, 0x4321}, colour, {U'#', true, 0x7FFF, 0}},
        {"glyph without colour", {'#', 0x7FFF, 0, 0, 0}, plain, {U'#', false, 0, 0}},
        {"even cell", {0, 0, 0, lightBlue, lightBlue}, colour, {U' ', true, lightBlue, lightBlue}},
        {"upper half over lower",
         {0, 0, 0, lightBlue, deepBlue},
         colour,
         {U'\u2580', true, lightBlue, deepBlue}},
        {"no block characters: the mean as paper",
         {0, 0, 0, 0x001E, 0x0000},
         ascii,
         {U' ', true, 0x000F, 0x000F}},
        {"without colour, white is a full shade",
         {0, 0, 0, 0x7FFF, 0x7FFF},
         plain,
         {U'\u2588', false, 0, 0}},
        {"without colour, black is blank", {0, 0, 0, 0, 0}, plain, {U' ', false, 0, 0}},
        {"without colour, grey is half a shade",
         {0, 0, 0, 0x3DEF, 0x3DEF},
         plain,
         {U'\u2592', false, 0, 0}},
        {"without colour or blocks, white",
         {0, 0, 0, 0x7FFF, 0x7FFF},
         {ColourDepth::none, false},
         {U'@', false, 0, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(terminal::lookOf(row.cell, row.drawing), row.expected) << row.what;
}

TEST(Placement, SideBySideStackedOrTooSmall) {
    using frontend::Arrangement;
    struct Row {
        int columns, rows;
        terminal::Placement expected;
    };
    const Row table[] = {
        // {arrangement, upper column and row, lower column and row, cell width, hint row}
        {66, 24, {Arrangement::sideBySide, 0, 0, 33, 0, 1, -1}},
        {80, 24, {Arrangement::sideBySide, 7, 0, 40, 0, 1, -1}},
        {80, 25, {Arrangement::sideBySide, 7, 0, 40, 0, 1, 24}},
        {80, 30, {Arrangement::sideBySide, 7, 2, 40, 2, 1, 26}},
        {129, 24, {Arrangement::sideBySide, 31, 0, 64, 0, 1, -1}},
        // From 130 columns each DS cell is two wide; stacked so from 65x49.
        {130, 24, {Arrangement::sideBySide, 0, 0, 66, 0, 2, -1}},
        {200, 48, {Arrangement::sideBySide, 35, 11, 101, 11, 2, 35}},
        {200, 60, {Arrangement::stacked, 68, 5, 68, 30, 2, 54}},
        {200, 100, {Arrangement::stacked, 68, 25, 68, 50, 2, 74}},
        {80, 60, {Arrangement::stacked, 8, 5, 8, 30, 2, 54}},
        {65, 24, {}},
        {66, 23, {}},
        {32, 49, {Arrangement::stacked, 0, 0, 0, 25, 1, -1}},
        {40, 60, {Arrangement::stacked, 4, 5, 4, 30, 1, 54}},
        {64, 49, {Arrangement::stacked, 16, 0, 16, 25, 1, -1}},
        {65, 49, {Arrangement::stacked, 0, 0, 0, 25, 2, -1}},
        {31, 49, {}},
        {40, 48, {}},
        {40, 20, {}},
        {0, 0, {}},
    };
    for (const Row& row : table)
        EXPECT_EQ(terminal::placeScreens(row.columns, row.rows), row.expected)
            << row.columns << "x" << row.rows;
}

std::string rowText(const terminal::TermGrid& grid, int row) {
    std::string text;
    for (int column = 0; column < grid.columns; ++column)
        text += grid.at(column, row).character < 128 ? char(grid.at(column, row).character) : '*';
    return text;
}

void write(frontend::CellGrid& screen, int column, int row, const std::string& text,
           std::uint16_t paper = 0) {
    for (std::size_t at = 0; at < text.size(); ++at)
        if (text[at] != ' ')
            screen[row * 32 + column + int(at)] = {text[at], 0x7FFF, paper, 0, 0};
}

TEST(Placement, WideCellsKeepTextOneColumnACharacter) {
    // Text and a figure, as on the title: every row one column a cell, centred in the 64.
    frontend::CellGrid title{};
    write(title, 4, 2, "You found kitten!");
    write(title, 3, 11, "[-]    .::. .::.");
    write(title, 3, 12, "(+)=C  :::::::::");
    write(title, 27, 14, "#   I");
    title[5 * 32 + 31] = {0, 0, 0, 0x03E0, 0x7C00}; // a block, green over blue
    terminal::TermGrid grid = terminal::compose(title, {}, 130, 25, {});
    EXPECT_EQ(rowText(grid, 2).substr(0, 40), std::string(20, ' ') + "You found kitten!   ");
    EXPECT_EQ(rowText(grid, 11).substr(19, 16), "[-]    .::. .::.");
    EXPECT_EQ(rowText(grid, 12).substr(19, 16), "(+)=C  :::::::::");
    EXPECT_EQ(rowText(grid, 14).substr(43, 5), "#   I");
    // A block at the row's end is carried on to the screen's edge.
    for (int column = 47; column < 64; ++column)
        EXPECT_EQ(grid.at(column, 5), (terminal::TermCell{U'\u2580', true, 0x03E0, 0x7C00}))
            << column;
    EXPECT_EQ(grid.at(46, 5), (terminal::TermCell{U' ', true, 0, 0}));

    // A field: objects standing alone keep their places two columns a cell; its bar of words
    // is one column a character, its paper carried on to both edges.
    frontend::CellGrid field{};
    for (int column = 0; column < 32; ++column)
        field[column] = {0, 0, 0, 0x7C00, 0x5000};
    write(field, 0, 0, "zovrantequimbles for DS.", 0x6000);
    const int objects[][2] = {{3, 3}, {10, 4}, {20, 4}, {31, 8}, {0, 12}, {16, 20}, {17, 23}};
    for (auto [column, row] : objects)
        field[row * 32 + column] = {'F', 0x001F, 0, 0, 0};
    field[20 * 32 + 15] = {'#', 0x7FFF, 0, 0, 0}; // the robot beside an object
    grid = terminal::compose(field, {}, 130, 25, {});
    for (auto [column, row] : objects) {
        EXPECT_EQ(grid.at(2 * column, row).character, U'F') << column << "," << row;
        EXPECT_EQ(grid.at(2 * column + 1, row).character, U' ') << column << "," << row;
    }
    EXPECT_EQ(grid.at(30, 20).character, U'#');
    EXPECT_EQ(rowText(grid, 0).substr(16, 26), "zovrantequimbles*for*DS.**");
    EXPECT_EQ(grid.at(0, 0), grid.at(15, 0));
    EXPECT_EQ(grid.at(0, 0), (terminal::TermCell{U' ', true, 0x6000, 0x6000}));
    EXPECT_EQ(grid.at(63, 0), (terminal::TermCell{U'\u2580', true, 0x7C00, 0x5000}));

    std::string hint = rowText(grid, 24);
    EXPECT_NE(hint.find("Enter is Start"), std::string::npos) << hint;
    for (int columns : {2, 13, 15, 40, 80})
        EXPECT_LT(int(terminal::keyHint(columns).size()), columns);
}

TEST(Placement, TheRequestFitsOnOneLine) {
    for (int columns : {1, 10, 26, 27, 40, 46, 65, 100}) {
        std::string line = terminal::enlargeRequest(columns, 20);
        // Below 8 columns the line may still have 7 characters, the length of "Enlarge", so at 1
        // column it can be wider than the terminal.
        EXPECT_LT(int(line.size()), std::max(columns, 8)) << columns;
        EXPECT_NE(line.find("nlarge"), std::string::npos) << columns;
    }
    frontend::CellGrid blank{};
    // 40x20 is too narrow for side by side and too short for stacked, so the request on the top
    // row is all that is drawn and the other rows keep default cells.
    terminal::TermGrid grid = terminal::compose(blank, blank, 40, 20, {});
    std::string top;
    for (int column = 0; column < 40; ++column)
        top += char(grid.at(column, 0).character);
    EXPECT_EQ(top.substr(0, 25), "Enlarge to 66x24 or 32x49");
    for (int row = 1; row < 20; ++row)
        for (int column = 0; column < 40; ++column)
            EXPECT_EQ(grid.at(column, row), terminal::TermCell{});
}

} // namespace
