/*
 * Sets up small scenes through the display registers and video memory, then checks pixels of the
 * pictures the host model shows. The fixture powers the model on, enables the vertical-blank
 * interrupt and maps the video banks; a test then sets its mode, lets frames pass and looks a
 * pixel up as y * 256 + x. Time moves on through the waits and through polling VCOUNT, which is
 * how some tests place a write on a chosen line.
 */
#include <gtest/gtest.h>

#include "ds_services.h"
#include "model_fixture.h"

namespace {

// Runs whole frames; the pictures are those of the last complete frame.
void runFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        swiWaitForVBlank();
}

class Display : public test::ModelTest {
  protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The frame waits rely on the vertical-blank interrupt, so it is enabled before a test
        // runs any frames.
        irqInit();
        irqEnable(IRQ_VBLANK);
        // A and B together give the main engine room for two 16-bit bitmaps, one bank each.
        vramSetMainBanks(VRAM_A_MAIN_BG, VRAM_B_MAIN_BG, VRAM_C_SUB_BG, VRAM_D_LCD);
    }
    static const host::Picture& upper() { return host::displayedScreens().upper; }
    static const host::Picture& lower() { return host::displayedScreens().lower; }
    static void bitmapOnMain() {
        videoSetMode(MODE_5_2D | DISPLAY_BG3_ACTIVE);
        BG3_CR = BG_BMP16_256x256;
        // Steps are in 1/256 of a pixel, so 256 shows the bitmap at its own size.
        BG3_XDX = 256;
        BG3_YDY = 256;
    }
};

TEST_F(Display, SixteenBitBitmapShowsPixelsAndBackdropWhereTransparent) {
    bitmapOnMain();
    BG_PALETTE[0] = 0x001F; // backdrop red
    // Bit 15 makes the pixel opaque and is not part of the colour, so the picture holds 0x03E0
    // alone.
    BG_GFX[10 * 256 + 20] = 0x8000 | 0x03E0;
    BG_GFX[0] = 0x7C00; // no bit 15: transparent
    runFrames(2);
    EXPECT_EQ(upper()[10 * 256 + 20], 0x03E0);
    EXPECT_EQ(upper()[0], 0x001F);
}

TEST_F(Display, BitmapBaseSelectsTheSecondBuffer) {
    bitmapOnMain();
    // The second buffer starts after 256 * 256 pixels of two bytes, 128 KiB, which is base 8 in
    // units of 16 KiB.
    BG_GFX[256 * 256 + 5] = 0xFFFF;
    BG3_CR = BG_BMP16_256x256 | BG_BMP_BASE(8);
    runFrames(2);
    EXPECT_EQ(upper()[5], 0x7FFF);
}

TEST_F(Display, AffineTransformWithReferencePoint) {
    bitmapOnMain();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            BG_GFX[y * 256 + x] = u16(0x8000 | (x & 31) | ((y & 31) << 5));
    // Twice the size, starting at bitmap pixel (8, 4) and a half.
    BG3_XDX = 128;
    BG3_YDY = 128;
    BG3_CX = 8 << 8;
    BG3_CY = (4 << 8) | 0x80;
    runFrames(2);
    auto texel = [](int x, int y) { return u16((x & 31) | ((y & 31) << 5)); };
    EXPECT_EQ(upper()[0], texel(8, 4));
    // Three half steps from 8 give 9.5, and the fraction is dropped.
    EXPECT_EQ(upper()[3], texel(9, 4));
    EXPECT_EQ(upper()[1 * 256 + 0], texel(8, 5)); // 4.5 + 0.5
    // Ten half steps add 5 to both: x is 13, and y is 9.5, cut to 9.
    EXPECT_EQ(upper()[10 * 256 + 10], texel(13, 9));
    // Rotation by a quarter turn: x on screen walks down the bitmap.
    BG3_XDX = 0;
    // Each line down takes one from the bitmap's x, and each pixel across adds one to its y, so
    // screen (7, 3) shows bitmap (97, 7).
    BG3_XDY = -256;
    BG3_YDX = 256;
    BG3_YDY = 0;
    BG3_CX = 100 << 8;
    BG3_CY = 0;
    runFrames(2);
    EXPECT_EQ(upper()[0 * 256 + 7], texel(100, 7));
    EXPECT_EQ(upper()[3 * 256 + 7], texel(97, 7));
}

TEST_F(Display, TextBackgroundUsesMapTilesPaletteBanksAndFlips) {
    videoSetModeSub(MODE_0_2D | DISPLAY_BG0_ACTIVE);
    SUB_BG0_CR = BG_MAP_BASE(31) | BG_TILE_BASE(1);
    u16* map = SCREEN_BASE_BLOCK_SUB(31);
    u16* tiles = CHAR_BASE_BLOCK_SUB(1);
    // Tile 3: only the top-left pixel, colour index 2.
    tiles[3 * 16] = 0x0002;
    // Entry 82: palette bank 5 holds 16 colours from 80 on, and the tile uses index 2.
    BG_PALETTE_SUB[5 * 16 + 2] = 0x1234;
    map[0] = 3 | (5 << 12);              // cell (0, 0)
    map[1] = 3 | (5 << 12) | 0x400;      // cell (1, 0), flipped horizontally
    map[32 * 2] = 3 | (5 << 12) | 0x800; // cell (0, 2), flipped vertically
    BG_PALETTE_SUB[0] = 0x0011;
    runFrames(2);
    EXPECT_EQ(lower()[0], 0x1234);
    EXPECT_EQ(lower()[1], 0x0011);
    // The flip moves the pixel from the cell's left edge, 8, to its right edge, 15.
    EXPECT_EQ(lower()[8 + 7], 0x1234);
    EXPECT_EQ(lower()[(16 + 7) * 256], 0x1234);
    EXPECT_EQ(lower()[16 * 256], 0x0011);
}

