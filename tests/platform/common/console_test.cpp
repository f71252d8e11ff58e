/*
 * Checks the text console by what it leaves in the sub screen's memory. Text goes in through
 * ds::consoleWrite or iprintf, and the tests read back the map at block 31, the cursor and the
 * font tiles. The fixture powers the model on afresh for each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ds_services.h"
#include "ds_services_state.h"
#include "model_fixture.h"

namespace {

class Console : public test::ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Bank C has to be sub background memory before the console starts, as its map and tiles
        // lie there.
        vramSetMainBanks(VRAM_A_MAIN_BG, VRAM_B_MAIN_BG, VRAM_C_SUB_BG, VRAM_D_LCD);
        consoleInitDefault(SCREEN_BASE_BLOCK_SUB(31), CHAR_BASE_BLOCK_SUB(0), 16);
    }
    static std::string row(int r) {
        const u16* map = SCREEN_BASE_BLOCK_SUB(31);
        std::string text;
        // The low ten bits of a map entry are the tile number, which equals the character code;
        // the mask drops the palette bank, so 0xF041 reads as 'A'.
        for (int column = 0; column < 32; ++column)
            text += char(map[r * 32 + column] & 0x3FF);
        return text;
    }
    static std::string padded(const std::string& text) {
        // Takes at most 32 characters: the subtraction is unsigned and would wrap around.
        return text + std::string(32 - text.size(), ' ');
    }
    static void print(const std::string& text) { ds::consoleWrite(text.data(), text.size()); }
    static void expectCursor(int row, int column) {
        EXPECT_EQ(ds::consoleCursor().row, row);
        EXPECT_EQ(ds::consoleCursor().column, column);
    }
};

TEST_F(Console, WrapsLazilyAtColumn32) {
    print(std::string(32, 'a'));
    expectCursor(0, 32); // the wrap waits for the next character
    print("b");
    EXPECT_EQ(row(0), std::string(32, 'a'));
    EXPECT_EQ(row(1), padded("b"));
    expectCursor(1, 1);
}

TEST_F(Console, ThirtyTwoCharactersAndANewlineLeaveOneEmptyRow) {
    // The newline first carries out the waiting wrap to row 1, then moves to row 2.
    print(std::string(32, 'a') + "\nz");
    EXPECT_EQ(row(1), padded(""));
    EXPECT_EQ(row(2), padded("z"));
}

TEST_F(Console, MovingBelowTheLastRowScrollsUp) {
    for (int line = 0; line < 24; ++line)
        print(std::string(1, char('A' + line)) + "\n");
    // 24 newlines: the first row scrolled away and the bottom row is blank.
    EXPECT_EQ(row(0), padded("B"));
    // The 24th line, 'X', was written on row 23 and moved up once.
    EXPECT_EQ(row(22), padded("X"));
    EXPECT_EQ(row(23), padded(""));
    expectCursor(23, 0);
}

TEST_F(Console, ClearAndCursorPositionSequences) {
    print("hello\n world");
    print("\033[2J");
    for (int r = 0; r < 24; ++r)
        EXPECT_EQ(row(r), padded("")) << r;
    expectCursor(0, 0);
    // Positions count from zero, so this is the second row's first column.
    print("\033[01;00Hsecond row");
    EXPECT_EQ(row(1), padded("second row"));
    print("\033[23;31HZ");
    EXPECT_EQ(row(23)[31], 'Z');
    print("\033[99;99H");
    expectCursor(23, 31); // clamped to the screen
}

TEST_F(Console, UnknownSequencesAreShownAsText) {
    // In turn: an unsupported final letter, no bracket, three parameters, and a number too big for
    // 32 bits.
    const char* cases[] = {"\033[5mX", "\033(B", "\033[1;2;3HX", "\033[12345678901234567890X"};
    for (const char* text : cases) {
        print("\033[2J");
        print(text);
        std::string shown = row(0);
        EXPECT_EQ(shown[0], '\033') << "escape shown for " << text + 1;
        EXPECT_EQ(shown.substr(1, 1), std::string(text + 1, 1)) << text + 1;
    }
}

TEST_F(Console, WritesItsFontAsFourBitTilesInPaletteBankFifteen) {
    const u8* tiles = reinterpret_cast<const u8*>(CHAR_BASE_BLOCK_SUB(0));
    for (int code = 32; code < 127; ++code)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // A tile row is four bytes with the left pixel in the low half: x = 5 is the high
                // half of byte 2.
                u8 byte = tiles[code * 32 + y * 4 + x / 2];
                int index = (x & 1) ? byte >> 4 : byte & 15;
                // Bit 7 of a font row is its leftmost pixel.
                bool set = ds::consoleFont[code][y] & (0x80 >> x);
                ASSERT_EQ(index, set ? 15 : 0) << code << " " << x << "," << y;
            }
    print("A");
    EXPECT_EQ(SCREEN_BASE_BLOCK_SUB(31)[0], 'A' | (15 << 12));
}

TEST_F(Console, IprintfFormatsIntoTheConsole) {
    iprintf("\033[02;03H%s=%d", "n", 42);
    EXPECT_EQ(row(2), padded("   n=42"));
}

} // namespace
