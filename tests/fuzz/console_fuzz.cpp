// The console with any bytes, escape sequences included, in a memory area the size of the
// sub engine's background memory: it writes only its map, and the cursor stays on the screen.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ds_services.h"
#include "ds_services_state.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t subBackgroundHalfwords = 128 * 1024 / 2;
constexpr std::size_t mapOffset = 31 * 2048 / 2; // SCREEN_BASE_BLOCK_SUB(31)
constexpr std::size_t mapHalfwords = 32 * 32;
constexpr std::size_t tileHalfwords = 128 * 32 / 2; // 128 4-bit tiles from CHAR_BASE_BLOCK(0)

// Every halfword outside the map as the set-up left it.
void checkOnlyTheMapChanged(const std::vector<u16>& memory, const std::vector<u16>& before) {
    std::size_t mapEnd = mapOffset + mapHalfwords;
    FUZZ_CHECK(std::memcmp(memory.data(), before.data(), mapOffset * 2) == 0,
               "memory below the map changed");
    FUZZ_CHECK(std::memcmp(memory.data() + mapEnd, before.data() + mapEnd,
                           (memory.size() - mapEnd) * 2) == 0,
               "memory above the map changed");
}

// Text tiles of palette bank 15 on the 24 rows shown; the 8 rows below stay blank.
void checkMapEntries(const std::vector<u16>& memory) {
    constexpr u16 blank = 0xF000 | ' ';
    for (std::size_t i = 0; i < mapHalfwords; ++i) {
        u16 entry = memory[mapOffset + i];
        FUZZ_CHECK(entry >> 12 == 15 && (entry & 0x0F80) == 0,
                   "map entry %zu is 0x%04X, not a plain text tile of palette bank 15", i, entry);
        FUZZ_CHECK(i < 24 * 32 || entry == blank, "map entry %zu below the screen is 0x%04X", i,
                   entry);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<u16> memory(subBackgroundHalfwords);
    static std::vector<u16> before(subBackgroundHalfwords);
    static bool setUp = false;
    u16* map = memory.data() + mapOffset;
    consoleInitDefault(map, memory.data(), 16);
    if (!setUp) {
        before = memory;
        setUp = true;
    }
    // The first byte splits the rest into two writes, so that a sequence can span two calls.
    std::size_t split = size == 0 ? 0 : std::size_t(data[0]) % size;
    const char* text = reinterpret_cast<const char*>(data);
    for (auto [from, to] : {std::pair{std::size_t(size > 0), split}, std::pair{split, size}}) {
        if (from < to)
            ds::consoleWrite(text + from, to - from);
        ds::ConsoleCursor cursor = ds::consoleCursor();
        FUZZ_CHECK(cursor.row >= 0 && cursor.row < 24, "cursor row %d", cursor.row);
        FUZZ_CHECK(cursor.column >= 0 && cursor.column <= 32, "cursor column %d", cursor.column);
    }
    checkOnlyTheMapChanged(memory, before);
    checkMapEntries(memory);
    static_assert(mapOffset >= tileHalfwords, "the map and the tiles must not overlap");
    return 0;
}
