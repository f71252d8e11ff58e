/*
 * Works out a frame's deadline from the start time and the number of frames since, so it expects
 * one call per frame.
 */
#include "common/frame_pacer.h"

namespace frontend {

FramePacer::Clock::time_point FramePacer::nextDue(Clock::time_point now) {
    if (!started_) {
        started_ = true;
        start_ = now;
        frames_ = 0;
        return now;
    }
    ++frames_;
    std::chrono::duration<double> sinceStart(double(frames_) / framesPerSecond_);
    // At 60 frames per second, frame 90 is due 1.5 s after start_.
    Clock::time_point due = start_ + std::chrono::duration_cast<Clock::duration>(sinceStart);
    if (now - due > maxLateness) {
        ++restarts_;
        start_ = now;
        frames_ = 0;
        return now;
    }
    return due;
}

} // namespace frontend
