#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
        irqInit();
        irqEnable(IRQ_VBLANK);
        vramSetMainBanks(VRAM_A_MAIN_BG, VRAM_B_MAIN_BG, VRAM_C_SUB_BG, VRAM_D_LCD);
    }
    static const host::Picture& upper() { return host::displayedScreens().upper; }
    static const host::Picture& lower() { return host::displayedScreens().lower; }
    static void bitmapOnMain() {
        videoSetMode(MODE_5_2D | DISPLAY_BG3_ACTIVE);
        BG3_CR = BG_BMP16_256x256;
        BG3_XDX = 256;
        BG3_YDY = 256;
    }
};

TEST_F(Display, SixteenBitBitmapShowsPixelsAndBackdropWhereTransparent) {
    bitmapOnMain();
    BG_PALETTE[0] = 0x001F; // backdrop red
    BG_GFX[10 * 256 + 20] = 0x8000 | 0x03E0;
    BG_GFX[0] = 0x7C00; // no bit 15: transparent
    runFrames(2);
    EXPECT_EQ(upper()[10 * 256 + 20], 0x03E0);
    EXPECT_EQ(upper()[0], 0x001F);
}

TEST_F(Display, BitmapBaseSelectsTheSecondBuffer) {
    bitmapOnMain();
    BG_GFX[256 * 256 + 5] = 0xFFFF;
    BG3_CR = BG_BMP16_256x256 | BG_BMP_BASE(8);
    runFrames(2);
    EXPECT_EQ(upper()[5], 0x7FFF);
}

// As background 3 stands while the drawing library sets the main engine up: 8-bit tiles, a
// byte per map entry, a 128 x 128 square unless wrapped.
TEST_F(Display, AffineTiledBackgroundShowsItsTiles) {
    videoSetMode(MODE_5_2D | DISPLAY_BG3_ACTIVE);
    BG3_CR = BG_TILE_BASE(1) | BG_MAP_BASE(2); // 16 x 16 tiles, map at 4 KiB, tiles at 16 KiB
    BG3_XDX = 256;
    BG3_YDY = 256;
    BG_PALETTE[0] = 0x001F;
    BG_PALETTE[5] = 0x03E0;
    u8* map = DS_PTR8(0x06000000 + 2 * 0x800);
    u8* tiles = DS_PTR8(0x06000000 + 0x4000);
    map[1 * 16 + 2] = 3;           // the tile at (2, 1): pixels 16-23, rows 8-15
    tiles[3 * 64 + 2 * 8 + 4] = 5; // its row 2, column 4
    runFrames(2);
    EXPECT_EQ(upper()[10 * 256 + 20], 0x03E0);
    EXPECT_EQ(upper()[10 * 256 + 21], 0x001F);       // colour 0: the backdrop
    EXPECT_EQ(upper()[10 * 256 + 128 + 20], 0x001F); // outside the square, no wrap
    BG3_CR = BG_TILE_BASE(1) | BG_MAP_BASE(2) | 0x2000;
    runFrames(2);
    EXPECT_EQ(upper()[10 * 256 + 128 + 20], 0x03E0);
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
    EXPECT_EQ(upper()[3], texel(9, 4));
    EXPECT_EQ(upper()[1 * 256 + 0], texel(8, 5)); // 4.5 + 0.5
    EXPECT_EQ(upper()[10 * 256 + 10], texel(13, 9));
    // Rotation by a quarter turn: x on screen walks down the bitmap.
    BG3_XDX = 0;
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
    BG_PALETTE_SUB[5 * 16 + 2] = 0x1234;
    map[0] = 3 | (5 << 12);              // cell (0, 0)
    map[1] = 3 | (5 << 12) | 0x400;      // cell (1, 0), flipped horizontally
    map[32 * 2] = 3 | (5 << 12) | 0x800; // cell (0, 2), flipped vertically
    BG_PALETTE_SUB[0] = 0x0011;
    runFrames(2);
    EXPECT_EQ(lower()[0], 0x1234);
    EXPECT_EQ(lower()[1], 0x0011);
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
    for (int i = 0; i < 256 * 192; ++i) {
        BG_GFX[i] = 0x8001;
        BG_GFX[256 * 256 + i] = 0x8002;
    }
    runFrames(1);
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
    EXPECT_EQ(host::linesElapsed() % 263, 192u);
    std::uint64_t start = host::linesElapsed();
    swiWaitForVBlank(); // called inside the blank: the next one
    EXPECT_EQ(host::linesElapsed() - start, 263u);
}

