// What the window does between two emulated frames: wait for the frame's time, show it, take
// the events. The session calls it after every frame; it ends the run by throwing StopRun.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "common/frame_pacer.h"
#include "common/game_words.h"
#include "common/play_session.h"
#include "desktop/game_window.h"
#include "desktop/input.h"
#include "desktop/speech.h"
#include "desktop/window_keys.h"
#include "host_model.h"

namespace desktop {

class WindowFrame {
  public:
    WindowFrame(GameWindow& window, Input& input, frontend::PlaySession& session, WindowKeys keys)
        : window_(window), input_(input), session_(session), keys_(std::move(keys)) {}
    // Prints to stderr how long after `since` the first frame was on screen.
    void reportFirstFrame(std::chrono::steady_clock::time_point since) { reportSince_ = since; }
    // Called when the player hides or shows the help line.
    void onHelpLineChanged(std::function<void(bool shown)> changed) {
        helpLineChanged_ = std::move(changed);
    }
    // Called when the player switches the screens' layout.
    void onLayoutChanged(std::function<void(frontend::LayoutChoice)> changed) {
        layoutChanged_ = std::move(changed);
    }
    // Speaks each new text the game shows, and the answers to where am I, while on.
    void setSpeaking(bool on);
    // `frames` frames have ended, the last showing `screens`.
    void onFrame(std::uint64_t frames, const host::Screens& screens, frontend::FramePace pace);
    void recordingFailed(const std::string& message);

  private:
    void takeEvents(std::uint64_t frames, const host::Screens& screens);
    void takeKey(std::uint64_t frames, const SDL_KeyboardEvent& key, const host::Screens& screens);
    // Which frames' pictures the model is to make next: every one, or while idle a few.
    void readFrames(std::uint64_t frames);
    void takeScreenshot(std::uint64_t frames, const host::Screens& screens);
    // While a recording plays: that it is one, how far it is, whose keys count; then the
    // hand-over.
    void tellReplay(std::uint64_t frames);
    void setKeyList(bool shown);
    void tellWords(std::uint64_t frames);
    void whereAmI();

    GameWindow& window_;
    Input& input_;
    frontend::PlaySession& session_;
    WindowKeys keys_;
    std::string answer_; // W's, as last shown
    frontend::FramePacer pacer_{host::framesPerSecond};
    bool presentedOnce_ = false;
    std::optional<std::chrono::steady_clock::time_point> reportSince_;
    std::function<void(bool)> helpLineChanged_;
    std::function<void(frontend::LayoutChoice)> layoutChanged_;
    std::uint64_t activeAt_ = 0; // frames when the picture last changed or a key was touched
    frontend::GameWords words_;
    bool speaking_ = false;
    std::unique_ptr<Speech> speech_; // from the first time speech is on
};

} // namespace desktop
