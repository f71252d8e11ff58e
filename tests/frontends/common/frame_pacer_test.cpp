// Frame deadlines on a made-up clock: no drift from rounding or late wake-ups, and a stall
// restarts the count instead of being raced through.
#include <gtest/gtest.h>

#include <chrono>

#include "common/frame_pacer.h"

namespace {

using frontend::FramePacer;
using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

constexpr double rate = 59.8261;

Clock::duration framesToDuration(double frames) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(frames / rate));
}

TEST(FramePacer, FirstFrameIsDueAtOnce) {
    FramePacer pacer(rate);
    Clock::time_point start{10s};
    EXPECT_EQ(pacer.nextDue(start), start);
}

TEST(FramePacer, DeadlinesCountFromTheStartWhateverTheWakeUps) {
    FramePacer pacer(rate);
    Clock::time_point start{10s};
    pacer.nextDue(start);
    Clock::time_point now = start;
    for (int frame = 1; frame <= 100'000; ++frame) {
        Clock::time_point due = pacer.nextDue(now);
        EXPECT_LE(due - (start + framesToDuration(frame)), 1us);
        EXPECT_GE(due - (start + framesToDuration(frame)), -1us);
        now = due + std::chrono::microseconds(frame % 7 * 500); // woken a little late
    }
    EXPECT_EQ(pacer.restarts(), 0u);
    // A hundred thousand frames is 1671.5 s at the DS's rate.
    EXPECT_NEAR(std::chrono::duration<double>(now - start).count(), 100'000 / rate, 0.01);
}

TEST(FramePacer, AStallRestartsTheCount) {
    FramePacer pacer(rate);
    Clock::time_point start{10s};
    pacer.nextDue(start);
    pacer.nextDue(start);
    Clock::time_point afterStall = start + 5s;
    EXPECT_EQ(pacer.nextDue(afterStall), afterStall);
    EXPECT_EQ(pacer.restarts(), 1u);
    Clock::time_point due = pacer.nextDue(afterStall);
    EXPECT_LE(due - (afterStall + framesToDuration(1)), 1us);
    EXPECT_GE(due - (afterStall + framesToDuration(1)), -1us);
}

TEST(FramePacer, BeingALittleBehindCatchesUpWithoutRestarting) {
    FramePacer pacer(rate);
    Clock::time_point start{10s};
    pacer.nextDue(start);
    Clock::time_point late = start + 200ms; // twelve frames late, under the limit
    Clock::time_point due = pacer.nextDue(late);
    EXPECT_LT(due, late);
    EXPECT_EQ(pacer.restarts(), 0u);
}

} // namespace
