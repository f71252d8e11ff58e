// Keys between frames: a tap shorter than a frame, or than the game's gap between two looks
// at the keys, must still reach the game once.
#include <gtest/gtest.h>

#include "ds_keys.h"
#include "key_latch.h"

namespace {

using namespace desktop;

// setHeld alone changes nothing that is shown; startFrame brings it in. Reading a key that is
// still held does not use it up, so the second frame shows it again.
TEST(KeyLatch, HeldKeysShowFromTheNextFrameUntilReleased) {
    KeyLatch latch;
    latch.setHeld(keyUp);
    EXPECT_EQ(latch.shown(), 0) << "a frame's keys stay as they were for the whole frame";
    latch.startFrame();
    EXPECT_EQ(latch.read(), keyUp);
    latch.startFrame();
    EXPECT_EQ(latch.read(), keyUp);
    latch.setHeld(0);
    latch.startFrame();
    EXPECT_EQ(latch.read(), 0);
}

TEST(KeyLatch, TapBetweenTwoFramesIsSeenForOneFrame) {
    KeyLatch latch;
    latch.startFrame();
    EXPECT_EQ(latch.read(), 0);
    latch.setHeld(keyStart);
    // Nothing is held any more when the frame starts, so the key can only show if the latch
    // remembers the press itself.
    latch.setHeld(0);
    latch.startFrame();
    EXPECT_EQ(latch.read(), keyStart);
    EXPECT_EQ(latch.read(), keyStart) << "every look during the frame sees it";
    latch.startFrame();
    EXPECT_EQ(latch.read(), 0);
}

TEST(KeyLatch, TapStaysDownThroughFramesTheGameDoesNotLookAt) {
    KeyLatch latch;
    latch.setHeld(keyRight);
    latch.setHeld(0);
    latch.startFrame();
    latch.startFrame(); // the game drew this frame without reading the keys
    latch.startFrame();
    // The first look comes in the third frame: it is a look, not a frame's start, that lets the
    // next startFrame drop the tap.
    EXPECT_EQ(latch.read(), keyRight);
    latch.startFrame();
    EXPECT_EQ(latch.read(), 0);
}

TEST(KeyLatch, TapsOfDifferentKeysJoinHeldOnes) {
    KeyLatch latch;
    latch.setHeld(keyUp);
    latch.startFrame();
    EXPECT_EQ(latch.read(), keyUp);
    latch.setHeld(keyUp | keyA);
    // Each call gives the whole set of held keys, so this one releases A and leaves Up down.
    latch.setHeld(keyUp);
    latch.startFrame();
    EXPECT_EQ(latch.read(), keyUp | keyA);
    latch.setHeld(0);
    latch.startFrame();
    EXPECT_EQ(latch.read(), 0);
}

TEST(KeyLatch, ReleaseAndPressAgainWithinAFrameKeepsTheKeyDown) {
    KeyLatch latch;
    latch.setHeld(keyLeft);
    latch.startFrame();
    EXPECT_EQ(latch.read(), keyLeft);
    latch.setHeld(0);
    // The two calls leave the same set as before, and the frame shows no gap.
    latch.setHeld(keyLeft);
    latch.startFrame();
    EXPECT_EQ(latch.read(), keyLeft);
}

} // namespace
