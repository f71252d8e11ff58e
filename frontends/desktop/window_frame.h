// What the window does for each frame its session plays: show it at its time, take the events,
// show the session's notices. It ends the run by throwing StopRun.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "common/field_review.h"
#include "common/play_session.h"
#include "common/told_changes.h"
#include "desktop/game_window.h"
#include "desktop/input.h"
#include "desktop/speech.h"
#include "desktop/window_keys.h"
#include "desktop/window_sound.h"
#include "host_model.h"

namespace desktop {

class WindowFrame final : public frontend::PlayFrontend {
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
    // The first text told, before the game's.
    void setGreeting(std::string greeting) { told_ = frontend::ToldChanges(std::move(greeting)); }
    // How W lists the things.
    void setWhereSettings(const frontend::WhereSettings& where) { where_ = where; }
    // The cues of play, through the sound device, while on.
    void setSounds(bool on);
    // Speaks the frame's new texts while speech is on; shows a failing recording's warning.
    void frameRan(std::uint64_t frames) override;
    // Two lines where the help line is.
    void showNotice(const frontend::Notice& notice) override;
    // Said once on stderr; the warning over the screens stays until a write works again.
    void recordingFailed(const std::string& message) override;
    // Sleeps until `due`, presents, then takes the events.
    void presentAt(Clock::time_point due, const host::Screens& screens, bool fresh) override;
    // SDL's own wait, woken by any event.
    bool inputBefore(Clock::time_point until) override;

  private:
    void takeEvents(std::uint64_t frames, const host::Screens& screens);
    void takeKey(std::uint64_t frames, const SDL_KeyboardEvent& key, const host::Screens& screens);
    void takeScreenshot(std::uint64_t frames, const host::Screens& screens);
    void setKeyList(bool shown);
    void tellWords(std::uint64_t frames);
    void whereAmI();
    // Said through speech-dispatcher, where speech was ever turned on.
    void speak(const frontend::Utterance& utterance);
    // R, an arrow while reviewing, Esc: the review's words shown and spoken, its cursor drawn.
    void tellReview(const std::string& text);
    void showReview(const std::string& text);
    // A key or a gamepad's d-pad the review takes for its cursor, which the game never sees.
    bool reviewTakes(std::uint16_t dsKeys);
    void showFieldRows();
    void playSounds(std::uint64_t frames);
    void toggleSounds();

    GameWindow& window_;
    Input& input_;
    frontend::PlaySession& session_;
    WindowKeys keys_;
    std::string answer_;       // W's, as last shown
    std::uint64_t frames_ = 0; // the frames run, the last of which is being shown
    bool presentedOnce_ = false;
    std::optional<std::chrono::steady_clock::time_point> reportSince_;
    std::function<void(bool)> helpLineChanged_;
    std::function<void(frontend::LayoutChoice)> layoutChanged_;
    frontend::ToldChanges told_;
    frontend::WhereSettings where_;
    bool speaking_ = false;
    std::unique_ptr<Speech> speech_; // from the first time speech is on
    frontend::FieldReview review_;
    WindowSound sound_;
};

} // namespace desktop
