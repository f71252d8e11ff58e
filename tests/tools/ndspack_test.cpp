// The packer's parts: the CRC, the icon's tile order, the file layout and the checks on input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "crc16.h"
#include "icon.h"
#include "nds_file.h"
#include "pack_error.h"
#include "png_reader.h"
#include "rom_identity.h"
#include "version.h"

namespace {

using namespace ndspack;

// Reads four bytes, lowest first: 34 12 00 00 gives 0x1234. The top byte is widened before its
// shift, as 0x80 or more would reach the sign bit of an int. Nothing checks the range, so at + 3
// must lie inside.
std::uint32_t read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

// Takes a span so that it reads the ROM's vector and the banner's array alike; at + 1 must lie
// inside.
std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

// A picture that passes makeIcon's checks: every pixel is colour 0 and the palette has the full 16
// entries. Tests start from it and change what they are about.
IndexedImage blankIcon() {
    IndexedImage image;
    image.width = iconSize;
    image.height = iconSize;
    image.pixels.assign(iconSize * iconSize, 0);
    image.palette.assign(16, Rgb{0, 0, 0});
    return image;
}

// Both sizes must be at least 1, because front() is called on each image. The first byte differs
// from the filler, so a test can tell the start of a program from its middle. The load addresses
// are the lowest that checkFits allows for each processor.
RomContents sampleContents(std::size_t arm9Bytes = 0x1234, std::size_t arm7Bytes = 0x99) {
    RomContents contents;
    setGameIdentity(contents);
    contents.arm9.image.assign(arm9Bytes, 0x99);
    contents.arm9.image.front() = 0x11;
    contents.arm9.loadAddress = 0x02000000;
    contents.arm7.image.assign(arm7Bytes, 0x77);
    contents.arm7.image.front() = 0x22;
    contents.arm7.loadAddress = 0x037F8000;
    contents.icon = makeIcon(blankIcon());
    return contents;
}

TEST(Crc16, KnownValues) {
    struct Case {
        std::string bytes;
        std::uint16_t crc;
    };
    // FF FF ends at 0: the first byte turns 0xFFFF into 0xFF00, eight plain shifts make that
    // 0x00FF, and the second byte cancels it. The single zero byte is built with a length because
    // a plain literal would stop at the zero.
    const Case cases[] = {
        {"", 0xFFFF},
        {"123456789", 0x4B37}, // the usual check value of this polynomial and start
        {std::string(1, '\0'), 0x40BF},
        {"\xFF\xFF", 0x0000},
    };
    for (const Case& c : cases) {
        std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                            c.bytes.size());
        EXPECT_EQ(crc16(bytes), c.crc) << '"' << c.bytes << '"';
    }
}

TEST(Icon, PixelsGoIntoEightByEightTilesTwoToAByte) {
    struct Case {
        int x, y;
        std::size_t byte;
        bool highNibble;
    };
    // The byte is tile * 32 + row * 4 + column / 2, with four tiles to a row. Pixel (31, 31) is in
    // tile 15, row 7, column 7: 480 + 28 + 3 = 511, the last byte, and its odd column takes the
    // high nibble.
    const Case cases[] = {
        {0, 0, 0, false},
        {1, 0, 0, true},
        {7, 0, 3, true},
        {0, 1, 4, false},
        {8, 0, 32, false},
        {0, 8, 4 * 32, false},
        {31, 31, 15 * 32 + 31, true},
    };
    for (const Case& c : cases) {
        IndexedImage image = blankIcon();
        image.pixels[std::size_t(c.y * iconSize + c.x)] = 0xA;
        Icon icon = makeIcon(image);
        // Looks at all 512 bytes, so a pixel that also lands elsewhere is caught; ASSERT stops at
        // the first mismatch instead of reporting hundreds.
        for (std::size_t i = 0; i < icon.tiles.size(); ++i) {
            std::uint8_t expected = i == c.byte ? (c.highNibble ? 0xA0 : 0x0A) : 0;
            ASSERT_EQ(icon.tiles[i], expected) << "pixel " << c.x << "," << c.y << " byte " << i;
        }
    }
}

