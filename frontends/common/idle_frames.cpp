#include "common/idle_frames.h"

namespace frontend {

void IdleFrames::frameDone(std::uint64_t frames, bool quiet) {
    bool woken = idle_ && !quiet;
    idle_ = quiet;
    std::uint64_t spacing = quiet ? spacing_.idle : spacing_.playing;
    if (spacing <= 1) {
        if (sparse())
            wake();
        return;
    }
    if (woken)
        nextRead_ = frames + 1; // what woke it is shown at once
    else if (nextRead_ > frames)
        return;
    else
        nextRead_ = frames + spacing;
    read_ = host::FramesRead::only(nextRead_);
    host::setFramesRead(read_);
}

void IdleFrames::wake() {
    read_ = host::FramesRead::every();
    host::setFramesRead(read_);
    nextRead_ = 0;
    idle_ = false;
}

} // namespace frontend
