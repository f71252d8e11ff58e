// When each emulated frame is due on the wall clock. Deadlines are counted from a start time,
// not from the previous frame, so rounding and late wake-ups never add up to drift.
#pragma once

#include <chrono>
#include <cstdint>

namespace frontend {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(double framesPerSecond) : framesPerSecond_(framesPerSecond) {}
    // The time the next frame is due, given the time now. The first frame is due at once. A
    // frame more than maxLateness late (the machine stalled, or a debugger stopped us)
    // restarts the count at now rather than rushing through the missed frames.
    Clock::time_point nextDue(Clock::time_point now);
    std::uint64_t restarts() const { return restarts_; }

    static constexpr std::chrono::milliseconds maxLateness{250};

  private:
    double framesPerSecond_;
    bool started_ = false;
    Clock::time_point start_;
    std::uint64_t frames_ = 0; // since start_
    std::uint64_t restarts_ = 0;
};

} // namespace frontend
