/*
 * Exercises the drawing layer on the host model by drawing into the back buffer and reading its
 * pixels back. The fixture clears that buffer first, and most checks either look at single pixels
 * or collect the nonzero ones, so tests that draw several times refill it in between. Other tests
 * cover the buffer flip, colour packing and the wait for a screen line, which is measured with the
 * model's line counter.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "ds_services.h"
#include "model_fixture.h"
#include "pg/pg.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// Starts each test with the drawing layer initialised and a back buffer of zeros, so written()
// reports only what the test drew. A pixel drawn with colour 0 does not show up there.
class Drawing : public test::ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        pgInit();
        pgFillvram(0);
    }
    static u16 at(int x, int y) { return backBuffer[y * 256 + x]; }
    // Every pixel of the back buffer that is not 0, in address order.
    static Points written() {
        Points points;
        for (int i = 0; i < 65536; ++i)
            if (backBuffer[i] != 0)
                points.push_back({i % 256, i / 256});
        return points;
    }
};

TEST_F(Drawing, LinesFollowBresenhamWithItsTieBreak) {
    struct Case {
        int x0, y0, x1, y1;
        Points expected;
    };
    // The second case shows the tie: at x = 1 the exact height is 0.5, and the pixel goes to row
    // 1. The fourth is the same tie on a steep line. The line from (3,3) is listed from (0,0)
    // because written() scans in address order, not drawing order.
    const Case cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
        {3, 3, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 1, 2, {{0, 0}, {1, 1}, {1, 2}}},
        {5, 0, 5, 3, {{5, 0}, {5, 1}, {5, 2}, {5, 3}}},
        {7, 9, 7, 9, {{7, 9}}},
    };
    for (const Case& c : cases) {
        pgFillvram(0);
        pgPutLine(c.x0, c.y0, c.x1, c.y1, 0xFFFF);
        EXPECT_EQ(written(), c.expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

// Both ends are drawn, which makes 257 pixels. Column 256 of row 4 is address 4 * 256 + 256 =
// 1280, the same as column 0 of row 5, so x is not clipped.
TEST_F(Drawing, ALineToColumn256RunsOnIntoTheNextRow) {
    pgPutLine(0, 4, 256, 4, 0x8001);
    Points points = written();
    EXPECT_EQ(points.size(), 257u);
    EXPECT_EQ(points.back(), std::make_pair(0, 5));
}

TEST_F(Drawing, FillCoversTheHiddenRowsToo) {
    pgFillvram(0x1234);
    EXPECT_EQ(at(0, 0), 0x1234);
    EXPECT_EQ(at(255, 255), 0x1234);
    EXPECT_EQ(at(17, 200), 0x1234);
    EXPECT_EQ(frontBuffer[0] == 0x1234, false) << "the front buffer is not drawn into";
}

TEST_F(Drawing, TwoFlipsRestoreBuffersAndControl) {
    // The pointers and the register are saved before the first flip. One flip must swap the
    // pointers and toggle bit 0x800 alone; the second must undo both.
    u16* front = frontBuffer;
    u16* back = backBuffer;
    u16 control = BG3_CR;
    pgScreenFlip();
    EXPECT_EQ(frontBuffer, back);
    EXPECT_EQ(u16(BG3_CR), control ^ 0x800);
    pgScreenFlip();
    EXPECT_EQ(frontBuffer, front);
    EXPECT_EQ(backBuffer, back);
    EXPECT_EQ(u16(BG3_CR), control);
}

TEST_F(Drawing, BlitsMagnifyAndTheSpriteKeyIsSkipped) {
    // Only four of the 64 pixels are given and the rest are 0. Zero is drawn like any other
    // colour, so the far corner at (15,15) turns from 0x7777 to 0. Only 0x4200 is skipped.
    const u16 tile[64] = {0x4200, 0xC200, 0x0000, 0x8001};
    pgFillvram(0x7777);
    pgSpriteBlt(0, 0, 8, 2, tile);
    EXPECT_EQ(at(0, 0), 0x7777); // key colour: kept
    EXPECT_EQ(at(1, 1), 0x7777);
    EXPECT_EQ(at(2, 0), 0xC200);
    EXPECT_EQ(at(3, 1), 0xC200);
    EXPECT_EQ(at(4, 0), 0x0000);
    EXPECT_EQ(at(6, 0), 0x8001);
    EXPECT_EQ(at(15, 15), 0x0000);

    pgFillvram(0);
    const u16 image[6] = {1, 2, 3, 4, 5, 6};
    // A 3 by 2 image enlarged 3 times covers 9 by 6 pixels. Pixel (18,12) is 8 right and 2 down,
    // so it comes from column 2, row 0, which holds 3.
    pgBitBlt(10, 10, 3, 2, 3, image);
    EXPECT_EQ(at(10, 10), 1);
    EXPECT_EQ(at(18, 12), 3);
    EXPECT_EQ(at(13, 13), 5);
    EXPECT_EQ(written().size(), 9u * 6u);

    pgFillvram(0);
    // A magnification of 0 draws nothing in either blit.
    pgBitBlt(0, 0, 3, 2, 0, image);
    pgSpriteBlt(0, 0, 8, 0, tile);
    EXPECT_TRUE(written().empty());
}

TEST_F(Drawing, RgbDoesNotMaskOrSetTheVisibleBit) {
    EXPECT_EQ(pgRGB(31, 31, 31), 0x7FFFu);
    // Each channel has five bits, so a red of 32 spills over and becomes a green of 1. Callers
    // must keep channels within 0-31 and set bit 15 themselves.
    EXPECT_EQ(pgRGB(32, 0, 0), 0x0020u);
}

TEST_F(Drawing, WaitEndsAtTheNextStartOfLine193) {
    // The vertical-blank wait relies on its interrupt, so this comes before the first
    // swiWaitForVBlank.
    irqInit();
    irqEnable(IRQ_VBLANK);
    // Called during line L (the counter has shown L), the wait lasts this many lines.
    const std::pair<int, std::uint64_t> cases[] = {
        {0, 193}, {191, 2}, {192, 1}, {193, 263}, {262, 194}};
    for (auto [line, expected] : cases) {
        // Moving to the blank first makes the loop below meet the wanted line at its start, not
        // somewhere inside it.
        swiWaitForVBlank();
        while (VCOUNT != line) {
        }
        std::uint64_t start = host::linesElapsed();
        pgWaitV();
        EXPECT_EQ(host::linesElapsed() - start, expected) << "called during line " << line;
        EXPECT_EQ(host::linesElapsed() % 263, 193u) << "called during line " << line;
    }
    // Right at the start of the blank, as the vertical-blank wait leaves it: one line.
    swiWaitForVBlank();
    std::uint64_t start = host::linesElapsed();
    pgWaitV();
    EXPECT_EQ(host::linesElapsed() - start, 1u);
    // After a wait, every wait lasts one frame; the count changes nothing.
    start = host::linesElapsed();
    pgWaitVn(5);
    EXPECT_EQ(host::linesElapsed() - start, 263u);
}

TEST_F(Drawing, PrintClipsToItsGridAndWrapsToTheNextRow) {
    struct Case {
        const char* name;
        void (*print)();
        Points origins; // top-left pixels of the cells that got ink
    };
    // Rounds each inked pixel down to its cell's corner: with 8-pixel cells, x = 250 gives 248.
    // The set sorts by x and then y, so the expected lists are in that order and not in reading
    // order.
    auto inkedCells = [](int cell) {
        std::set<std::pair<int, int>> cells;
        for (auto [x, y] : written())
            cells.insert({x / cell * cell, y / cell * cell});
        return Points(cells.begin(), cells.end());
    };
    // 'A' lands in the last column of row 5 and 'B' continues in column 0 of row 6. From the last
    // row there is no next one, so in the call after this the 'B' is dropped.
    pgPrint(31, 5, 0xFFFF, "AB");
    EXPECT_EQ(inkedCells(8), (Points{{0, 48}, {248, 40}}));
    pgFillvram(0);
    pgPrint(31, 31, 0xFFFF, "AB");
    EXPECT_EQ(inkedCells(8), (Points{{248, 248}}));
    pgFillvram(0);
    pgPrint(0, 0, 0xFFFF, "");
    pgPrint(32, 3, 0xFFFF, "A");
    pgPrint(57, 3, 0xFFFF, "A");
    pgPrint(3, 32, 0xFFFF, "A");
    // Converted to unsigned, -1 is the largest column number, so it falls beyond the grid like 32
    // and 57.
    pgPrint(std::uint32_t(-1), 3, 0xFFFF, "A");
    EXPECT_TRUE(written().empty());
    pgPrint2(15, 0, 0xFFFF, "AB");
    EXPECT_EQ(inkedCells(16), (Points{{0, 16}, {240, 0}}));
    pgFillvram(0);
    pgPrint4(7, 0, 0xFFFF, "AB");
    EXPECT_EQ(inkedCells(32), (Points{{0, 32}, {224, 0}}));
    pgFillvram(0);
    // Cells of 32 pixels give 8 columns and 8 rows. Starting in the last row, the ninth letter has
    // nowhere to go.
    pgPrint4(0, 7, 0xFFFF, "AAAAAAAAA");
    EXPECT_EQ(inkedCells(32).size(), 8u);
    pgFillvram(0);
    pgPrint(0, 0, 0xFFFF, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    // 32 letters fill row 0 and 8 go to row 1. Sorted by x, the last cell is column 31, which has
    // ink in row 0 only.
    Points cells = inkedCells(8);
    EXPECT_EQ(cells.size(), 40u);
    EXPECT_EQ(cells.back(), std::make_pair(248, 0));
}

TEST_F(Drawing, GlyphsDrawOverWhatIsThereAndControlCodesShowTheFiller) {
    pgFillvram(0x8123);
    // The newline does not move to another row: it takes the third cell and shows the filler
    // there, starting at x = 16.
    pgPrint(0, 0, 0xFFFF, "A \n\x01");
    // "A": row 0 is 0x30, so pixels 2 and 3 of the top row are set.
    EXPECT_EQ(at(1, 0), 0x8123);
    EXPECT_EQ(at(2, 0), 0xFFFF);
    for (int x = 8; x < 16; ++x)
        EXPECT_EQ(at(x, 3), 0x8123) << "a space draws nothing";
    EXPECT_EQ(at(16, 0), 0xFFFF); // the filler: cc cc 33 33 ...
    EXPECT_EQ(at(18, 0), 0x8123);
    EXPECT_EQ(at(18, 2), 0xFFFF);
    for (int y = 0; y < 8; ++y)
        for (int x = 24; x < 32; ++x)
            EXPECT_EQ(at(x, y), 0xFFFF) << "code 1 is a solid block";
}

TEST_F(Drawing, PutCharFlagsAndMagnification) {
    pgFillvram(0x8123);
    // The two flags choose whether the glyph's set pixels and its clear pixels are drawn. Here
    // only the clear ones are, in the second colour.
    pgPutChar(0, 0, 0xFFFF, 0x8001, 'A', 0, 1, 1);
    EXPECT_EQ(at(2, 0), 0x8123); // the glyph stays a hole
    EXPECT_EQ(at(0, 0), 0x8001);
    pgFillvram(0);
    pgPutChar(0, 0, 0xFFFF, 0x8001, 'A', 0, 0, 1);
    EXPECT_TRUE(written().empty());
    // Enlarged 3 times, pixels 2 and 3 of the top row cover x = 6 to 11 on the first three rows.
    pgPutChar(0, 0, 0xFFFF, 0, 'A', 1, 0, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 24; ++x)
            EXPECT_EQ(at(x, y), (x >= 6 && x < 12) ? 0xFFFF : 0) << x << "," << y;
    pgFillvram(0);
    // With both flags on, a magnification of 0 still draws nothing.
    pgPutChar(0, 0, 0xFFFF, 0, 'A', 1, 1, 0);
    EXPECT_TRUE(written().empty());
}

} // namespace
