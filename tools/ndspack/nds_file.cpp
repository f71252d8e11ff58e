/*
 * Builds a whole .nds image in memory. buildRom checks that both programs fit their memory areas
 * and has buildBanner make the banner, then works out the offsets and fills one zeroed buffer;
 * what nothing writes stays zero as padding. The put functions write at given positions without
 * range checks, so the buffer must have its full size first. Checksums come after the bytes they
 * cover, and any failure returns before a ROM does.
 */
#include "nds_file.h"

#include <algorithm>
#include <span>

#include "crc16.h"

namespace ndspack {

namespace {

// Where each processor may load a program.
struct LoadArea {
    const char* name;
    std::uint32_t start;
    // One past the last usable address: a program may end exactly here.
    std::uint32_t end;
};
constexpr LoadArea arm9Area{"ARM9", 0x02000000, 0x023BFE00}; // main RAM below the loader's
constexpr LoadArea arm7Area{"ARM7", 0x037F8000, 0x0380F000}; // ARM7 RAM below the stacks

// Low byte first; bits above 16 are dropped.
void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = std::uint8_t(value);
    bytes[at + 1] = std::uint8_t(value >> 8);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

// Writes no terminator: a shorter text relies on the zeros already in the buffer. Equal limits
// read as "4" in the message, others as "1-12".
support::Result<void> putText(std::vector<std::uint8_t>& bytes, std::size_t at,
                              const std::string& text, std::size_t minimum, std::size_t maximum,
                              const char* what) {
    if (text.size() < minimum || text.size() > maximum)
        return support::failure(
            std::string(what) + " \"" + text + "\" must have " + std::to_string(minimum) +
            (minimum == maximum ? "" : "-" + std::to_string(maximum)) + " characters");
    std::copy(text.begin(), text.end(), bytes.begin() + std::ptrdiff_t(at));
    return {};
}

// Rounds up to a multiple: 0x99 becomes 0x9C for 4 and 0x200 for the default. A multiple stays as
// it is.
std::uint32_t alignUp(std::size_t value, std::uint32_t alignment = sectionAlignment) {
    return std::uint32_t((value + alignment - 1) / alignment * alignment);
}

support::Result<void> checkFits(const Program& program, const LoadArea& area) {
    if (program.image.empty())
        return support::failure(std::string("the ") + area.name + " program is empty");
    // Added in 64 bits: in 32, 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass the check below.
    std::uint64_t end = std::uint64_t(program.loadAddress) + alignUp(program.image.size(), 4);
    if (program.loadAddress < area.start || end > area.end)
        return support::failure(std::string("the ") + area.name + " program (" +
                                std::to_string(program.image.size()) +
                                " bytes) does not fit where it is loaded");
    // The boot copies whole words.
    if (program.loadAddress % 4 != 0)
        return support::failure(std::string("the ") + area.name +
                                " program's load address is not a multiple of 4");
    return {};
}

// Fills the four header words at field and copies the image to offset. The stored size may run up
// to 3 bytes past the image, into zeros, as the next section starts on a 0x200 boundary.
void putProgram(std::vector<std::uint8_t>& rom, std::size_t field, std::uint32_t offset,
                const Program& program) {
    put32(rom, field, offset);
    put32(rom, field + 4, program.loadAddress); // entry: the start of the image
    put32(rom, field + 8, program.loadAddress);
    put32(rom, field + 12, alignUp(program.image.size(), 4)); // whole words
    std::copy(program.image.begin(), program.image.end(), rom.begin() + offset);
}

// Smallest n with 128 KiB << n at least size: exactly 128 KiB gives 0, one byte more gives 1.
std::uint8_t capacityFor(std::size_t size) {
    std::uint8_t n = 0;
    while ((std::size_t(128 * 1024) << n) < size)
        ++n;
    return n;
}

} // namespace

support::Result<std::array<std::uint8_t, bannerSize>>
buildBanner(const Icon& icon, const std::array<std::u16string, 6>& titles) {
    std::vector<std::uint8_t> banner(bannerSize, 0);
    put16(banner, 0, 1); // version
    // The 512 tile bytes end at 0x220, where 32 palette bytes follow and end at 0x240, the first
    // title.
    std::copy(icon.tiles.begin(), icon.tiles.end(), banner.begin() + 0x20);
    for (std::size_t i = 0; i < icon.palette.size(); ++i)
        put16(banner, 0x220 + 2 * i, icon.palette[i]);
    for (std::size_t language = 0; language < titles.size(); ++language) {
        const std::u16string& title = titles[language];
        // A slot holds 128 units, and the last must stay zero to end the text.
        if (title.size() >= bannerTitleSize / 2)
            return support::failure("a banner title has " + std::to_string(title.size()) +
                                    " characters; at most 127 fit");
        for (std::size_t i = 0; i < title.size(); ++i)
            put16(banner, 0x240 + language * bannerTitleSize + 2 * i, title[i]);
    }
    // Covers the icon, palette and titles, 0x20 to 0x83F, so it comes after them.
    put16(banner, 2, crc16(std::span(banner).subspan(0x20, 0x820)));
    std::array<std::uint8_t, bannerSize> result{};
    std::copy(banner.begin(), banner.end(), result.begin());
    return result;
}

support::Result<std::vector<std::uint8_t>> buildRom(const RomContents& contents) {
    if (support::Result<void> fits = checkFits(contents.arm9, arm9Area); !fits)
        return fits.failure();
    if (support::Result<void> fits = checkFits(contents.arm7, arm7Area); !fits)
        return fits.failure();
    support::Result<std::array<std::uint8_t, bannerSize>> banner =
        buildBanner(contents.icon, contents.bannerTitles);
    if (!banner)
        return banner.failure();

    static_assert(arm9Offset >= secureAreaEnd && arm9Offset % arm9Alignment == 0);
    // With a 0x1234-byte ARM9 image and a 0x99-byte ARM7 image: ARM7 at 0x9400, banner at 0x9600,
    // used 0x9E40, file 0xA000.
    std::uint32_t arm7Offset = alignUp(arm9Offset + contents.arm9.image.size());
    std::uint32_t bannerOffset = alignUp(arm7Offset + contents.arm7.image.size());
    std::uint32_t used = bannerOffset + bannerSize;
    // The cartridge is read in whole blocks: the file ends on one.
    std::vector<std::uint8_t> rom(alignUp(used), 0);

    if (support::Result<void> put = putText(rom, header::title, contents.title, 1, 12, "the title");
        !put)
        return put.failure();
    if (support::Result<void> put =
            putText(rom, header::gameCode, contents.gameCode, 4, 4, "the game code");
        !put)
        return put.failure();
    if (support::Result<void> put =
            putText(rom, header::makerCode, contents.makerCode, 2, 2, "the maker code");
        !put)
        return put.failure();
    // Counts up to the banner's end, without the padding after it.
    rom[header::capacity] = capacityFor(used);
    putProgram(rom, header::arm9, arm9Offset, contents.arm9);
    putProgram(rom, header::arm7, arm7Offset, contents.arm7);
    put32(rom, header::normalCardControl, normalCardTiming);
    put32(rom, header::secureCardControl, secureCardTiming);
    put32(rom, header::bannerOffset, bannerOffset);
    // Empty, but its checksum is still the one of its bytes (all zero).
    put16(rom, header::secureAreaCrc,
          crc16(std::span(rom).subspan(secureAreaStart, secureAreaEnd - secureAreaStart)));
    put16(rom, header::secureAreaDelay, secureAreaDelayTicks);
    put32(rom, header::usedSize, used);
    put32(rom, header::headerSize, secureAreaStart); // the header as the boot reads it
    put16(rom, header::logoCrc, crc16(std::span(rom).subspan(header::logo, 156)));
    // Must follow every other header write, including the logo's CRC just before it; a field set
    // later would make it stale.
    put16(rom, header::headerCrc, crc16(std::span(rom).first(header::headerCrc)));
    std::copy(banner->begin(), banner->end(), rom.begin() + bannerOffset);
    return rom;
}

} // namespace ndspack
