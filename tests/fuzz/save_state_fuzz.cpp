// The core's save states with any bytes: refused with one clean line, or loaded into a game
// that plays on and saves a state that loads again; never a crash or a hang. The seeds are the
// states of the scene table (libretro_state_table --states).
#include <cstdint>
#include <string>

#include "common/ds_keys.h"
#include "fuzz_check.h"
#include "libretro/core_game.h"
#include "libretro/save_state.h"
#include "support/message_text.h"

namespace {

// Past this a state is a long game, whose replay is right but slow for a fuzzer's loop.
constexpr std::uint64_t longestReplay = 200'000;

libretro::CoreGame& session() {
    static libretro::CoreGame* game = [] {
        auto* fresh = new libretro::CoreGame;
        fresh->begin({12, 34, 56}, {}, true);
        return fresh;
    }();
    return *game;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    support::Result<libretro::SavedGame> decoded = libretro::decodeSaveState(bytes);
    if (!decoded) {
        FUZZ_CHECK(support::oneLine(decoded.error()) == decoded.error(),
                   "the refusal is not one clean line: %s", decoded.error().c_str());
        FUZZ_CHECK(!session().loadState(bytes), "a state refused by its reading loads");
        return 0;
    }
    if (decoded->frames > longestReplay)
        return 0;
    support::Result<void> loaded = session().loadState(bytes);
    FUZZ_CHECK(loaded, "a state read whole is refused: %s", loaded.error().c_str());
    session().runFrame(frontend::keyA | frontend::keyRight);
    support::Result<std::string> again = session().saveState();
    FUZZ_CHECK(again, "no state after a load: %s", again.error().c_str());
    support::Result<libretro::SavedGame> reread = libretro::decodeSaveState(*again);
    FUZZ_CHECK(reread, "a state saved after a load is refused: %s", reread.error().c_str());
    FUZZ_CHECK(reread->frames == decoded->frames + 1, "the frame count did not follow the game");
    return 0;
}
