// When an interactive frontend counts as idle (the window, the terminal and the page by one
// rule), and which frames' pictures it then asks the model for.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "common/idle_frames.h"

namespace {

using namespace frontend;

TEST(IdleFrames, IdleFromTheThirtiethQuietFrameOn) {
    const std::pair<std::uint64_t, bool> cases[] = {{0, false}, {1, false}, {29, false},
                                                    {30, true}, {31, true}, {1'000'000, true}};
    for (auto [quiet, idle] : cases)
        EXPECT_EQ(quietLongEnough(quiet), idle) << quiet << " quiet frames";
}

TEST(IdleFrames, IdleReadsEverySixthFramesPictureUntilSomethingHappens) {
    IdleFrames frames;
    frames.frameDone(40, false);
    EXPECT_FALSE(frames.idle());
    EXPECT_TRUE(frames.reads(41));

    frames.frameDone(40, true);
    EXPECT_TRUE(frames.idle());
    EXPECT_EQ(frames.nextRead(), 46u);
    EXPECT_FALSE(frames.reads(41));
    EXPECT_TRUE(frames.reads(46));
    frames.frameDone(41, true); // no new picture asked for before frame 46
    EXPECT_EQ(frames.nextRead(), 46u);
    frames.frameDone(46, true);
    EXPECT_EQ(frames.nextRead(), 52u);
    EXPECT_FALSE(frames.reads(47));

    frames.frameDone(47, false); // a key or a new picture: every frame again
    EXPECT_FALSE(frames.idle());
    EXPECT_TRUE(frames.reads(48));
    host::setFramesRead(host::FramesRead::every());
}

// The page wakes every other frame in play and every twelfth idle: only those frames' pictures
// are made, and what wakes it from idle is shown at the very next frame.
TEST(IdleFrames, AFrontendThatWakesLessOftenReadsOnlyTheFramesItShows) {
    IdleFrames frames({.playing = 2, .idle = 12});
    frames.frameDone(10, false);
    EXPECT_FALSE(frames.idle());
    EXPECT_TRUE(frames.sparse());
    EXPECT_FALSE(frames.reads(11));
    EXPECT_TRUE(frames.reads(12));
    frames.frameDone(11, false); // shown early, for input: the next picture stays the one asked
    EXPECT_EQ(frames.nextRead(), 12u);
    frames.frameDone(12, false);
    EXPECT_EQ(frames.nextRead(), 14u);

    frames.frameDone(14, true);
    EXPECT_TRUE(frames.idle());
    EXPECT_EQ(frames.nextRead(), 26u);
    frames.frameDone(20, false); // a key during the idle wait
    EXPECT_FALSE(frames.idle());
    EXPECT_TRUE(frames.reads(21));
    frames.frameDone(21, false);
    EXPECT_EQ(frames.nextRead(), 23u);

    frames.wake(); // as after a fast replay: every frame until the next one shown
    EXPECT_FALSE(frames.sparse());
    EXPECT_TRUE(frames.reads(22));
    host::setFramesRead(host::FramesRead::every());
}

} // namespace