TEST_F(Display, EightBitBitmapOnTheSubEngine) {
    videoSetModeSub(MODE_5_2D | DISPLAY_BG2_ACTIVE);
    SUB_BG2_CR = BG_BMP8_256x256;
    SUB_BG2_XDX = 0x100;
    SUB_BG2_YDY = 0x100;
    u8* bytes = reinterpret_cast<u8*>(BG_GFX_SUB);
    BG_PALETTE_SUB[7] = 0x4321;
    BG_PALETTE_SUB[0] = 0x0001;
    // VRAM takes 16-bit writes: indices 7 and 0 at pixels (10, 3) and (11, 3).
    reinterpret_cast<u16*>(bytes + 3 * 256 + 10)[0] = 7;
    runFrames(2);
    EXPECT_EQ(lower()[3 * 256 + 10], 0x4321);
    EXPECT_EQ(lower()[3 * 256 + 11], 0x0001); // index 0 shows the backdrop
}

TEST_F(Display, SwapBitDecidesWhichEngineIsOnTop) {
    bitmapOnMain();
    // Nothing opaque is drawn, so the two backdrop colours tell the engines apart.
    BG_PALETTE[0] = 0x0003;
    videoSetModeSub(MODE_0_2D);
    BG_PALETTE_SUB[0] = 0x0004;
    runFrames(2);
    EXPECT_TRUE(host::mainEngineOnUpperScreen());
    EXPECT_EQ(upper()[0], 0x0003);
    lcdSwap();
    runFrames(2);
    EXPECT_EQ(upper()[0], 0x0004);
    EXPECT_EQ(lower()[0], 0x0003);
}

TEST_F(Display, AFlipOutsideTheBlankTearsAndOneInTheBlankNever) {
    bitmapOnMain();
    // Fills each buffer with one colour, so a pixel tells which buffer its line came from.
    for (int i = 0; i < 256 * 192; ++i) {
        BG_GFX[i] = 0x8001;
        BG_GFX[256 * 256 + i] = 0x8002;
    }
    runFrames(1);
    // Reading the counter moves the model's time on, which is what ends this empty loop.
    while (VCOUNT != 100) {
    }
    BG3_CR ^= BG_BMP_BASE(8); // mid-frame
    runFrames(1);
    EXPECT_EQ(upper()[99 * 256], 0x0001);
    EXPECT_EQ(upper()[101 * 256], 0x0002);
    while (VCOUNT != 193) {
    }
    BG3_CR ^= BG_BMP_BASE(8); // in the blank
    runFrames(1);
    EXPECT_EQ(upper()[0], 0x0001);
    EXPECT_EQ(upper()[191 * 256], 0x0001);
}

TEST_F(Display, TheVerticalBlankWaitEndsAtTheStartOfLine192) {
    swiWaitForVBlank();
    // A frame is 263 lines, of which 0 to 191 are visible.
    EXPECT_EQ(host::linesElapsed() % 263, 192u);
    std::uint64_t start = host::linesElapsed();
    swiWaitForVBlank(); // called inside the blank: the next one
    EXPECT_EQ(host::linesElapsed() - start, 263u);
}

TEST_F(Display, SettingsTheModelDoesNotImplementStopTheRun) {
    struct Case {
        const char* name;
        void (*apply)();
    };
    const Case cases[] = {
        {"bank A as sub background", [] { VRAM_CR_A = 0x84; }},
        {"bank B at offset 0", [] { VRAM_CR_B = 0x81; }},
        {"mode 3", [] { videoSetMode(0x10003 | DISPLAY_BG3_ACTIVE); }},
        {"sprites", [] { videoSetMode(MODE_5_2D | (1 << 12)); }},
        {"affine tiles",
         [] {
             videoSetMode(MODE_5_2D | DISPLAY_BG3_ACTIVE);
             BG3_CR = 0;
         }},
        {"256-colour text",
         [] {
             videoSetModeSub(MODE_0_2D | DISPLAY_BG0_ACTIVE);
             SUB_BG0_CR = BG_COLOR_256;
         }},
        {"an unknown register", [] { DS_REG16(0x04000050) = 1; }},
    };
    for (const Case& c : cases) {
        // Powers on again, so a setting from one case cannot cause the stop in the next.
        SetUp();
        // The frames run inside the check too, since a setting may be refused only once it is
        // drawn.
        EXPECT_THROW(
            {
                c.apply();
                runFrames(2);
            },
            host::ModelStop)
            << c.name;
    }
}

} // namespace
