// The packer's parts: the CRC, the icon's tile order, the file layout and the checks on input.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "crc16.h"
#include "icon.h"
#include "nds_file.h"
#include "png_reader.h"
#include "rom_identity.h"
#include "support/version.h"

namespace {

using namespace ndspack;

// The value of a call that must succeed; otherwise the test fails with the call's message.
template <class T> T succeeded(support::Result<T> result) {
    // ASSERT works only in functions that return void, so this helper throws; GoogleTest reports
    // the exception as a failure of the running test.
    if (!result)
        throw std::runtime_error(result.error());
    return std::move(*result);
}

// Reads a little-endian word. The top byte is widened before the shift because a byte of 0x80 or
// more would otherwise reach the sign bit of an int. Four bytes must exist from at on.
std::uint32_t read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}

// The reverse of read32, lowest byte first: 0x4000 is stored as 00 40 00 00.
void poke(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(value >> (8 * i));
}

// A valid icon with every pixel at index 0 and 16 black colours, so each test changes only the
// part it looks at.
IndexedImage blankIcon() {
    IndexedImage image;
    image.width = iconSize;
    image.height = iconSize;
    image.pixels.assign(iconSize * iconSize, 0);
    image.palette.assign(16, Rgb{0, 0, 0});
    return image;
}

// Builds contents that buildRom accepts. The first byte of each image differs from the rest, so a
// copy shifted by one byte is noticed, and the default ARM7 size 0x99 is no multiple of four,
// which brings padding into play. Sizes must be at least 1 because front is written.
RomContents sampleContents(std::size_t arm9Bytes = 0x1234, std::size_t arm7Bytes = 0x99) {
    RomContents contents;
    setGameIdentity(contents);
    contents.arm9.image.assign(arm9Bytes, 0x99);
    contents.arm9.image.front() = 0x11;
    contents.arm9.loadAddress = 0x02000000;
    contents.arm7.image.assign(arm7Bytes, 0x77);
    contents.arm7.image.front() = 0x22;
    contents.arm7.loadAddress = 0x037F8000;
    contents.icon = succeeded(makeIcon(blankIcon()));
    return contents;
}

// Empty input returns the start value 0xFFFF itself, and two bytes of FF cancel it to zero. The
// strings are measured by size, so the single zero byte counts as input.
TEST(Crc16, KnownValues) {
    struct Case {
        std::string bytes;
        std::uint16_t crc;
    };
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

// The byte is (y / 8 * 4 + x / 8) * 32 + y % 8 * 4 + x % 8 / 2, and an odd x takes the high
// nibble. For pixel 31,31 that is tile 15, row 7, byte 3: 15 * 32 + 31 = 511, high nibble.
TEST(Icon, PixelsGoIntoEightByEightTilesTwoToAByte) {
    struct Case {
        int x, y;
        std::size_t byte;
        bool highNibble;
    };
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
        Icon icon = succeeded(makeIcon(image));
        // Every byte is compared, so a pixel that also landed somewhere else would be caught.
        for (std::size_t i = 0; i < icon.tiles.size(); ++i) {
            std::uint8_t expected = i == c.byte ? (c.highNibble ? 0xA0 : 0x0A) : 0;
            ASSERT_EQ(icon.tiles[i], expected) << "pixel " << c.x << "," << c.y << " byte " << i;
        }
    }
}

// Red takes the lowest five bits, then green, then blue. Full red is 0x001F, full blue 0x7C00, and
// the mixed colour becomes 16 + 256 + 4096 = 0x1110.
TEST(Icon, PaletteBecomesBgr555) {
    IndexedImage image = blankIcon();
    image.palette[1] = {255, 0, 0};
    image.palette[2] = {0, 255, 0};
    image.palette[3] = {0, 0, 255};
    image.palette[4] = {0x84, 0x42, 0x21}; // 5-bit 16, 8, 4 expanded
    Icon icon = succeeded(makeIcon(image));
    EXPECT_EQ(icon.palette[1], 0x001F);
    EXPECT_EQ(icon.palette[2], 0x03E0);
    EXPECT_EQ(icon.palette[3], 0x7C00);
    EXPECT_EQ(icon.palette[4], 16 | 8 << 5 | 4 << 10);
}

