// The cues of play's events: each event's cue in its frame's block, and the sonar after a step,
// a bump or a new field toward the nearest thing not yet bumped into, kitten among them; a new
// field forgets what was bumped into.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/play_sounds.h"
#include "robot/robot.h"

namespace frontend {
namespace {

// Kitten and the items, all but two far off in the bottom row: two lie near (5, 5).
void placeThings() {
    kitten.x = 10;
    kitten.y = 0;
    for (int k = 0; k < NUM_BOGUS; ++k) {
        bogus[k].x = k;
        bogus[k].y = FIELD_HEIGHT - 1;
    }
    bogus[0].x = 3;
    bogus[0].y = 7;
    bogus[1].x = 6;
    bogus[1].y = 4;
}

// Frames from `frames` on, long enough for every cue of an event.
StereoSamples heard(PlaySounds& sounds, std::uint64_t frames) {
    StereoSamples out;
    for (std::uint64_t frame = frames; frame < frames + 60; ++frame) {
        std::span<const std::int16_t> block = sounds.block(frame);
        if (block.empty())
            out.resize(out.size() + soundSamplesOfFrame(frame) * soundChannels, 0);
        else
            out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// The cue `first` with `second` laid `delayMs` after it, as the mixer lays them.
StereoSamples together(StereoSamples first, const StereoSamples& second, int delayMs) {
    std::size_t at = std::size_t(delayMs) * 48 * soundChannels;
    first.resize(std::max(first.size(), at + second.size()), 0);
    for (std::size_t i = 0; i < second.size(); ++i)
        first[at + i] = std::int16_t(std::clamp(first[at + i] + second[i], -32768, 32767));
    return first;
}

bool starts(const StereoSamples& stream, const StereoSamples& cue) {
    return stream.size() >= cue.size() && std::equal(cue.begin(), cue.end(), stream.begin());
}

TEST(PlaySounds, StepThenSonarTowardTheNearestUntouched) {
    placeThings();
    PlaySounds sounds;
    // The nearest from (5, 5) is bogus[1] at (6, 4): 1 right, 1 up.
    sounds.played({{PlayEventKind::stepped, 5, 5, 5, 5}}, 10);
    EXPECT_TRUE(starts(heard(sounds, 10),
                       together(cueSamples(Cue::step, 5), sonarSamples(1, -1), sonarDelayMs)));
    // Bumped into, it is touched: the sonar turns to bogus[0] at (3, 7), 2 left, 2 down.
    sounds.played({{PlayEventKind::bumped, 5, 5, 6, 4}}, 100);
    EXPECT_TRUE(starts(heard(sounds, 100),
                       together(cueSamples(Cue::bump, 6), sonarSamples(-2, 2), sonarDelayMs)));
    // A new field forgets it.
    sounds.played({{PlayEventKind::newField, 5, 5, 5, 5}}, 200);
    EXPECT_TRUE(
        starts(heard(sounds, 200), together(cueSamples(Cue::newField), sonarSamples(1, -1), 400)));
}

TEST(PlaySounds, EdgeAndKittenHaveTheirCuesAndNoSonar) {
    placeThings();
    PlaySounds sounds;
    sounds.played({{PlayEventKind::blocked, 0, 3, -1, 3}}, 10);
    StereoSamples edge = cueSamples(Cue::blocked, 0);
    StereoSamples stream = heard(sounds, 10);
    EXPECT_TRUE(starts(stream, edge));
    EXPECT_TRUE(std::all_of(stream.begin() + std::ptrdiff_t(edge.size()), stream.end(),
                            [](std::int16_t sample) { return sample == 0; }));
    sounds.played({{PlayEventKind::kittenFound, 9, 0, 10, 0}}, 100);
    EXPECT_TRUE(starts(heard(sounds, 100), cueSamples(Cue::kittenFound)));
    sounds.played({{PlayEventKind::startLost, 9, 0, 9, 0}}, 200);
    EXPECT_TRUE(sounds.block(200).empty());
}

} // namespace
} // namespace frontend
