// Colour choice and the bytes written to the terminal.
#include <gtest/gtest.h>

#include "terminal/colours.h"
#include "terminal/screen_writer.h"

namespace {

using terminal::ColourDepth;

TEST(Colours, DepthFromTheEnvironmentAndTheDescription) {
    struct Row {
        const char* noColor;
        const char* colorTerm;
        int colours;
        bool rgb;
        ColourDepth expected;
    };
    // A NO_COLOR that isn't empty beats everything else. Next come the two COLORTERM words, then
    // the description's RGB flag, then its number of colours, where 88 falls back to 16 because
    // only the 256-colour palette is used above that.
    const Row rows[] = {
        {nullptr, "truecolor", 256, false, ColourDepth::direct},
        {nullptr, "24bit", 8, false, ColourDepth::direct},
        {nullptr, nullptr, 256, true, ColourDepth::direct},
        {nullptr, nullptr, 256, false, ColourDepth::palette256},
        {nullptr, "yes", 256, false, ColourDepth::palette256},
        {nullptr, nullptr, 88, false, ColourDepth::basic16},
        {nullptr, nullptr, 16, false, ColourDepth::basic16},
        {nullptr, nullptr, 8, false, ColourDepth::basic8},
        {nullptr, nullptr, -1, false, ColourDepth::none},
        {"1", "truecolor", 256, true, ColourDepth::none},
        {"", "truecolor", 256, false, ColourDepth::direct}, // empty: not set
    };
    // A null string can't be streamed, so it is shown as "-".
    for (const Row& row : rows)
        EXPECT_EQ(terminal::chooseDepth(row.noColor, row.colorTerm, row.colours, row.rgb),
                  row.expected)
            << (row.noColor ? row.noColor : "-") << " " << (row.colorTerm ? row.colorTerm : "-")
            << " " << row.colours;
}

TEST(Colours, NearestOfThePalettes) {
    struct Row {
        frontend::Rgb colour;
        int of256, of16, of8;
    };
    // Black gives 16 and white 231, the ends of the colour cube, rather than entries 0 and 15 of
    // the basic colours. Grey 164 gives 248, whose level on the ramp is 168, while the nearest
    // cube level is 175.
    const Row rows[] = {
        {{0, 0, 0}, 16, 0, 0},        {{255, 255, 255}, 231, 15, 7},
        {{0, 0, 164}, 19, 4, 4},      // the object colours' blue
        {{90, 90, 255}, 63, 12, 4},   // light blue
        {{164, 164, 164}, 248, 8, 7}, // light grey: the grey ramp is nearer than the cube
        {{90, 90, 90}, 240, 8, 0},    // dark grey
        {{255, 255, 90}, 227, 11, 3}, // yellow
        {{0, 0, 239}, 21, 4, 4},      // the title bar's shades
        {{0, 0, 173}, 19, 4, 4},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(terminal::nearestOf256(row.colour), row.of256) << int(row.colour.blue);
        EXPECT_EQ(terminal::nearestBasic(row.colour, 16), row.of16) << int(row.colour.blue);
        EXPECT_EQ(terminal::nearestBasic(row.colour, 8), row.of8) << int(row.colour.blue);
    }
}

TEST(Colours, SgrAtEachDepth) {
    // Level 20 of 31 becomes 165 of 255. With 16 colours white is bright, 90 + 7 = 97; with 8 it
    // is 30 + 7 = 37.
    const std::uint16_t white = 0x7FFF, blue = 0x5000; // blue level 20
    EXPECT_EQ(terminal::sgrColours(ColourDepth::direct, white, blue),
              "38;2;255;255;255;48;2;0;0;165");
    EXPECT_EQ(terminal::sgrColours(ColourDepth::palette256, white, blue), "38;5;231;48;5;19");
    EXPECT_EQ(terminal::sgrColours(ColourDepth::basic16, white, blue), "97;44");
    EXPECT_EQ(terminal::sgrColours(ColourDepth::basic8, white, blue), "37;44");
    EXPECT_EQ(terminal::sgrColours(ColourDepth::none, white, blue), "");
}

// Shows each cursor move as <column,row>, so that the expected strings tell where the writer
// jumps.
std::string moveTo(int column, int row) {
    return "<" + std::to_string(column) + "," + std::to_string(row) + ">";
}

terminal::TermGrid blank(int columns, int rows) {
    return {columns, rows, std::vector<terminal::TermCell>(std::size_t(columns * rows))};
}

TEST(ScreenWriter, WritesOnlyWhatChanged) {
    terminal::ScreenWriter writer(ColourDepth::palette256, moveTo);
    // Called before the first update, so the output opens with a reset and the clear string, and
    // blank cells then need no writing.
    writer.forget("[clear]");
    terminal::TermGrid grid = blank(6, 2);
    grid.at(1, 0) = {U'a', true, 0x7FFF, 0};
    grid.at(2, 0) = {U'b', true, 0x7FFF, 0};
    grid.at(4, 1) = {U'\u2580', false, 0, 0};
    // 'b' follows 'a' with neither a move nor colours, because the cursor is already there and the
    // style is the same. The half block has no colour, so it gets a plain reset, and nothing more
    // is needed at the end.
    EXPECT_EQ(writer.update(grid),
              "\x1b[0m[clear]<1,0>\x1b[0;38;5;231;48;5;16mab<4,1>\x1b[0m\xe2\x96\x80");
    EXPECT_EQ(writer.update(grid), ""); // nothing changed, nothing written
    grid.at(2, 0).character = U'c';
    // An update that ends in colour closes with a reset, so the terminal is left plain.
    EXPECT_EQ(writer.update(grid), "<2,0>\x1b[0;38;5;231;48;5;16mc\x1b[0m");
    grid.at(2, 0) = {};
    // A cell that becomes blank is overwritten with a space. Its style is written again although
    // the last update ended plain.
    EXPECT_EQ(writer.update(grid), "<2,0>\x1b[0m ");
    // After forget (a resize, a return from a stop) everything is drawn again.
    writer.forget("[clear]");
    EXPECT_EQ(writer.update(grid),
              "\x1b[0m[clear]<1,0>\x1b[0;38;5;231;48;5;16ma<4,1>\x1b[0m\xe2\x96\x80");
}

} // namespace