TEST(Icon, RefusesOtherSizesAndColoursPastSixteen) {
    IndexedImage wide = blankIcon();
    // The pixel list grows along with the width, so the size is the only thing wrong with this
    // image.
    wide.width = 64;
    wide.pixels.assign(64 * 32, 0);
    EXPECT_FALSE(makeIcon(wide));
    IndexedImage manyColours = blankIcon();
    // A nibble holds 0 to 15, so 16 is the first index that cannot be stored.
    manyColours.pixels[5] = 16;
    EXPECT_FALSE(makeIcon(manyColours));
}

TEST(IconAsset, IsAValidIcon) {
    IndexedImage image = succeeded(readIndexedPng(ZQ_ICON_PNG));
    Icon icon = succeeded(makeIcon(image));
    EXPECT_EQ(icon.palette.size(), 16u);
    // A file that decoded to nothing but colour 0 would pass the checks above, so at least one
    // byte must differ from zero.
    bool drawn = false;
    for (std::uint8_t byte : icon.tiles)
        drawn = drawn || byte != 0;
    EXPECT_TRUE(drawn);
}

TEST(PngReader, RefusesMissingAndForeignFiles) {
    EXPECT_FALSE(readIndexedPng("/nonexistent/icon.png"));
    // This source file serves as a file that exists but is no PNG.
    EXPECT_FALSE(readIndexedPng(ZQ_THIS_FILE));
}

// The rules a DS's boot reads a cartridge by, checked on a packed file; each broken rule is
// one line of the result.
struct Area {
    const char* name;
    std::uint32_t start, size;
    // The end is exclusive: the first byte after the area.
    std::uint32_t end() const { return start + size; }
};

