// What the terminal does between two emulated frames: wait for the frame's time while taking
// keys and signals, then show the frame. The session calls it after every frame; it
// ends the run by throwing StopRun. While the terminal is too small it does not return: the
// game waits.
#pragma once

#include <chrono>
#include <optional>

#include "common/frame_pacer.h"
#include "common/game_words.h"
#include "common/play_session.h"
#include "host_model.h"
#include "terminal/graphics.h"
#include "terminal/key_reader.h"
#include "terminal/screen_writer.h"
#include "terminal/terminal.h"
#include "terminal/terminal_keys.h"

namespace terminal {

class TerminalFrame {
    using Clock = std::chrono::steady_clock;

  public:
    // For a screen reader the loop writes lines of text instead of the screens: each text the
    // game shows as it comes, and what w and f ask for.
    // Pictures are drawn in real pixels where the terminal answers that it can, unless
    // `graphics` is false.
    TerminalFrame(Terminal& terminal, TerminalKeys& keys, frontend::PlaySession& session,
                  Drawing drawing, bool screenReader = false, bool graphics = true);
    void onFrame(std::uint64_t frames, const host::Screens& screens, frontend::FramePace pace);
    void recordingFailed(const std::string& message);
    // How long after `since` the first whole picture was written, once it was.
    void timeFirstPicture(std::chrono::steady_clock::time_point since) { since_ = since; }
    std::optional<double> firstPictureMilliseconds() const { return firstPicture_; }

  private:
    // Takes input and signals until `until` (forever if nullopt) or until something happened.
    void waitForEvents(std::optional<Clock::time_point> until);
    bool inputBefore(Clock::time_point until); // input or a signal came, or may be read now
    void take(const KeyEvent& event);
    void takeSignals();
    // `fresh` is false when the model made no new picture for the frame: nothing to compare.
    void draw(const host::Screens& screens, bool fresh = true);
    // Which frames' pictures the model is to make next: every one, or while idle a few.
    void readFrames(std::uint64_t frames);
    bool tooSmall() const;
    // The line over the screens while a replay runs, and for a while after its hand-over;
    // told as lines to a screen reader.
    std::string replayNotice(std::uint64_t frames);
    void writeLine(const std::string& text);
    void useGraphics(Graphics graphics);
    // An area of a picture as an image in the terminal's protocol; nullopt where it cannot be.
    std::optional<std::string> imageOf(const host::Picture& picture, const ImageArea& area);
    void writeField();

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
    frontend::FramePacer pacer_{host::framesPerSecond};
    TerminalSize size_;
    frontend::GameWords words_;
    std::uint64_t frame_ = 0; // the frame to run next, which keys arriving now come before
    bool redraw_ = true;      // the terminal must be drawn again though the frame is the same
    std::optional<host::Screens> shown_;
    std::uint64_t activeAt_ = 0; // frames when the picture last changed or a key came
    std::optional<Clock::time_point> since_;
    std::optional<double> firstPicture_;
};

} // namespace terminal
