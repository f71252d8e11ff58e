// What a program that a player plays in real time does for its session each frame: show, wait
// for input, show the session's notices. The rest is the session's, the same for every such
// program: when each frame is due, the idle rule and its one wait for several frames, the
// replay's notices and how long each stays (play_session.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "common/idle_frames.h"
#include "common/replay_notice.h"
#include "host_model.h"

namespace frontend {

class PlayFrontend {
  public:
    using Clock = std::chrono::steady_clock;

    virtual ~PlayFrontend() = default;

    // After every frame, shown or not, before anything of it is shown: what the program does
    // with each frame itself (texts told, a warning kept up to date). Any of these may end the
    // run by throwing StopRun.
    virtual void frameRan(std::uint64_t frames) = 0;
    // Show these lines for this long.
    virtual void showNotice(const Notice& notice) = 0;
    // A write of the recording failed where the one before worked: to be said once.
    virtual void recordingFailed(const std::string& message) = 0;
    // Waits until `due`, taking input as it comes, then shows the frame's screens (`fresh` is
    // false where the model made no new picture of them) and takes the input since.
    virtual void presentAt(Clock::time_point due, const host::Screens& screens, bool fresh) = 0;
    // A fast replay's glimpse: the screens as they stand, shown now, then the input.
    virtual void glimpse(const host::Screens& screens) { presentAt(Clock::now(), screens, true); }
    // Whether input came or may be read now, waiting for it until `until` at most.
    virtual bool inputBefore(Clock::time_point until) = 0;
    // False while the frame must be shown though nobody would see a change in it.
    virtual bool mayWaitIdle() const { return true; }
    // False for a program whose every frame is read, idle or not.
    virtual bool mayGoIdle() const { return true; }
    // A key down that the session's latch does not hold (a terminal's tap the game has yet to
    // see): not idle, as while the latch holds one.
    virtual bool keyDown() const { return false; }
    // How far apart the frames it shows are: every frame in play, every sixth while idle,
    // unless the program wakes less often.
    virtual PictureSpacing pictureSpacing() const { return {}; }
};

} // namespace frontend