// Every refusal stops the run at the line it first shows on, with the same frame count and
// message whichever frames are read.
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
        {"windows", [] { videoSetModeSub(MODE_0_2D | (1 << 13)); }},
        {"3D", [] { videoSetMode(MODE_0_2D | 0x8); }},
        {"display capture mode", [] { videoSetModeSub(0x20000); }},
        {"sub engine off", [] { POWER_CR = u16(POWER_CR & ~0x0200); }},
        {"LCDs off", [] { POWER_CR = u16(POWER_CR & ~1); }},
        {"mosaic affine tiles",
         [] {
             videoSetMode(MODE_5_2D | DISPLAY_BG3_ACTIVE);
             BG3_CR = 0x40;
         }},
        {"mosaic bitmap",
         [] {
             videoSetMode(MODE_5_2D | DISPLAY_BG2_ACTIVE);
             BG2_CR = BG_BMP16_256x256 | 0x40;
         }},
        {"256-colour text",
         [] {
             videoSetModeSub(MODE_0_2D | DISPLAY_BG0_ACTIVE);
             SUB_BG0_CR = BG_COLOR_256;
         }},
        {"large text, under a good layer",
         [] {
             videoSetModeSub(MODE_0_2D | DISPLAY_BG0_ACTIVE | DISPLAY_BG1_ACTIVE);
             SUB_BG0_CR = BG_PRIORITY(3);
             SUB_BG1_CR = BG_PRIORITY(0) | (1 << 14);
         }},
        {"an unknown register", [] { DS_REG16(0x04000050) = 1; }},
    };
    struct Mode {
        const char* name;
        host::FramesRead read;
    };
    const Mode modes[] = {{"every frame read", host::FramesRead::every()},
                          {"no frame read", host::FramesRead::none()},
                          {"frame 3 read", host::FramesRead::only(3)}};
    for (const Case& c : cases) {
        // Set at power-on the refusal comes in frame 0; set in line 100 of frame 2, there.
        for (bool midFrame : {false, true}) {
            std::string firstMessage;
            for (const Mode& mode : modes) {
                SetUp();
                host::setFramesRead(mode.read);
                std::string where =
                    std::string(c.name) + (midFrame ? ", mid-frame, " : ", ") + mode.name;
                try {
                    if (midFrame) {
                        runFrames(2);
                        while (VCOUNT != 100) {
                        }
                    }
                    c.apply();
                    runFrames(2);
                    ADD_FAILURE() << "no refusal: " << where;
                } catch (const host::ModelStop& stop) {
                    EXPECT_EQ(host::framesCompleted(), midFrame ? 2u : 0u) << where;
                    EXPECT_EQ(host::linesElapsed() % 263, midFrame ? 100u : 0u) << where;
                    if (firstMessage.empty())
                        firstMessage = stop.what();
                    EXPECT_EQ(stop.what(), firstMessage) << where;
                }
            }
        }
    }
    host::setFramesRead(host::FramesRead::every());
}

// A scene that moves: a rotating, scaled bitmap whose reference point the game sets every
// frame, a scrolled text background, and a flip in the middle of frame 4 (it tears).
struct SceneRecord {
    std::vector<host::Screens> pictures; // by frame, as the frame hook saw them
    std::vector<u16> interruptFlags;     // the vertical-blank flag seen in each blank
};

void playScene(int frames, SceneRecord& record) {
    host::setFrameHook([&](std::uint64_t, const host::Screens& screens) {
        record.pictures.push_back(screens);
        record.interruptFlags.push_back(u16(DS_REG16(0x04000214)));
    });
    videoSetMode(MODE_5_2D | DISPLAY_BG3_ACTIVE | DISPLAY_BG0_ACTIVE);
    BG3_CR = BG_BMP16_256x256 | BG_PRIORITY(1) | 0x2000; // wraps
    BG0_CR = BG_MAP_BASE(30) | BG_TILE_BASE(6) | BG_PRIORITY(0);
    for (int i = 0; i < 256 * 256; ++i) {
        BG_GFX[i] = u16(0x8000 | (i * 7919));
        BG_GFX[256 * 256 + i] = u16(i & 1 ? 0x8000 | i : 0); // holes show the backdrop
    }
    u16* tiles = BG_GFX + 6 * 0x2000;
    u16* map = BG_GFX + 30 * 0x400;
    for (int i = 0; i < 16 * 8; ++i)
        tiles[16 + i] = u16(i * 0x1111 + 0x0101); // tiles 1-8
    for (int i = 0; i < 32 * 32; ++i)
        map[i] = u16(i % 5 == 0 ? 1 + i % 8 : 0) | u16((i % 3) << 12) | u16(i % 7 == 0 ? 0xC00 : 0);
    for (int i = 0; i < 256; ++i)
        BG_PALETTE[i] = u16(i * 0x0421);
    for (int frame = 0; frame < frames; ++frame) {
        BG3_XDX = s16(256 - frame * 9);
        BG3_XDY = s16(frame * 13);
        BG3_YDX = s16(-frame * 11);
        BG3_YDY = s16(256 + frame * 5);
        BG3_CX = (frame * 517) << 4;
        BG3_CY = -(frame * 311) << 4;
        DS_REG16(0x04000010) = u16(frame * 3);
        DS_REG16(0x04000012) = u16(frame * 5);
        if (frame == 4) {
            while (VCOUNT != 120) {
            }
            BG3_CR ^= BG_BMP_BASE(8);
        }
        if (frame == 5) { // a new step mid-frame: the lines above took the old one
            while (VCOUNT != 100) {
            }
            BG3_XDY = 77;
            BG3_YDY = 301;
        }
        swiWaitForVBlank();
    }
    host::setFrameHook(nullptr);
}

