// The game's thread from outside: its stack copied where it waits and a copy put back, the
// game going on from the copy; a game waiting deeper than a copy has room for refused a copy
// with the reason, and going on unharmed, a copy taken higher still put back under it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "libretro/game_thread.h"

namespace {

using libretro::GameThread;
using libretro::ParkedStack;

// What the game last did, in globals: a copy of its stack does not bring these back.
std::size_t depthWanted = 0;
int turnsSeen = 0;

// Hands the turn back `depth` bytes further down the stack than the caller.
[[gnu::noinline]] void handBackBelow(GameThread& thread, std::size_t depth) {
    if (depth < 1024) {
        thread.handBack();
        return;
    }
    volatile char frame[1024];
    frame[0] = char(depth);
    handBackBelow(thread, depth - 1024);
    frame[1] = frame[0]; // keeps the frame: no tail call
}

// A game counting its turns in a variable of its own stack, telling the count at each, until
// it is stopped.
frontend::RunResult countingGame(GameThread& thread) {
    int turns = 0;
    try {
        for (;;) {
            turnsSeen = ++turns;
            handBackBelow(thread, depthWanted);
        }
    } catch (const frontend::StopRun&) {
        return {frontend::RunEnd::stopped, {}};
    }
}

TEST(GameThread, CopiesTheStackWhereItWaitsAndRefusesDeeper) {
    GameThread thread;
    depthWanted = 0;
    thread.start([&] { return countingGame(thread); });
    thread.advance();
    ASSERT_EQ(turnsSeen, 1);
    ParkedStack first;
    ASSERT_TRUE(thread.copyStack(first));
    EXPECT_LT(first.frames.size(), GameThread::stackRoom);

    // Deeper than a copy has room for: refused, and said why; the game goes on.
    depthWanted = 2 * GameThread::stackRoom;
    thread.advance();
    EXPECT_EQ(turnsSeen, 2);
    ParkedStack deep;
    support::Result<void> refused = thread.copyStack(deep);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("deeper than the"), std::string::npos) << refused.error();

    // The first copy put back under the deep frames: the game goes on from its first turn.
    depthWanted = 3000;
    thread.restoreStack(first);
    thread.advance();
    EXPECT_EQ(turnsSeen, 2);
    thread.advance();
    EXPECT_EQ(turnsSeen, 3);
    ParkedStack again;
    EXPECT_TRUE(thread.copyStack(again));
    thread.stop();
}

} // namespace
