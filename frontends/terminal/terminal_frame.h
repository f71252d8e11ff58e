// What the terminal does for each frame its session plays: wait for the frame's time while
// taking keys and signals, then show the frame and the session's notices. It ends the run by
// throwing StopRun. While the terminal is too small it does not return: the
// game waits.
#pragma once

#include <chrono>
#include <optional>

#include "common/field_review.h"
#include "common/play_session.h"
#include "common/told_changes.h"
#include "host_model.h"
#include "terminal/graphics.h"
#include "terminal/key_reader.h"
#include "terminal/screen_writer.h"
#include "terminal/terminal.h"
#include "terminal/terminal_keys.h"

namespace terminal {

class TerminalFrame final : public frontend::PlayFrontend {
  public:
    // For a screen reader the loop writes lines of text instead of the screens: each text the
    // game shows as it comes, and what w and f ask for.
    // Pictures are drawn in real pixels where the terminal answers that it can, unless
    // `graphics` is false.
    TerminalFrame(Terminal& terminal, TerminalKeys& keys, frontend::PlaySession& session,
                  Drawing drawing, bool screenReader = false, bool graphics = true);
    // The texts a screen reader hears, and the line beside the screens, brought up to date.
    void frameRan(std::uint64_t frames) override;
    // One line beside the screens; a screen reader hears the replay's start and hand-over.
    void showNotice(const frontend::Notice& notice) override;
    // Said as a line to a screen reader; drawn beside the screens until a write works again.
    void recordingFailed(const std::string& message) override;
    // While the terminal is too small the game waits here until it grows or the player quits.
    void presentAt(Clock::time_point due, const host::Screens& screens, bool fresh) override;
    void glimpse(const host::Screens& screens) override;
    // A key, a resize or another signal counts as input: ppoll on the terminal and the signals.
    bool inputBefore(Clock::time_point until) override;
    // Not while the terminal must be drawn again or a key waits to be told apart.
    bool mayWaitIdle() const override;
    // A screen reader's words come from the model as it stands: every frame is read.
    bool mayGoIdle() const override;
    // A key held where the terminal reports releases, or a tap the game has yet to read.
    bool keyDown() const override;
    // How w lists the things.
    void setWhereSettings(const frontend::WhereSettings& where) { where_ = where; }
    // How long after `since` the first whole picture was written, once it was.
    void timeFirstPicture(std::chrono::steady_clock::time_point since) { since_ = since; }
    std::optional<double> firstPictureMilliseconds() const { return firstPicture_; }

  private:
    // Takes input and signals until `until` (forever if nullopt) or until something happened.
    void waitForEvents(std::optional<Clock::time_point> until);
    void take(const KeyEvent& event);
    void takeSignals();
    // `fresh` is false when the model made no new picture for the frame: nothing to compare.
    void draw(const host::Screens& screens, bool fresh = true);
    bool tooSmall() const;
    void writeLine(const std::string& text);
    void tellKeyHelp();
    void useGraphics(Graphics graphics);
    // An area of a picture as an image in the terminal's protocol; nullopt where it cannot be.
    // `screen` is 0 for the upper, 1 for the lower.
    std::optional<std::string> imageOf(const host::Picture& picture, const ImageArea& area,
                                       int screen);
    void writeField();
    // A review's words: a line to a screen reader, else over the lower screen as w's answer.
    void tellReview(const std::string& text);
    // The directions of a key the review takes; what is left goes to the game.
    std::uint16_t reviewKeys(const KeyEvent& event);

    Terminal& terminal_;
    TerminalKeys& keys_;
    frontend::PlaySession& session_;
    bool screenReader_;
    std::string notice_;     // beside the screens: the recording cannot be written, or the replay
    std::string answer_;     // where am I, over the lower screen until the next key
    std::string replayLine_; // the replay's notice as one line, shown until replayUntil_
    Clock::time_point replayUntil_{};
    Clock::time_point lastResize_{}; // when a resize was last taken
    Drawing drawing_;
    bool wantGraphics_;
    Graphics graphics_ = Graphics::none;
    std::vector<ImageArea> imageAreas_; // of the images shown
    std::vector<std::string> images_;   // the bytes that drew them
    ScreenWriter writer_;
    KeyReader reader_;
    TerminalSize size_;
    frontend::WhereSettings where_;
    frontend::ToldChanges told_{frontend::greetingWords(startKeyName, keyListKeyName)};
    bool keysTold_ = false;   // the key help, told once at the start for a screen reader
    std::uint64_t frame_ = 0; // the frame to run next, which keys arriving now come before
    bool redraw_ = true;      // the terminal must be drawn again though the frame is the same
    std::optional<host::Screens> shown_;
    std::optional<Clock::time_point> since_;
    std::optional<double> firstPicture_;
    // Its cursor is shown on the upper screen while it lasts.
    frontend::FieldReview review_;
};

} // namespace terminal
