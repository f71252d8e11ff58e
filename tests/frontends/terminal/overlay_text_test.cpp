// Notices kept off the screens, w's answer shown whole and the review's cursor, in grids of the
// sizes players use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/overlay_text.h"

namespace {

using terminal::Area;
using terminal::Placement;
using terminal::TermGrid;

TEST(WrapWords, BreaksAtBlanksAndLongWordsAcross) {
    struct Row {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Row table[] = {
        {"Replay: 7 % of 0:37; Your keys at its end",
         7,
         {"Replay:", "7 % of", "0:37;", "Your", "keys at", "its end"}},
        {"Replay: 7 % of 0:37", 40, {"Replay: 7 % of 0:37"}},
        {"cannot write '/tmp/abcdefghij'", 8, {"cannot", "write", "'/tmp/ab", "cdefghij", "'"}},
        {"  two  blanks\nand a line ", 20, {"two blanks", "and a line"}},
        {"bad \x1b byte", 20, {"bad ? byte"}},
        {"", 10, {""}},
    };
    for (const Row& row : table)
        EXPECT_EQ(terminal::wrapWords(row.text, row.width), row.lines) << row.text;
}

TEST(NoticeArea, RowsUnderOrAboveElseTheWiderMargin) {
    struct Row {
        int columns, rows;
        std::optional<Area> area;
    };
    const Row table[] = {
        {80, 24, Area{0, 0, 7, 24}},    // side by side: the left margin
        {81, 24, Area{72, 0, 8, 24}},   // the right margin, without the last column
        {80, 25, Area{0, 24, 79, 1}},   // the key line's row
        {80, 30, Area{0, 26, 79, 4}},   // the rows under the screens
        {200, 60, Area{0, 54, 199, 6}}, // stacked, two columns a cell
        {66, 24, std::nullopt},         // no room that is not the game's
        {76, 24, std::nullopt},         // margins of five
        {40, 20, std::nullopt},         // too small for the screens
    };
    for (const Row& row : table)
        EXPECT_EQ(terminal::noticeArea(terminal::placeScreens(row.columns, row.rows), row.columns,
                                       row.rows),
                  row.area)
            << row.columns << "x" << row.rows;
}

std::string textIn(const TermGrid& grid, int column, int row, int columns, int rows) {
    std::string text;
    for (int y = row; y < row + rows; ++y)
        for (int x = column; x < column + columns; ++x)
            text += char(grid.at(x, y).character);
    return text;
}

// The words of a region's rows, one blank between them.
std::string wordsIn(const TermGrid& grid, int column, int row, int columns, int rows) {
    std::string text;
    for (int y = row; y < row + rows; ++y)
        text += textIn(grid, column, y, columns, 1) + " ";
    std::string words;
    for (char c : text)
        if (c != ' ' || (!words.empty() && words.back() != ' '))
            words += c;
    if (!words.empty())
        words.pop_back();
    return words;
}

frontend::CellGrid lettered() {
    frontend::CellGrid screen{};
    for (std::size_t at = 0; at < screen.size(); ++at)
        screen[at] = {char('a' + at % 26), 0x7FFF, 0, 0, 0};
    return screen;
}

TEST(ShowNotice, NeverOverTheScreens) {
    const std::string notice = "Replay: 7 % of 0:37; Your keys at its end";
    for (auto [columns, rows] : {std::pair{80, 24}, {81, 24}, {66, 24}, {80, 25}, {200, 60}}) {
        Placement placement = terminal::placeScreens(columns, rows);
        TermGrid plain = terminal::compose(lettered(), lettered(), columns, rows, {});
        TermGrid shown = plain;
        terminal::showNotice(shown, placement, notice);
        int width = 32 * placement.cellWidth;
        for (auto [left, top] : {std::pair{placement.upperColumn, placement.upperRow},
                                 {placement.lowerColumn, placement.lowerRow}})
            EXPECT_EQ(textIn(shown, left, top, width, 24), textIn(plain, left, top, width, 24))
                << columns << "x" << rows;
        std::optional<Area> area = terminal::noticeArea(placement, columns, rows);
        if (area) {
            EXPECT_EQ(wordsIn(shown, area->column, area->row, area->columns, area->rows), notice)
                << columns << "x" << rows;
        }
    }
    // A row too short for it: cut, its end marked.
    TermGrid grid = terminal::compose({}, {}, 40, 50, {});
    terminal::showNotice(grid, terminal::placeScreens(40, 50), notice);
    EXPECT_EQ(textIn(grid, 0, 49, 39, 1), " Replay: 7 % of 0:37; Your keys at...  ");
}

TEST(ShowAnswer, WholeOverTheLowerScreenElseTheTerminal) {
    std::string answer = "Robot at column 25, row 21. Nearest:";
    for (int thing = 1; thing <= 5; ++thing)
        answer += " thing " + std::to_string(thing) + ", 14 steps down-left;";
    for (auto [columns, rows] : {std::pair{80, 24}, {40, 60}, {200, 60}}) {
        Placement placement = terminal::placeScreens(columns, rows);
        TermGrid grid = terminal::compose(lettered(), lettered(), columns, rows, {});
        TermGrid before = grid;
        terminal::showAnswer(grid, placement, answer);
        int width = 32 * placement.cellWidth;
        std::string words =
            wordsIn(grid, placement.lowerColumn, placement.lowerRow, width, 24) + " ";
        EXPECT_EQ(words.substr(0, answer.size() + 1), answer + " ") << columns << "x" << rows;
        EXPECT_EQ(textIn(grid, placement.upperColumn, placement.upperRow, width, 24),
                  textIn(before, placement.upperColumn, placement.upperRow, width, 24))
            << columns << "x" << rows;
    }
    // Longer than the lower screen holds: over the whole terminal, still whole.
    std::string longer;
    for (int thing = 0; thing < 50; ++thing)
        longer += "thing" + std::to_string(thing) + " 14 steps down-left; ";
    longer.pop_back();
    TermGrid grid = terminal::compose(lettered(), lettered(), 80, 24, {});
    terminal::showAnswer(grid, terminal::placeScreens(80, 24), longer);
    EXPECT_EQ(wordsIn(grid, 0, 0, 79, 24).substr(0, longer.size() + 1), longer + " ");
}

TEST(ShowReviewCursor, TheFieldsCellBlackOnWhiteInEveryLayoutItsCharacterKept) {
    // Side by side one column a cell, one above the other, and two columns a cell.
    for (auto [columns, rows] : {std::pair{80, 24}, {40, 60}, {200, 60}}) {
        Placement placement = terminal::placeScreens(columns, rows);
        TermGrid grid = terminal::compose(lettered(), lettered(), columns, rows, {});
        TermGrid before = grid;
        terminal::showReviewCursor(grid, placement, 5, 3); // the field's row 3: screen row 4
        int changed = 0;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const terminal::TermCell& cell = grid.at(column, row);
                if (cell == before.at(column, row))
                    continue;
                ++changed;
                EXPECT_EQ(row, placement.upperRow + 4) << columns << "x" << rows;
                EXPECT_EQ((column - placement.upperColumn) / placement.cellWidth, 5)
                    << columns << "x" << rows;
                EXPECT_EQ(cell.character, before.at(column, row).character);
                EXPECT_TRUE(cell.coloured && cell.ink == 0 && cell.paper == 0x7FFF);
            }
        EXPECT_EQ(changed, placement.cellWidth) << columns << "x" << rows;
    }
}

} // namespace
