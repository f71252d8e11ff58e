// The recording as save states pack it: read back to the same keys frame for frame, packed as
// it grows (and is taken back) to the same bytes as packed whole, and long games within the
// room a state has for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "common/ds_keys.h"
#include "common/key_script.h"
#include "common/recording.h"
#include "libretro/recording_pack.h"
#include "libretro/save_state.h"

namespace {

using frontend::Recording;

const host::ClockTime clock{12, 34, 56};
constexpr std::uint64_t framesAnHour = 215'374; // 3600 s at 59.8261 frames a second

// A player who changes keys `changesAMinute` times a minute on average, among the keys and
// combinations players press; every frame if `changesAMinute` is 0.
class Player {
  public:
    Player(unsigned seed, unsigned changesAMinute) : random_(seed), changes_(changesAMinute) {}
    std::uint16_t keysAt(std::uint64_t frame) {
        if (frame >= changeAt_) {
            static const std::uint16_t choices[] = {
                0,
                frontend::keyUp,
                frontend::keyDown,
                frontend::keyLeft,
                frontend::keyRight,
                frontend::keyStart,
                frontend::keyA,
                std::uint16_t(frontend::keyUp | frontend::keyLeft),
                std::uint16_t(frontend::keyDown | frontend::keyRight | frontend::keyB)};
            std::uint16_t next = keys_;
            while (next == keys_)
                next = choices[random_() % std::size(choices)];
            keys_ = next;
            std::uint64_t mean = changes_ == 0 ? 1 : 3590 / changes_;
            changeAt_ = frame + (changes_ == 0 ? 1 : 1 + random_() % (2 * mean));
        }
        return keys_;
    }

  private:
    std::mt19937 random_;
    unsigned changes_;
    std::uint16_t keys_ = 0;
    std::uint64_t changeAt_ = 0;
};

Recording played(Player player, std::uint64_t frames) {
    Recording recording("zovrantequimbles test", clock);
    for (std::uint64_t frame = 0; frame < frames; ++frame)
        recording.setKeys(frame, player.keysAt(frame));
    return recording;
}

TEST(RecordingPack, ReadsBackTheSameKeysFrameForFrame) {
    const struct {
        const char* name;
        Recording recording;
        std::uint64_t frames;
    } cases[] = {
        {"no keys", Recording("zovrantequimbles test", clock), 0},
        {"a minute of busy play", played(Player(1, 600), 3590), 3590},
        {"a change every frame", played(Player(2, 0), 5000), 5000},
        {"the open run past the keys given", played(Player(3, 60), 2000), 2600},
        {"a hold longer than a written count",
         [] {
             Recording recording("zovrantequimbles test", clock);
             recording.setKeys(0, frontend::keyA);
             recording.setKeys(2'500'000, frontend::keyB);
             return recording;
         }(),
         2'500'010},
    };
    for (const auto& each : cases) {
        std::string text = each.recording.text(each.frames);
        support::Result<std::string> packed = libretro::packRecording(text);
        ASSERT_TRUE(packed) << each.name << ": " << packed.error();
        support::Result<std::string> unpacked = libretro::unpackRecording(*packed);
        ASSERT_TRUE(unpacked) << each.name << ": " << unpacked.error();
        frontend::ParsedScript original = frontend::parseKeyScript(text),
                               back = frontend::parseKeyScript(*unpacked);
        ASSERT_TRUE(back.script) << each.name << ": " << back.error;
        ASSERT_TRUE(back.clock);
        EXPECT_EQ(back.clock->seconds, 56);
        ASSERT_EQ(back.script->frames(), original.script->frames()) << each.name;
        for (std::uint64_t frame = 0; frame < original.script->frames(); ++frame)
            ASSERT_EQ(back.script->keysAt(frame), original.script->keysAt(frame))
                << each.name << ", frame " << frame;
    }
}

// A game taken back to earlier moments of itself, as loads of states kept in memory take it,
// and going on otherwise from there: the packer kept up to date by pieces gives the bytes of
// the whole text packed at once.
TEST(RecordingPack, PackedAsItGrowsIsPackedWhole) {
    std::mt19937 random(7);
    Recording recording("zovrantequimbles test", clock);
    libretro::RecordingPacker packer;
    std::vector<std::pair<std::uint64_t, Recording::Position>> kept;
    Player player(4, 900);
    std::uint64_t frame = 0;
    for (int step = 0; step < 400; ++step) {
        for (std::uint64_t end = frame + random() % 300; frame < end; ++frame)
            recording.setKeys(frame, player.keysAt(frame));
        if (random() % 3 == 0)
            kept.push_back({frame, recording.position()});
        if (random() % 5 == 0 && !kept.empty()) {
            auto [at, position] = kept[random() % kept.size()];
            if (position.settledLength <= recording.settled().size()) {
                recording.rewindTo(position);
                packer.rewindTo(position.settledLength);
                frame = at;
                player = Player(unsigned(step), 900); // another future from there
                std::erase_if(kept, [&](const auto& each) {
                    return each.second.settledLength > position.settledLength;
                });
            }
        }
        ASSERT_TRUE(packer.update(recording.settled()));
        support::Result<std::string> piecewise = packer.packed(recording.openLines(frame));
        support::Result<std::string> whole = libretro::packRecording(recording.text(frame));
        ASSERT_TRUE(piecewise && whole);
        ASSERT_EQ(*piecewise, *whole) << "step " << step;
    }
}

// A state's room holds ten hours of a player changing keys ten times a second (a long game's
// text is thrice the room); a player changing them at every frame outgrows it in a few hours.
TEST(RecordingPack, LongGamesFitTheStatesRoom) {
    const struct {
        const char* name;
        unsigned changesAMinute;
        std::uint64_t frames;
        bool fits;
    } cases[] = {
        {"a minute of a dense player", 600, framesAnHour / 60, true},
        {"an hour of a dense player", 600, framesAnHour, true},
        {"ten hours of a dense player", 600, 10 * framesAnHour, true},
        {"ten hours of a steady player", 120, 10 * framesAnHour, true},
        {"ten hours of keys changed every frame", 0, 10 * framesAnHour, false},
    };
    for (const auto& each : cases) {
        Recording recording = played(Player(5, each.changesAMinute), each.frames);
        std::string text = recording.text(each.frames);
        support::Result<std::string> packed = libretro::packRecording(text);
        ASSERT_TRUE(packed) << each.name;
        std::printf("%s: %zu bytes of text packed to %zu\n", each.name, text.size(),
                    packed->size());
        EXPECT_EQ(packed->size() <= libretro::recordingRoom, each.fits) << each.name;
    }
}

} // namespace
