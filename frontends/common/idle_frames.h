// Which frames' pictures an interactive frontend asks the model for. Idle (the picture
// unchanged for half a second and no key down), only every sixth frame's picture is made, a
// tenth of a second apart: the game still runs every frame, the frontend need not wait for the
// others, and a key or a change of picture brings every frame back at once.
#pragma once

#include <cstdint>

#include "host_model.h"

namespace frontend {

// Frames after the last new picture or key before a frontend counts as idle.
constexpr std::uint64_t idleAfterFrames = 30;
// The one rule every frontend, the page too, goes idle by: `quietFrames` frames since the last
// new picture or key.
constexpr bool quietLongEnough(std::uint64_t quietFrames) {
    return quietFrames >= idleAfterFrames;
}

class IdleFrames {
  public:
    static constexpr std::uint64_t idleReadEvery = 6;

    // After each frame shown: `quiet` is true once the frontend has been idle for
    // idleAfterFrames. Tells the model which frames to make pictures of from now on.
    void frameDone(std::uint64_t frames, bool quiet);
    // Every frame's picture again, as after a fast replay.
    void wake();
    // True while idle: the frames not read are not shown, and not waited for one by one.
    bool idle() const { return nextRead_ != 0; }
    // While idle, the next frame whose picture is made.
    std::uint64_t nextRead() const { return nextRead_; }
    bool reads(std::uint64_t frame) const { return read_.includes(frame); }

  private:
    std::uint64_t nextRead_ = 0; // while idle, the next frame whose picture is made
    host::FramesRead read_ = host::FramesRead::every(); // as last asked of the model
};

} // namespace frontend