TEST_F(Display, AFrameReadShowsWhatEveryFrameReadShowsAndSkippedFramesStillCount) {
    constexpr int frames = 8;
    SceneRecord every;
    playScene(frames, every);
    ASSERT_EQ(every.pictures.size(), std::size_t(frames));
    for (int read : {1, 4, 5, 7}) {
        SetUp();
        host::setFramesRead(host::FramesRead::only(read));
        SceneRecord only;
        playScene(frames, only);
        ASSERT_EQ(only.pictures.size(), std::size_t(frames)) << "frame " << read;
        EXPECT_EQ(only.interruptFlags, every.interruptFlags) << "frame " << read;
        EXPECT_TRUE(only.pictures[read - 1].upper == every.pictures[read - 1].upper) << read;
        EXPECT_TRUE(only.pictures[read - 1].lower == every.pictures[read - 1].lower) << read;
    }
    // Reading from the middle of a frame on: the skipped lines moved the reference points on,
    // each by the step of its time.
    SetUp();
    host::setFramesRead(host::FramesRead::none());
    host::setVBlankWaitHook([](std::uint64_t done) {
        if (done != 5)
            return; // in line 100 of frame 6, the new step just written
        while (VCOUNT != 150) {
        }
        host::setFramesRead(host::FramesRead::every());
    });
    SceneRecord late;
    playScene(frames, late);
    host::setVBlankWaitHook(nullptr);
    host::setFramesRead(host::FramesRead::every());
    const host::Picture& upper = late.pictures[5].upper; // frame 6, read from line 150
    for (int y = 150; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(upper[y * 256 + x], every.pictures[5].upper[y * 256 + x]) << x << "," << y;
}

// The text background through a plain per-pixel reading of the DS's rules, at many scrolls.
TEST_F(Display, TextBackgroundMatchesItsDefinitionAtEveryScroll) {
    videoSetModeSub(MODE_0_2D | DISPLAY_BG1_ACTIVE);
    SUB_BG1_CR = BG_MAP_BASE(20) | BG_TILE_BASE(1);
    u16* map = SCREEN_BASE_BLOCK_SUB(20);
    u16* tiles = CHAR_BASE_BLOCK_SUB(1);
    std::uint32_t random = 12345;
    auto next = [&random] { return random = random * 1103515245 + 12345, random >> 16; };
    for (int i = 0; i < 64 * 16; ++i)
        tiles[i] = next() % 4 == 0 ? u16(next()) : 0; // tiles 0-63, mostly transparent rows
    for (int i = 0; i < 32 * 32; ++i)
        map[i] = u16(next() % 3 == 0 ? next() % 64 | (next() & 0xFC00) : 7);
    for (int i = 0; i < 256; ++i)
        BG_PALETTE_SUB[i] = u16(i * 131);
    auto expected = [&](int x, int y) -> u16 {
        u16 entry = map[(y / 8) * 32 + x / 8];
        int column = entry & 0x400 ? 7 - x % 8 : x % 8;
        int row = entry & 0x800 ? 7 - y % 8 : y % 8;
        const u8* bytes = reinterpret_cast<const u8*>(tiles) + (entry & 0x3FF) * 32 + row * 4;
        int index = (bytes[column / 2] >> (column % 2 * 4)) & 0xF;
        return index == 0 ? BG_PALETTE_SUB[0]
                          : u16(BG_PALETTE_SUB[(entry >> 12) * 16 + index] & 0x7FFF);
    };
    for (auto [scrollX, scrollY] : {std::pair{0, 0}, {3, 0}, {7, 250}, {8, 9}, {261, 100}}) {
        DS_REG16(0x04001014) = u16(scrollX);
        DS_REG16(0x04001016) = u16(scrollY);
        runFrames(2);
        for (int y = 0; y < 192; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(lower()[y * 256 + x], expected((x + scrollX) & 255, (y + scrollY) & 255))
                    << x << "," << y << " at scroll " << scrollX << "," << scrollY;
    }
}

} // namespace
