// What the page does for each frame its session plays: wait on the page's timer (input ends
// a wait for frames nobody sees at once), draw what changed of the screens and show the
// session's notices on the status line; `frameRan` tells each frame's texts. The pace, the
// idle rule and the notices' words and times are the session's, as in every other program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "common/play_session.h"
#include "host_model.h"
#include "web/page_pixels.h"

namespace web {

class PageFrontend final : public frontend::PlayFrontend {
  public:
    PageFrontend(frontend::PlaySession& session, PagePixels& pixels,
                 std::function<void(std::uint64_t frames)> frameRan)
        : session_(session), pixels_(pixels), frameRan_(std::move(frameRan)) {}

    void frameRan(std::uint64_t frames) override { frameRan_(frames); }
    // On the status line, which is read aloud as it changes.
    void showNotice(const frontend::Notice& notice) override;
    // The page's recording is kept in memory: no write can fail.
    void recordingFailed(const std::string&) override {}
    void presentAt(Clock::time_point due, const host::Screens& screens, bool fresh) override;
    bool inputBefore(Clock::time_point until) override;
    // In play the page wakes every other frame and runs both: a pass of the game lasts two
    // frames, so no picture it finishes is missed, and the page costs half the wake-ups. Idle,
    // it wakes five times a second.
    frontend::PictureSpacing pictureSpacing() const override { return {2, 12}; }

    // The player's keys or the colours changed: the next frame is drawn at its time.
    void inputCame();

  private:
    void draw(const host::Screens& screens);

    frontend::PlaySession& session_;
    PagePixels& pixels_;
    std::function<void(std::uint64_t frames)> frameRan_;
    bool inputWaiting_ = false; // since the last frame drawn
};

} // namespace web
