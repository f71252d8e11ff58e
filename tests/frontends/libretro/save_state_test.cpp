// The core's save states from outside: a state's counts held against what it carries, and every
// single-bit flip of a real state either loaded, giving a game whose own state is sound, or
// refused, quickly either way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ds_keys.h"
#include "common/key_script.h"
#include "libretro/core_game.h"
#include "libretro/recording_pack.h"
#include "libretro/save_state.h"

namespace {

using libretro::SavedGame;

const host::ClockTime clock{12, 34, 56};
constexpr const char* keys = "wait 20 start wait 12 right wait 3 down wait 2 hold up 20 wait 4";

// A state after `frames` frames of `keys`, pressed as a frontend presses them.
std::string realState(libretro::CoreGame& session, std::uint64_t frames) {
    frontend::ParsedScript parsed = frontend::parseKeyScript(keys);
    EXPECT_TRUE(parsed.script) << parsed.error;
    session.begin(clock, {}, true);
    for (std::uint64_t frame = 0; frame < frames; ++frame)
        session.runFrame(parsed.script->keysAt(frame));
    support::Result<std::string> state = session.saveState();
    EXPECT_TRUE(state) << state.error();
    return state ? *state : std::string();
}

// A state as format 2 wrote it: the recording as its text where format 3 packs it.
std::string formatTwoState(const SavedGame& game) {
    std::string bytes = libretro::encodeSaveState(game, game.recording);
    bytes[8] = 2;
    return bytes;
}

TEST(SaveState, RefusesCountsItDoesNotCarry) {
    libretro::CoreGame session;
    support::Result<SavedGame> real = libretro::decodeSaveState(realState(session, 60));
    ASSERT_TRUE(real) << real.error();
    struct Case {
        const char* name;
        void (*change)(SavedGame&);
        const char* reason;
    };
    const Case cases[] = {
        {"a frame count of a billion", [](SavedGame& game) { game.frames = 1'000'000'000; },
         "its recording holds only"},
        {"the largest frame count", [](SavedGame& game) { game.frames = UINT64_MAX; },
         "its recording holds only"},
        {"pending keys above the ten", [](SavedGame& game) { game.pending.keys = 0x4010; },
         "keys the DS does not have (0x4010)"},
        {"a latch holding an eleventh key", [](SavedGame& game) { game.latch.held = 0x400; },
         "keys the DS does not have (0x400)"},
        {"a latch showing one", [](SavedGame& game) { game.latch.shown = 0x8001; },
         "keys the DS does not have"},
        {"a repeat of one", [](SavedGame& game) { game.repeat.held = 0x800; },
         "keys the DS does not have"},
        {"a recording it cannot replay",
         [](SavedGame& game) { game.recording += "hold sideways 4\n"; }, "sideways"},
        {"a recording with no clock", [](SavedGame& game) { game.recording = "wait 100\n"; },
         "no clock line"},
    };
    for (const Case& each : cases) {
        // Without the game copied whole, which this process would load as it was taken; as
        // format 2 wrote it (the recording's text), which still loads.
        SavedGame changed = *real;
        changed.instant.clear();
        each.change(changed);
        std::string bytes = formatTwoState(changed);
        support::Result<SavedGame> decoded = libretro::decodeSaveState(bytes);
        ASSERT_FALSE(decoded) << each.name;
        EXPECT_NE(decoded.error().find(each.reason), std::string::npos)
            << each.name << ": " << decoded.error();
        auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(session.loadState(bytes)) << each.name;
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100))
            << each.name;
    }
    // Just within: the frames past the recording's end are a stretch without keys.
    SavedGame past = *real;
    past.instant.clear();
    past.frames =
        frontend::parseKeyScript(past.recording).script->frames() + libretro::framesPastRecording;
    EXPECT_TRUE(session.loadState(libretro::encodeSaveState(past)));
    EXPECT_TRUE(session.loadState(formatTwoState(past)));
}

// A copy is put back only into the game it was taken in, whose recording since has not been
// taken back below where the copy stood: a state from a future the game left is replayed.
TEST(SaveState, ACopyFromAFutureTakenBackIsReplayed) {
    libretro::CoreGame session;
    frontend::ParsedScript walk = frontend::parseKeyScript(keys),
                           other = frontend::parseKeyScript("wait 20 start wait 12 left*4 up*3");
    ASSERT_TRUE(walk.script && other.script);
    session.begin(clock, {}, true);
    auto play = [&](const frontend::KeyScript& script, std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t frame = from; frame < to; ++frame)
            session.runFrame(script.keysAt(frame));
    };
    play(*walk.script, 0, 40);
    support::Result<std::string> early = session.saveInstant();
    play(*walk.script, 40, 100);
    support::Result<std::string> late = session.saveInstant();
    support::Result<std::string> lateState = session.saveState();
    ASSERT_TRUE(early && late && lateState);
    // Back to the early copy, and on with other keys: the late copy's recording is gone.
    for (int time = 0; time < 3; ++time) {
        ASSERT_TRUE(session.loadInstant(*early)) << time;
        play(*other.script, 40, 100);
        support::Result<void> refused = session.loadInstant(*late);
        ASSERT_FALSE(refused) << time;
        EXPECT_NE(refused.error().find("taken back past it"), std::string::npos);
    }
    // The late state whole loads by its recording, and its copies from then on at once.
    ASSERT_TRUE(session.loadState(*lateState));
    EXPECT_FALSE(session.lastLoadInstant());
    support::Result<std::string> again = session.saveInstant();
    play(*walk.script, 100, 130);
    ASSERT_TRUE(again);
    EXPECT_TRUE(session.loadInstant(*again));
}

