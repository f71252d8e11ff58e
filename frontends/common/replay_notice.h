// What a replay tells the player, in the same words in every program: while it plays, that it
// is one, how far it is and whose keys count (a key pressed meanwhile waits for its end); then,
// for a while, that the keys are the player's.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

// How long a notice over the screens stays (the replay's hand-over, a screenshot taken): long
// enough to read two lines.
inline constexpr std::chrono::milliseconds noticeTime{4000};
// A notice that stays until the next one replaces it.
inline constexpr std::chrono::milliseconds untilReplaced{std::chrono::hours(24)};

struct Notice {
    // As the window shows them, one under the other.
    std::vector<std::string> lines;
    std::chrono::milliseconds shownFor;
    // Told to a screen reader too: the replay's start and its hand-over, not each step.
    bool aloud = false;

    // The lines as one, for a program with one line: "Replay: 7 % of 0:37; Your keys at its
    // end", "Replay over: the keys are yours now".
    std::string oneLine() const;
};

class ReplayNotice {
  public:
    // `length` frames long; `fast` with --fast. The progress counts in steps of `percentStep`
    // (the page's status is read aloud as it changes).
    ReplayNotice(std::uint64_t length, bool fast, int percentStep = 1)
        : length_(length), fast_(fast), percentStep_(percentStep) {}

    // The player pressed a key before the frame `frame` ran.
    void keyPressed(std::uint64_t frame) {
        if (frame < length_)
            keysWait_ = true;
    }
    // The notice once `framesCompleted` frames have run, when it differs from the last one
    // given; nothing without a replay, or once its hand-over was given.
    std::optional<Notice> after(std::uint64_t framesCompleted);
    // "Replay: 12 % of 1:03" ("Replay, fast: " while a --fast replay runs).
    std::string progress(std::uint64_t framesCompleted) const;

  private:
    std::uint64_t length_;
    bool fast_;
    int percentStep_;
    bool keysWait_ = false;
    bool started_ = false;
    bool handedOver_ = false;
    std::string shown_; // the progress notice last given
};

} // namespace frontend
