// Which frames' pictures an interactive frontend asks the model for. Idle (the picture
// unchanged for half a second and no key down), only every sixth frame's picture is made, a
// tenth of a second apart: the game still runs every frame, the frontend need not wait for the
// others, and a key or a change of picture brings every frame back at once. A frontend that
// wakes less often (the page, every other frame in play, five times a second idle) asks for
// pictures that far apart instead.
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

// How many frames apart the pictures a frontend shows are, in play and while idle.
struct PictureSpacing {
    std::uint64_t playing = 1;
    std::uint64_t idle = 6;
};

class IdleFrames {
  public:
    static constexpr std::uint64_t idleReadEvery = PictureSpacing{}.idle;

    explicit IdleFrames(PictureSpacing spacing = {}) : spacing_(spacing) {}

    // After each frame shown: `quiet` is true once the frontend has been idle for
    // idleAfterFrames. Tells the model which frames to make pictures of from now on.
    void frameDone(std::uint64_t frames, bool quiet);
    // Every frame's picture again, as after a fast replay.
    void wake();
    // True while idle.
    bool idle() const { return idle_; }
    // True while only some frames' pictures are made: those not made are not shown, and not
    // waited for one by one.
    bool sparse() const { return nextRead_ != 0; }
    // While sparse, the next frame whose picture is made.
    std::uint64_t nextRead() const { return nextRead_; }
    bool reads(std::uint64_t frame) const { return read_.includes(frame); }

  private:
    PictureSpacing spacing_;
    bool idle_ = false;
    std::uint64_t nextRead_ = 0; // while sparse, the next frame whose picture is made
    host::FramesRead read_ = host::FramesRead::every(); // as last asked of the model
};

} // namespace frontend
