// The layout of a .nds file: the header, the two processors' programs and the banner.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "icon.h"
#include "support/result.h"

namespace ndspack {

struct Program {
    std::vector<std::uint8_t> image; // as objcopy -O binary writes it
    std::uint32_t loadAddress = 0;   // where the loader copies it, and where it starts
};

inline constexpr int bannerLanguages = 6; // Japanese, English, French, German, Italian, Spanish

struct RomContents {
    std::string title;     // up to 12 characters
    std::string gameCode;  // 4 characters
    std::string makerCode; // 2 characters
    Program arm9;
    Program arm7;
    Icon icon;
    std::array<std::u16string, bannerLanguages> bannerTitles; // lines split by '\n'
};

// Where everything goes in the file. The cartridge's first 0x8000 bytes are the header, then
// nothing, then the secure area (0x4000-0x7FFF), which a DS booting the cartridge decrypts and
// would turn into undefined instructions were the ARM9 program there: it stays empty.
inline constexpr std::uint32_t headerSize = 0x200;
inline constexpr std::uint32_t secureAreaStart = 0x4000;
inline constexpr std::uint32_t secureAreaEnd = 0x8000;
inline constexpr std::uint32_t arm9Offset = secureAreaEnd;
inline constexpr std::uint32_t arm9Alignment = 0x1000;   // the boot reads the ARM9 program so
inline constexpr std::uint32_t sectionAlignment = 0x200; // the cartridge's block
inline constexpr std::uint32_t bannerSize = 0x840;       // version 1
inline constexpr std::uint32_t bannerTitleSize = 0x100;

// Header fields used by loaders.
namespace header {
inline constexpr std::size_t title = 0x000;
inline constexpr std::size_t gameCode = 0x00C;
inline constexpr std::size_t makerCode = 0x010;
inline constexpr std::size_t capacity = 0x014; // 128 KiB << n
inline constexpr std::size_t arm9 = 0x020;     // offset, entry, load address, size
inline constexpr std::size_t arm7 = 0x030;
inline constexpr std::size_t normalCardControl = 0x060; // the card's timing for plain reads
inline constexpr std::size_t secureCardControl = 0x064; // and for the boot's first commands
inline constexpr std::size_t bannerOffset = 0x068;
inline constexpr std::size_t secureAreaCrc = 0x06C;
inline constexpr std::size_t secureAreaDelay = 0x06E;
inline constexpr std::size_t usedSize = 0x080;
inline constexpr std::size_t headerSize = 0x084;
inline constexpr std::size_t logo = 0x0C0; // 156 bytes, left zero
inline constexpr std::size_t logoCrc = 0x15C;
inline constexpr std::size_t headerCrc = 0x15E;
} // namespace header

// The usual card timings of a cartridge's header, and a 10 ms wait after the secure area.
inline constexpr std::uint32_t normalCardTiming = 0x00586000;
inline constexpr std::uint32_t secureCardTiming = 0x001808F8;
inline constexpr std::uint16_t secureAreaDelayTicks = 0x051E;

// Fails for fields of the wrong length, a program that does not fit where it is loaded or is
// not word aligned, or a banner title that is too long.
support::Result<std::vector<std::uint8_t>> buildRom(const RomContents& contents);

support::Result<std::array<std::uint8_t, bannerSize>>
buildBanner(const Icon& icon, const std::array<std::u16string, 6>& titles);

} // namespace ndspack
