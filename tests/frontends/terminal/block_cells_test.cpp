// Pieces of pictures in quadrants and sextants: the block, its ink and paper, from small cells.
#include <gtest/gtest.h>

#include <memory>

#include "terminal/block_cells.h"

namespace {

using terminal::BlockSet;
using terminal::TermCell;

constexpr std::uint16_t black = 0x8000, orange = 0x80DF, green = 0x83E0;

TEST(BlockCharacter, QuadrantsAndSextantsByTheirMasks) {
    struct Row {
        unsigned mask;
        BlockSet blocks;
        char32_t character;
    };
    const Row table[] = {
        {1, BlockSet::quadrants, U'\u2598'},    {6, BlockSet::quadrants, U'\u259E'},
        {9, BlockSet::quadrants, U'\u259A'},    {12, BlockSet::quadrants, U'\u2584'},
        {14, BlockSet::quadrants, U'\u259F'},   {1, BlockSet::sextants, U'\U0001FB00'},
        {3, BlockSet::sextants, U'\U0001FB02'}, {20, BlockSet::sextants, U'\U0001FB13'},
        {21, BlockSet::sextants, U'\u258C'},    {22, BlockSet::sextants, U'\U0001FB14'},
        {42, BlockSet::sextants, U'\u2590'},    {62, BlockSet::sextants, U'\U0001FB3B'},
        {63, BlockSet::sextants, U'\u2588'},
    };
    for (const Row& row : table)
        EXPECT_EQ(terminal::blockCharacter(row.mask, row.blocks), row.character) << row.mask;
}

struct Fixture {
    const char* what;
    const char* rows[8]; // '#' orange, '+' green, '.' black
    int width;
    BlockSet blocks;
    TermCell expected;
};

const Fixture fixtures[] = {
    {"the left half",
     {"####....", "####....", "####....", "####....", "####....", "####....", "####....",
      "####...."},
     8,
     BlockSet::quadrants,
     {U'\u258C', true, orange & 0x7FFF, 0}},
    {"a line two pixels wide is kept whole, in its own colour",
     {"..##....", "..##....", "..##....", "..##....", "..##....", "..##....", "..##....",
      "..##...."},
     8,
     BlockSet::quadrants,
     {U'\u258C', true, orange & 0x7FFF, 0}},
    {"a diagonal",
     {"####....", "####....", "####....", "####....", "....####", "....####", "....####",
      "....####"},
     8,
     BlockSet::quadrants,
     {U'\u259A', true, orange & 0x7FFF, 0}},
    {"the top two rows are most of the sextants' top third",
     {"########", "########", "........", "........", "........", "........", "........",
      "........"},
     8,
     BlockSet::sextants,
     {U'\U0001FB02', true, orange & 0x7FFF, 0}},
    {"a third colour of one pixel gives way; a tie is ink",
     {"........", "........", "##......", "##......", "##......", "##......", "......+.",
      "........"},
     8,
     BlockSet::sextants,
     {U'\U0001FB03', true, orange & 0x7FFF, 0}},
    {"half a DS cell, two columns of pixels a block",
     {"##..", "##..", "##..", "##..", "##..", "##..", "##..", "##.."},
     4,
     BlockSet::sextants,
     {U'\u258C', true, orange & 0x7FFF, 0}},
    {"one colour is paper",
     {"++++....", "++++....", "++++....", "++++....", "++++....", "++++....", "++++....",
      "++++...."},
     4,
     BlockSet::quadrants,
     {U' ', true, green & 0x7FFF, green & 0x7FFF}},
};

TEST(BlockOf, TheBlockAndTwoColoursNearestThePixels) {
    for (const Fixture& fixture : fixtures) {
        auto picture = std::make_unique<host::Picture>();
        picture->fill(black);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < fixture.width; ++x) {
                char mark = fixture.rows[y][x];
                (*picture)[(16 + y) * 256 + 40 + x] = mark == '#'   ? orange
                                                      : mark == '+' ? green
                                                                    : black;
            }
        EXPECT_EQ(terminal::blockOf(*picture, 40, 16, fixture.width, fixture.blocks),
                  fixture.expected)
            << fixture.what;
    }
}

} // namespace