// Collects every broken rule instead of stopping at the first, so one failure shows the whole
// picture. It works from the bytes alone and shares only crc16 with the packer.
std::vector<std::string> cartridgeFaults(const std::vector<std::uint8_t>& rom) {
    std::vector<std::string> faults;
    auto fault = [&](const std::string& text) { faults.push_back(text); };
    // The fixed offsets read below all lie under 0x8000, so a shorter file has to be turned away
    // before them.
    if (rom.size() < 0x8000) {
        fault("the file is shorter than the header and the secure area");
        return faults;
    }
    // Each program has four words in the header: file offset, entry address, load address and
    // size. They start at 0x20 for the ARM9 and at 0x30 for the ARM7.
    const Area arm9{"ARM9 program", read32(rom, 0x20), read32(rom, 0x2C)};
    const Area arm7{"ARM7 program", read32(rom, 0x30), read32(rom, 0x3C)};
    const Area banner{"banner", read32(rom, 0x68), 0x840};
    const Area placed[] = {arm9, arm7, banner};
    const std::uint32_t used = read32(rom, 0x80);

    for (const Area& area : placed) {
        if (area.start < 0x8000)
            fault(std::string(area.name) + " starts before the end of the secure area");
        if (area.start % 0x200 != 0)
            fault(std::string(area.name) + " does not start on a 0x200 block");
        // Widened to 64 bits so that a huge size in a broken header cannot wrap round and look
        // small.
        if (std::uint64_t(area.start) + area.size > used)
            fault(std::string(area.name) + " ends past the used size");
    }
    if (arm9.start % 0x1000 != 0)
        fault("the ARM9 program does not start on a 0x1000 boundary");
    for (const Area& area : {arm9, arm7})
        if (area.size == 0 || area.size % 4 != 0)
            fault(std::string(area.name) + " is not a whole number of words");
    // Each pair is compared once. Areas that only touch, one ending where the next starts, do not
    // overlap.
    for (std::size_t i = 0; i < std::size(placed); ++i)
        for (std::size_t j = i + 1; j < std::size(placed); ++j)
            if (placed[i].start < placed[j].end() && placed[j].start < placed[i].end())
                fault(std::string(placed[i].name) + " overlaps the " + placed[j].name);

    const std::uint32_t arm9Load = read32(rom, 0x28), arm7Load = read32(rom, 0x38);
    // The entry address must equal the load address. The upper limit leaves 0x3BFE00 bytes from
    // 0x02000000, exactly the largest ARM9 size tested below.
    if (read32(rom, 0x24) != arm9Load || arm9Load < 0x02000000 ||
        arm9Load + arm9.size > 0x023BFE00 || arm9Load % 4 != 0)
        fault("the ARM9 program is not loaded and started in main RAM");
    // From 0x037F8000 the limit leaves 0x17000 bytes; the largest ARM7 size tested below, 0x16FFC,
    // is one word less.
    if (read32(rom, 0x34) != arm7Load || arm7Load < 0x037F8000 ||
        arm7Load + arm7.size > 0x0380F000 || arm7Load % 4 != 0)
        fault("the ARM7 program is not loaded and started in its RAM");

    if (!std::all_of(rom.begin() + 0x200, rom.begin() + 0x8000, [](auto b) { return b == 0; }))
        fault("something lies between the header and the end of the secure area");
    // The file is padded to a whole block, and by less than one block, so no spare block follows.
    if (rom.size() % 0x200 != 0 || rom.size() < used || rom.size() - used >= 0x200)
        fault("the file does not end on the block after the used size");
    // The byte at 0x14 is a shift on 128 KiB. A used size of 150 KiB needs 1: 256 KiB holds it,
    // and half of that would not. A shift of 0 has no smaller step to compare with.
    if ((std::size_t(128 * 1024) << rom[0x14]) < used ||
        (rom[0x14] > 0 && (std::size_t(64 * 1024) << rom[0x14]) >= used))
        fault("the capacity is not the smallest that holds the used size");
    if (read32(rom, 0x84) != 0x4000)
        fault("the header size is not 0x4000");

    std::span<const std::uint8_t> bytes(rom);
    // This CRC covers everything before itself, including the CRC fields at 0x6C and 0x15C, so
    // those must be filled in first.
    if (read16(bytes, 0x15E) != crc16(bytes.first(0x15E)))
        fault("the header CRC is wrong");
    // The 156 bytes from 0xC0 end exactly at 0x15C, where their CRC is stored.
    if (read16(bytes, 0x15C) != crc16(bytes.subspan(0xC0, 156)))
        fault("the logo CRC is wrong");
    if (read16(bytes, 0x6C) != crc16(bytes.subspan(0x4000, 0x4000)))
        fault("the secure area CRC is wrong");
    // A broken header can place the banner past the end of the file, where subspan would be
    // undefined, so the range is checked first.
    if (banner.end() <= rom.size() &&
        read16(bytes, banner.start + 2) != crc16(bytes.subspan(banner.start + 0x20, 0x820)))
        fault("the banner CRC is wrong");
    return faults;
}

// No faults give an empty string, so comparing with "" prints the full list when a test fails.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(RomLayout, EverySizeOfProgramMakesACartridgeTheBootReads) {
    // The sizes include one byte, one below and one above a 0x200 block, exact blocks, and an ARM9
    // program that fills its RAM up to the limit.
    struct Case {
        std::size_t arm9Bytes, arm7Bytes;
    };
    const Case cases[] = {
        {4, 4},           {0x1234, 0x99},     {0x200, 0x200},
        {0x1FF, 0x201},   {0x1001, 0x3},      {300 * 1024, 0x9000},
        {0x3BFE00, 0x10}, {0x19FFF, 0x16FFC}, {0x21000, 0x7F},
        {1, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> rom =
            succeeded(buildRom(sampleContents(c.arm9Bytes, c.arm7Bytes)));
        EXPECT_EQ(joined(cartridgeFaults(rom)), "")
            << std::hex << "ARM9 0x" << c.arm9Bytes << " bytes, ARM7 0x" << c.arm7Bytes;
    }
}