// The recording packed in a state of this format: damaged, cut short, or left out where the
// game outgrew its room, each refused with its reason.
TEST(SaveState, RefusesAPackedRecordingItCannotReplay) {
    libretro::CoreGame session;
    support::Result<SavedGame> real = libretro::decodeSaveState(realState(session, 60));
    ASSERT_TRUE(real) << real.error();
    real->instant.clear();
    support::Result<std::string> packed = libretro::packRecording(real->recording);
    ASSERT_TRUE(packed) << packed.error();
    ASSERT_TRUE(session.loadState(libretro::encodeSaveState(*real, *packed)));
    const std::string clock("\x0C\x22\x38", 3);
    const struct {
        const char* name;
        std::string packed;
        const char* reason;
    } cases[] = {
        {"none, the game having outgrown its room", "", "loads only in the session that saved it"},
        {"no clock", "\x0C", "no clock"},
        {"a clock past midnight", std::string("\x18\x00\x00", 3), "not a time of day"},
        {"keys above the ten", clock + std::string("\x05\x00\x08", 3), "keys the DS does not have"},
        {"a run of no frames", clock + std::string("\x00\x01\x00", 3), "a run of 0 frames"},
        {"a count cut short", clock + "\x85", "cut short"},
        {"a count without end", clock + std::string(12, '\xFF'), "cut short or damaged"},
        {"a run of a thousand years",
         clock + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F\x00\x00", 9), "a run of"},
    };
    for (const auto& each : cases) {
        std::string bytes = libretro::encodeSaveState(*real, each.packed);
        support::Result<SavedGame> decoded = libretro::decodeSaveState(bytes);
        ASSERT_FALSE(decoded) << each.name;
        EXPECT_NE(decoded.error().find(each.reason), std::string::npos)
            << each.name << ": " << decoded.error();
        EXPECT_FALSE(session.loadState(bytes)) << each.name;
    }
}

// Every bit of a state without the game copied whole (as another process reads any state),
// and of the copy's head (its checksum and fields), a bit in every 4999 of the rest: the copy
// is the game's memory, which its checksum guards.
TEST(SaveState, EverySingleBitFlipLoadsOrIsRefusedQuickly) {
    libretro::CoreGame session;
    std::string withCopy = realState(session, 90);
    support::Result<SavedGame> decoded = libretro::decodeSaveState(withCopy);
    ASSERT_TRUE(decoded) << decoded.error();
    ASSERT_FALSE(decoded->instant.empty());
    SavedGame portable = *decoded;
    portable.instant.clear();
    const std::string real = libretro::encodeSaveState(portable);
    std::vector<std::size_t> bits;
    for (std::size_t bit = 0; bit < real.size() * 8; ++bit)
        bits.push_back(bit);
    std::size_t copyBits = withCopy.size() * 8, copyStart = (real.size() - 8) * 8;
    std::vector<std::size_t> inCopy;
    for (std::size_t bit = copyStart + 64; bit < copyBits;
         bit += bit < copyStart + 8 * 256 ? 1 : 4999)
        inCopy.push_back(bit);
    int loaded = 0, refused = 0;
    std::chrono::duration<double> slowest{};
    for (std::size_t index = 0; index < bits.size() + inCopy.size(); ++index) {
        bool copy = index >= bits.size();
        std::size_t bit = copy ? inCopy[index - bits.size()] : bits[index];
        const std::string& state = copy ? withCopy : real;
        std::string flipped = state;
        flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << bit % 8));
        auto before = std::chrono::steady_clock::now();
        bool took = bool(session.loadState(flipped));
        std::chrono::duration<double> spent = std::chrono::steady_clock::now() - before;
        slowest = std::max(slowest, spent);
        EXPECT_LT(spent.count(), 2.0) << "bit " << bit;
        if (!took) {
            ++refused;
            continue;
        }
        ++loaded;
        if (copy)
            continue; // the copy checked, or the recording beside it replayed
        // What was loaded plays and saves a state that loads again.
        session.runFrame(frontend::keyRight);
        support::Result<std::string> again = session.saveState();
        ASSERT_TRUE(again) << "bit " << bit << ": " << again.error();
        support::Result<SavedGame> decoded = libretro::decodeSaveState(*again);
        EXPECT_TRUE(decoded) << "bit " << bit << ": " << decoded.error();
    }
    std::printf("%zu flips: %d loaded, %d refused; the slowest took %.1f ms\n",
                bits.size() + inCopy.size(), loaded, refused, slowest.count() * 1000);
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
