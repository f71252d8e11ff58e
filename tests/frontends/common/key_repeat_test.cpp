// Hold to walk, seen as the game sees it: a pass every two frames reads the keys once and
// takes a step for each direction that is newly down.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/key_repeat.h"

namespace {

using frontend::KeyRepeat;

constexpr std::uint16_t start = 1 << 3;
constexpr std::uint16_t right = 1 << 4;
constexpr std::uint16_t up = 1 << 6;

struct Hold {
    int from; // first frame down
    int to;   // first frame up again
    std::uint16_t keys;
};

struct Press {
    int frame;
    std::uint16_t keys;
    bool operator==(const Press&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Press& press) {
    return out << "{" << press.frame << ", 0x" << std::hex << press.keys << std::dec << "}";
}

// The new presses the game sees, reading once a pass at frames phase, phase + 2, ...
std::vector<Press> play(const std::vector<Hold>& holds, bool enabled, int phase, int frames) {
    KeyRepeat repeat(enabled);
    std::vector<Press> presses;
    std::uint16_t before = 0;
    for (int frame = phase; frame < frames; frame += 2) {
        std::uint16_t down = 0;
        for (const Hold& hold : holds)
            if (frame >= hold.from && frame < hold.to)
                down |= hold.keys;
        std::uint16_t seen = repeat.filter(down, std::uint64_t(frame));
        if (std::uint16_t pressed = seen & ~before)
            presses.push_back({frame, pressed});
        before = seen;
    }
    return presses;
}

TEST(KeyRepeat, HeldDirectionsStepAgainAndAgain) {
    const struct {
        std::string name;
        std::vector<Hold> holds;
        bool enabled;
        int phase;
        std::vector<Press> presses;
    } table[] = {
        {"a tap is one step", {{0, 4, right}}, true, 0, {{0, right}}},
        {"just under the delay is one step", {{0, 16, right}}, true, 0, {{0, right}}},
        {"a second's hold",
         {{0, 60, right}},
         true,
         0,
         {{0, right},
          {18, right},
          {24, right},
          {30, right},
          {36, right},
          {42, right},
          {48, right},
          {54, right}}},
        {"the same on odd frames",
         {{1, 40, right}},
         true,
         1,
         {{1, right}, {19, right}, {25, right}, {31, right}, {37, right}}},
        {"released while let go", {{0, 17, right}}, true, 0, {{0, right}}},
        {"released after two repeats, pressed again",
         {{0, 26, right}, {40, 44, right}},
         true,
         0,
         {{0, right}, {18, right}, {24, right}, {40, right}}},
        {"a diagonal repeats as one",
         {{0, 30, up | right}},
         true,
         0,
         {{0, up | right}, {18, up | right}, {24, up | right}}},
        {"a second key joining steps at once, then both repeat after the delay",
         {{0, 42, right}, {10, 42, up}},
         true,
         0,
         {{0, right}, {10, up}, {28, up | right}, {34, up | right}, {40, up | right}}},
        {"letting go of one of a diagonal keeps the pace",
         {{0, 42, right}, {0, 20, up}},
         true,
         0,
         {{0, up | right}, {18, up | right}, {24, right}, {30, right}, {36, right}}},
        {"Start does not repeat", {{0, 60, start}}, true, 0, {{0, start}}},
        {"Start held while walking",
         {{0, 60, start}, {0, 26, right}},
         true,
         0,
         {{0, start | right}, {18, right}, {24, right}}},
        {"without repeat a hold is one step", {{0, 60, right}}, false, 0, {{0, right}}},
    };
    for (const auto& row : table)
        EXPECT_EQ(play(row.holds, row.enabled, row.phase, 120), row.presses) << row.name;
}

TEST(KeyRepeat, ReadsThroughoutAFrameAgree) {
    // While the game waits for Start it reads the keys many times a frame: a let-go lasts the
    // whole frame and no read sees a half-way state.
    KeyRepeat repeat;
    for (int frame = 0; frame < 40; ++frame) {
        std::uint16_t first = repeat.filter(right, std::uint64_t(frame));
        for (int read = 0; read < 200; ++read)
            ASSERT_EQ(repeat.filter(right, std::uint64_t(frame)), first) << "frame " << frame;
    }
}

TEST(KeyRepeat, AfterALongPauseTheRateStartsAfresh) {
    // The ending animation reads no keys for seconds; a key still held then repeats at the
    // usual pace instead of at every pass.
    KeyRepeat repeat;
    repeat.filter(right, 0);
    std::vector<int> downs;
    std::uint16_t before = right;
    for (int frame = 600; frame < 640; frame += 2) {
        std::uint16_t seen = repeat.filter(right, std::uint64_t(frame));
        if (seen & ~before)
            downs.push_back(frame);
        before = seen;
    }
    EXPECT_EQ(downs, (std::vector<int>{602, 608, 614, 620, 626, 632, 638}));
}

} // namespace