TEST(RomLayout, EachProgramAndTheBannerLieWhereTheHeaderSays) {
    // 0x1235 is no multiple of four. The size in the header is in whole words, so at least three
    // padding bytes follow the image, and placedAt checks that they are zero.
    RomContents contents = sampleContents(0x1235, 0x99);
    contents.icon.tiles[0] = 0x21;
    std::vector<std::uint8_t> rom = succeeded(buildRom(contents));
    auto placedAt = [&](std::size_t field, const std::vector<std::uint8_t>& image) {
        // The size field lies 12 bytes after the offset field in both program entries, so one
        // lambda serves both.
        std::uint32_t offset = read32(rom, field);
        return std::equal(image.begin(), image.end(), rom.begin() + offset) &&
               std::all_of(rom.begin() + offset + std::ptrdiff_t(image.size()),
                           rom.begin() + offset + std::ptrdiff_t(read32(rom, field + 12)),
                           [](auto b) { return b == 0; });
    };
    EXPECT_TRUE(placedAt(0x20, contents.arm9.image));
    EXPECT_TRUE(placedAt(0x30, contents.arm7.image));
    // Built a second time from the same icon and titles, then compared with the bytes at the
    // offset the header gives.
    auto banner = succeeded(buildBanner(contents.icon, contents.bannerTitles));
    EXPECT_TRUE(std::equal(banner.begin(), banner.end(), rom.begin() + read32(rom, 0x68)));
    EXPECT_EQ(std::string(rom.begin(), rom.begin() + 12), "ZOVRANTEQUIM");
    EXPECT_EQ(std::string(rom.begin() + 0x0C, rom.begin() + 0x10), "KZQE");
    EXPECT_EQ(std::string(rom.begin() + 0x10, rom.begin() + 0x12), "00");
    EXPECT_EQ(read32(rom, 0x60), 0x00586000u); // the usual card timings
    EXPECT_EQ(read32(rom, 0x64), 0x001808F8u);
}

// The rules above would pass a packer that broke them if they could not see a broken one.
TEST(RomLayout, TheRulesSeeEachFault) {
    struct Case {
        const char* fault;
        // Lambdas without captures convert to this plain function pointer, the generic ones too.
        void (*change)(std::vector<std::uint8_t>&);
    };
    const Case cases[] = {
        {"ARM9 program starts before the end of the secure area",
         [](auto& rom) { poke(rom, 0x20, 0x4000); }},
        {"ARM7 program does not start on a 0x200 block",
         [](auto& rom) { poke(rom, 0x30, read32(rom, 0x30) + 4); }},
        {"ARM9 program overlaps the ARM7 program",
         [](auto& rom) { poke(rom, 0x2C, read32(rom, 0x30) - read32(rom, 0x20) + 4); }},
        {"something lies between the header and the end of the secure area",
         [](auto& rom) { rom[0x7FFF] = 1; }},
        {"header CRC is wrong", [](auto& rom) { rom[0x0C] = 'X'; }},
        {"banner CRC is wrong", [](auto& rom) { rom[read32(rom, 0x68) + 0x30] ^= 1; }},
        {"ARM7 program is not a whole number of words", [](auto& rom) { poke(rom, 0x3C, 0x99); }},
    };
    for (const Case& c : cases) {
        // A fresh file for each case, so that one change cannot hide or cause another's fault.
        std::vector<std::uint8_t> rom = succeeded(buildRom(sampleContents()));
        c.change(rom);
        // A change often breaks further rules, since poking a header field also spoils the header
        // CRC. The expected fault therefore only has to be among those found.
        EXPECT_NE(joined(cartridgeFaults(rom)).find(c.fault), std::string::npos)
            << c.fault << "; found: " << joined(cartridgeFaults(rom));
    }
}

