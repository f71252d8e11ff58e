/*
 * Moves the one frame asked of the model six ahead while quiet, say from 36 to 42; a zero
 * nextRead_ means awake.
 */
#include "common/idle_frames.h"

namespace frontend {

void IdleFrames::frameDone(std::uint64_t frames, bool quiet) {
    if (!quiet) {
        if (idle())
            wake();
        return;
    }
    if (nextRead_ > frames)
        return;
    nextRead_ = frames + idleReadEvery;
    read_ = host::FramesRead::only(nextRead_);
    host::setFramesRead(read_);
}

void IdleFrames::wake() {
    read_ = host::FramesRead::every();
    host::setFramesRead(read_);
    nextRead_ = 0;
}

} // namespace frontend
