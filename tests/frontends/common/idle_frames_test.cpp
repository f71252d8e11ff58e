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

} // namespace
