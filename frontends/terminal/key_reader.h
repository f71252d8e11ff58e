// Turns the bytes a terminal sends into key events: plain bytes and the usual escape sequences
// for the arrows, for Home, End, Page Up, Page Down and the keypad's corners (each a diagonal:
// both its directions in one event), and the kitty keyboard protocol's press, repeat and release
// reports. Whatever else comes (mouse reports of every kind, answers, strings) is read to its end
// and ignored, never taken for keys, but for the answers to the queries sent at the start (the
// kitty keyboard's and graphics', the device attributes with sixel among them). A lone Esc is told
// apart from the start of a sequence by time: nothing follows it for escWait.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

// The keys of the reader's characters, by the names the words that tell of them use: Enter
// (Space too) is Start, ? (h too) tells the keys.
inline constexpr const char* startKeyName = "Enter";
inline constexpr const char* keyListKeyName = "?";

struct KeyEvent {
    enum class Action {
        dsKeys,           // `keys` (DS key bits) went down, repeated or came up
        quit,             // q or Ctrl-C
        escape,           // Esc: quits, or ends a review of the field
        suspend,          // Ctrl-Z
        kittyAvailable,   // the terminal answered the query for the kitty keyboard protocol
        deviceAttributes, // (the reader's own) the attributes' answer: no kitty answer after it
        sixelGraphics,    // the attributes' answer names sixel graphics
        kittyGraphics,    // the terminal answered the query for kitty's graphics protocol
        whereAmI,         // w: the robot's cell and what is near, in words
        showField,        // f: the field as numbered rows of text
        review,           // r: a review of the field, cell by cell, or its end
        keyHelp,          // ? or h: the keys, for a screen reader
    };
    enum class Kind { press, repeat, release };

    Action action = Action::dsKeys;
    std::uint16_t keys = 0;
    Kind kind = Kind::press;
    bool operator==(const KeyEvent&) const = default;
};

class KeyReader {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds escWait{100};

    // The events in the bytes received at `now`; an unfinished sequence waits for more.
    std::vector<KeyEvent> feed(std::string_view bytes, Clock::time_point now);
    // When what is held back must be decided, if anything is.
    std::optional<Clock::time_point> deadline() const;
    // At or after the deadline: a lone Esc is the Esc key; an unfinished sequence is dropped.
    std::vector<KeyEvent> expire(Clock::time_point now);

  private:
    void parse(std::vector<KeyEvent>& events, bool final);

    std::string pending_;
    Clock::time_point pendingSince_;
    bool awaitingKittyAnswer_ = true;
    bool attributesSeen_ = false; // answers after the attributes' are stray
};

} // namespace terminal