// Each channel keeps its top five bits, red lowest: 255 >> 3 is 31, which gives 0x1F, 31 << 5 =
// 0x3E0 and 31 << 10 = 0x7C00.
TEST(Icon, PaletteBecomesBgr555) {
    IndexedImage image = blankIcon();
    image.palette[1] = {255, 0, 0};
    image.palette[2] = {0, 255, 0};
    image.palette[3] = {0, 0, 255};
    image.palette[4] = {0x84, 0x42, 0x21}; // 5-bit 16, 8, 4 expanded
    Icon icon = makeIcon(image);
    EXPECT_EQ(icon.palette[1], 0x001F);
    EXPECT_EQ(icon.palette[2], 0x03E0);
    EXPECT_EQ(icon.palette[3], 0x7C00);
    EXPECT_EQ(icon.palette[4], 16 | 8 << 5 | 4 << 10);
}

TEST(Icon, RefusesOtherSizesAndColoursPastSixteen) {
    IndexedImage wide = blankIcon();
    wide.width = 64;
    wide.pixels.assign(64 * 32, 0);
    EXPECT_THROW(makeIcon(wide), PackError);
    IndexedImage manyColours = blankIcon();
    manyColours.pixels[5] = 16;
    EXPECT_THROW(makeIcon(manyColours), PackError);
}

TEST(IconAsset, IsAValidIcon) {
    IndexedImage image = readIndexedPng(ZQ_ICON_PNG);
    Icon icon = makeIcon(image);
    EXPECT_EQ(icon.palette.size(), 16u);
    // A zero byte is two pixels of colour 0, the transparent one, so a nonzero byte means that
    // something shows.
    bool drawn = false;
    for (std::uint8_t byte : icon.tiles)
        drawn = drawn || byte != 0;
    EXPECT_TRUE(drawn);
}

TEST(PngReader, RefusesMissingAndForeignFiles) {
    EXPECT_THROW(readIndexedPng("/nonexistent/icon.png"), PackError);
    EXPECT_THROW(readIndexedPng(ZQ_THIS_FILE), PackError);
}

TEST(RomLayout, HeaderPointsAtEachProgramAndTheBanner) {
    RomContents contents = sampleContents();
    std::vector<std::uint8_t> rom = buildRom(contents);

    // The title fills all 12 bytes, so the game code follows with no zero between.
    EXPECT_EQ(std::string(rom.begin(), rom.begin() + 12), "ZOVRANTEQUIM");
    EXPECT_EQ(std::string(rom.begin() + 0x0C, rom.begin() + 0x10), "KZQE");
    EXPECT_EQ(std::string(rom.begin() + 0x10, rom.begin() + 0x12), "00");

    struct Field {
        std::size_t at;
        std::uint32_t value;
    };
    const std::uint32_t arm7Offset = 0x4000 + 0x1400; // the ARM9 image rounded up to 0x200
    const std::uint32_t bannerOffset = arm7Offset + 0x200;
    const Field fields[] = {
        {0x20, 0x4000},       {0x24, 0x02000000},           {0x28, 0x02000000}, {0x2C, 0x1234},
        {0x30, arm7Offset},   {0x34, 0x037F8000},           {0x38, 0x037F8000}, {0x3C, 0x99},
        {0x68, bannerOffset}, {0x80, bannerOffset + 0x840}, {0x84, 0x4000},
    };
    for (const Field& f : fields)
        EXPECT_EQ(read32(rom, f.at), f.value) << "header field at 0x" << std::hex << f.at;

    EXPECT_EQ(rom.size(), bannerOffset + 0x840u);
    EXPECT_EQ(rom[0x4000], 0x11);
    EXPECT_EQ(rom[0x4000 + 0x1233], 0x99);
    EXPECT_EQ(rom[0x4000 + 0x1234], 0x00); // padding up to the ARM7 program
    EXPECT_EQ(rom[arm7Offset], 0x22);
    EXPECT_EQ(rom[arm7Offset + 0x98], 0x77);
    EXPECT_EQ(rom[0x14], 0); // 128 KiB hold it all
    // The CRC covers the bytes before its own field, 0 to 0x15D.
    EXPECT_EQ(read16(rom, 0x15E), crc16(std::span(rom).first(0x15E)));
}

