// Keys between the game's looks at them: a tap shorter than a frame, or than the gap between
// two reads, must reach the game once, and a read sees the same keys all through its frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ds_keys.h"
#include "common/key_latch.h"

namespace {

using namespace frontend;

// What happens to the latch, in order: keys held from now on, or the game reading in a frame.
struct Step {
    enum { hold, read } what;
    std::uint64_t value;    // the keys held, or the frame of the read
    std::uint16_t seen = 0; // what a read returns
};
Step hold(std::uint16_t keys) {
    return {Step::hold, keys};
}
Step read(std::uint64_t frame, std::uint16_t seen) {
    return {Step::read, frame, seen};
}

struct Case {
    const char* name;
    std::vector<Step> steps;
};

TEST(KeyLatch, EachStepAsTheGameSeesIt) {
    const Case cases[] = {
        {"nothing held reads as nothing", {read(0, 0), read(5, 0)}},
        {"held keys read until released",
         {hold(keyUp), read(0, keyUp), read(2, keyUp), hold(0), read(4, 0)}},
        {"a tap between two reads is seen once",
         {read(0, 0), hold(keyStart), hold(0), read(2, keyStart), read(4, 0)}},
        {"a tap waits through frames the game does not read",
         {hold(keyRight), hold(0), read(7, keyRight), read(8, 0)}},
        {"every read during a frame sees the same keys",
         {hold(keyStart), hold(0), read(3, keyStart), read(3, keyStart), hold(keyA),
          read(3, keyStart), read(4, keyA)}},
        {"a tap of another key joins the held ones",
         {hold(keyUp), read(0, keyUp), hold(keyUp | keyA), hold(keyUp), read(2, keyUp | keyA),
          read(4, keyUp), hold(0), read(6, 0)}},
        {"released and pressed again between reads stays down",
         {hold(keyLeft), read(0, keyLeft), hold(0), hold(keyLeft), read(2, keyLeft)}},
        {"a key read and released is gone at the next read",
         {hold(keyDown), read(0, keyDown), hold(0), read(9, 0)}},
        {"the first read may come at any frame, 0 included",
         {hold(keyB), hold(0), read(0, keyB), read(1, 0)}},
        {"a tap across the found-kitten animation is lost, the read after it too",
         {read(100, 0), hold(keyStart), hold(0), read(184, 0), read(185, 0)}},
        {"a press still held after the animation counts",
         {read(100, 0), hold(keyStart), read(184, keyStart), hold(0), read(185, 0)}},
        {"let go and pressed again across a long gap reads as held",
         {hold(keyStart), read(100, keyStart), hold(0), hold(keyStart), read(184, keyStart)}},
    };
    for (const Case& c : cases) {
        KeyLatch latch;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (step.what == Step::hold)
                latch.setHeld(std::uint16_t(step.value));
            else
                EXPECT_EQ(latch.read(step.value), step.seen) << c.name << ", step " << i;
        }
    }
}

// A press let go again before the next read, by how far apart the reads are: kept across the
// gaps of play (two frames) and of the waits (one), lost across longer ones.
TEST(KeyLatch, TapCountsAcrossAtMostTwoFrames) {
    const struct {
        std::uint64_t gap;
        bool counts;
    } rows[] = {{1, true}, {2, true}, {3, false}, {4, false}, {84, false}};
    for (auto row : rows) {
        KeyLatch latch;
        EXPECT_EQ(latch.read(10), 0);
        latch.setHeld(keyStart);
        latch.setHeld(0);
        EXPECT_EQ(latch.read(10 + row.gap), row.counts ? keyStart : 0) << "gap " << row.gap;
        EXPECT_EQ(latch.read(11 + row.gap), 0) << "gap " << row.gap;
    }
}

} // namespace