TEST(RomLayout, HeaderCrcCoversTheGameCode) {
    std::vector<std::uint8_t> rom = succeeded(buildRom(sampleContents()));
    RomContents other = sampleContents();
    // Only the last letter of the code differs between the two files, so the differing CRCs must
    // come from it.
    other.gameCode = "KZQJ";
    std::vector<std::uint8_t> otherRom = succeeded(buildRom(other));
    EXPECT_NE(read16(rom, 0x15E), read16(otherRom, 0x15E));
}

TEST(Banner, VersionCrcIconAndTitles) {
    RomContents contents = sampleContents();
    // Values other than zero mark the first tile byte and colour 1, so their places in the banner
    // can be recognised.
    contents.icon.tiles[0] = 0x21;
    contents.icon.palette[1] = 0x7FFF;
    auto banner = succeeded(buildBanner(contents.icon, contents.bannerTitles));
    std::span<const std::uint8_t> bytes(banner);

    EXPECT_EQ(read16(bytes, 0), 1);
    EXPECT_EQ(read16(bytes, 2), crc16(bytes.subspan(0x20, 0x820)));
    EXPECT_EQ(banner[0x20], 0x21);
    // The 512 tile bytes start at 0x20 and the palette follows at 0x220, which puts colour 1 at
    // 0x222.
    EXPECT_EQ(read16(bytes, 0x222), 0x7FFF);
    for (int language = 0; language < bannerLanguages; ++language) {
        // Each language has 0x100 bytes, or 128 UTF-16 units, including the zero that ends the
        // loop below. That is why a title of 128 units is refused in RomChecks.
        std::size_t at = 0x240 + std::size_t(language) * 0x100;
        std::u16string title;
        for (std::size_t i = at; read16(bytes, i) != 0; i += 2)
            title.push_back(char16_t(read16(bytes, i)));
        // The name has 16 letters, and the newline makes 17.
        EXPECT_EQ(title.substr(0, 17), u"zovrantequimbles\n") << "language " << language;
        EXPECT_GT(title.size(), 20u) << "language " << language;
        // The third line ends with the version every program reports.
        std::string ending(ZQ_VERSION_NUMBER);
        // Copying char by char into UTF-16 is right only for ASCII, which is enough for a version
        // number.
        std::u16string wideEnding(ending.begin(), ending.end());
        EXPECT_EQ(std::count(title.begin(), title.end(), u'\n'), 2) << "language " << language;
        EXPECT_TRUE(title.ends_with(u" " + wideEnding)) << "language " << language;
    }
}

// Every case starts from contents that would pack and spoils one thing, so a refusal can only come
// from that change. The ARM9 size 0x3C0000 is 0x200 bytes over its limit, and the title has 13
// characters where the header has room for 12.
TEST(RomChecks, RefuseWhatCannotBeLoaded) {
    struct Case {
        const char* what;
        void (*change)(RomContents&);
    };
    const Case cases[] = {
        {"empty ARM9 program", [](RomContents& c) { c.arm9.image.clear(); }},
        {"ARM9 program past main RAM", [](RomContents& c) { c.arm9.image.resize(0x3C0000); }},
        {"ARM9 loaded outside main RAM", [](RomContents& c) { c.arm9.loadAddress = 0x01FF0000; }},
        {"ARM9 loaded off a word", [](RomContents& c) { c.arm9.loadAddress = 0x02000002; }},
        {"ARM7 loaded off a word", [](RomContents& c) { c.arm7.loadAddress = 0x037F8001; }},
        {"ARM7 program past its RAM", [](RomContents& c) { c.arm7.image.resize(0x18000); }},
        {"title too long", [](RomContents& c) { c.title = "THIRTEEN CHAR"; }},
        {"game code too short", [](RomContents& c) { c.gameCode = "KZQ"; }},
        {"maker code too long", [](RomContents& c) { c.makerCode = "000"; }},
        {"banner title too long", [](RomContents& c) { c.bannerTitles[2].assign(128, u'x'); }},
    };
    for (const Case& c : cases) {
        RomContents contents = sampleContents();
        c.change(contents);
        EXPECT_FALSE(buildRom(contents)) << c.what;
    }
}

} // namespace