TEST(RomLayout, HeaderCrcCoversTheGameCode) {
    std::vector<std::uint8_t> rom = buildRom(sampleContents());
    RomContents other = sampleContents();
    // One byte of the code changes, and a CRC-16 differs for any change confined to one byte.
    other.gameCode = "KZQJ";
    std::vector<std::uint8_t> otherRom = buildRom(other);
    EXPECT_NE(read16(rom, 0x15E), read16(otherRom, 0x15E));
}

TEST(RomLayout, CapacityGrowsWithTheFile) {
    std::vector<std::uint8_t> rom = buildRom(sampleContents(300 * 1024));
    EXPECT_EQ(rom[0x14], 2); // 512 KiB is the first size past 300 KiB plus the rest
}

TEST(Banner, VersionCrcIconAndTitles) {
    RomContents contents = sampleContents();
    contents.icon.tiles[0] = 0x21;
    contents.icon.palette[1] = 0x7FFF;
    auto banner = buildBanner(contents.icon, contents.bannerTitles);
    std::span<const std::uint8_t> bytes(banner);

    EXPECT_EQ(read16(bytes, 0), 1);
    EXPECT_EQ(read16(bytes, 2), crc16(bytes.subspan(0x20, 0x820)));
    EXPECT_EQ(banner[0x20], 0x21);
    // Entry 1 is two bytes into the palette at 0x220.
    EXPECT_EQ(read16(bytes, 0x222), 0x7FFF);
    for (int language = 0; language < bannerLanguages; ++language) {
        std::size_t at = 0x240 + std::size_t(language) * 0x100;
        std::u16string title;
        // Titles have no stored length: the loop relies on a zero unit after the text, which
        // buildBanner ensures by refusing 128 units or more.
        for (std::size_t i = at; read16(bytes, i) != 0; i += 2)
            title.push_back(char16_t(read16(bytes, i)));
        EXPECT_EQ(title.substr(0, 17), u"zovrantequimbles\n") << "language " << language;
        EXPECT_GT(title.size(), 20u) << "language " << language;
        // The third line ends with the version every program reports.
        std::string ending(ZQ_VERSION_NUMBER);
        std::u16string wideEnding(ending.begin(), ending.end());
        EXPECT_EQ(std::count(title.begin(), title.end(), u'\n'), 2) << "language " << language;
        // The space in front keeps version 1.2 from matching a title that ends in 11.2.
        EXPECT_TRUE(title.ends_with(u" " + wideEnding)) << "language " << language;
    }
}

TEST(RomChecks, RefuseWhatCannotBeLoaded) {
    struct Case {
        const char* what;
        void (*change)(RomContents&);
    };
    // 0x02000000 + 0x3C0000 ends 0x200 bytes past the ARM9 limit of 0x023BFE00. The program at
    // 0x01FF0000 ends below that limit, so only the comparison with the area's start can catch it.
    const Case cases[] = {
        {"empty ARM9 program", [](RomContents& c) { c.arm9.image.clear(); }},
        {"ARM9 program past main RAM", [](RomContents& c) { c.arm9.image.resize(0x3C0000); }},
        {"ARM9 loaded outside main RAM", [](RomContents& c) { c.arm9.loadAddress = 0x01FF0000; }},
        {"ARM7 program past its RAM", [](RomContents& c) { c.arm7.image.resize(0x18000); }},
        {"title too long", [](RomContents& c) { c.title = "THIRTEEN CHAR"; }},
        {"game code too short", [](RomContents& c) { c.gameCode = "KZQ"; }},
        {"maker code too long", [](RomContents& c) { c.makerCode = "000"; }},
        {"banner title too long", [](RomContents& c) { c.bannerTitles[2].assign(128, u'x'); }},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so one change can't carry into the next.
        RomContents contents = sampleContents();
        c.change(contents);
        EXPECT_THROW(buildRom(contents), PackError) << c.what;
    }
}

} // namespace
