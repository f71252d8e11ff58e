// The layout of a .nds file: the header, the two processors' programs and the banner.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "icon.h"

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

// Where everything goes in the file.
inline constexpr std::uint32_t headerSize = 0x200;
inline constexpr std::uint32_t arm9Offset = 0x4000;
inline constexpr std::uint32_t sectionAlignment = 0x200;
inline constexpr std::uint32_t bannerSize = 0x840; // version 1
inline constexpr std::uint32_t bannerTitleSize = 0x100;

// Header fields used by loaders.
namespace header {
inline constexpr std::size_t title = 0x000;
inline constexpr std::size_t gameCode = 0x00C;
inline constexpr std::size_t makerCode = 0x010;
inline constexpr std::size_t capacity = 0x014; // 128 KiB << n
inline constexpr std::size_t arm9 = 0x020;     // offset, entry, load address, size
inline constexpr std::size_t arm7 = 0x030;
inline constexpr std::size_t bannerOffset = 0x068;
inline constexpr std::size_t usedSize = 0x080;
inline constexpr std::size_t headerSize = 0x084;
inline constexpr std::size_t logo = 0x0C0; // 156 bytes, left zero
inline constexpr std::size_t logoCrc = 0x15C;
inline constexpr std::size_t headerCrc = 0x15E;
} // namespace header

// Throws PackError for fields of the wrong length, a program that does not fit where it is
// loaded, or a banner title that is too long.
std::vector<std::uint8_t> buildRom(const RomContents& contents);

std::array<std::uint8_t, bannerSize> buildBanner(const Icon& icon,
                                                 const std::array<std::u16string, 6>& titles);

} // namespace ndspack
