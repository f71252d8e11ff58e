// The terminal the game plays in: its modes, its control strings (from the terminfo database,
// through ncurses' terminfo layer), its size, and the signals that concern it. Whatever ends
// the program (a normal end, an error, SIGINT, SIGTERM, SIGHUP, a crash), the terminal is left
// as it was found: modes, main screen, cursor and keyboard protocol. Ctrl-Z and SIGTSTP give
// the terminal back while stopped. SIGINT, SIGTERM and SIGHUP only ask the program to end, so
// that it ends its own way; a terminal that has stopped reading holds it then only briefly.
#pragma once

#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/result.h"

namespace terminal {

// Writing to the terminal failed: it has gone (a hang-up) or refuses. Thrown, not returned:
// it is found inside a frame of the game's, which it ends as StopRun does.
class TerminalGone : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct TerminalSize {
    int columns = 0;
    int rows = 0;
    int pixelWidth = 0; // of the text area, where the terminal says (0 where not)
    int pixelHeight = 0;
    bool operator==(const TerminalSize&) const = default;
};

struct SignalsSeen {
    bool resized = false;
    bool continued = false; // after a stop
    bool endAsked = false;  // SIGINT, SIGTERM or SIGHUP: to end through the program's own end
};

class Terminal {
  public:
    Terminal() = default;
    // Leaves the terminal as it was found.
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Reads the terminal's description and takes the signals; fails if the terminal has no
    // description. Only one Terminal may be open. A plain terminal is written lines of text
    // only: no alternate screen, no cursor moves, no keyboard protocol.
    support::Result<void> open(bool plain = false);

    // Into the program's modes: keys unbuffered and unechoed, the alternate screen, no
    // cursor. Again after a stop: the modes are set anew.
    void enter();
    // Back as the terminal was found; unread input is dropped.
    void leave();
    // Reports press and release events from now on (the terminal answered the query).
    void useKittyKeyboard();
    // Stops the program as Ctrl-Z does in a shell; returns once continued.
    void suspend();

    int colours() const { return colours_; }
    bool describedRgb() const { return rgb_; }
    std::string moveTo(int column, int row) const;
    std::string clear() const { return clear_; }
    TerminalSize size() const;

    void write(const std::string& bytes);
    // Bytes that have arrived, without waiting; empty if none.
    std::string readAvailable();
    // Readable when a signal has come: wait on it and the input together.
    int signalDescriptor() const;
    // The signal mask to wait with (ppoll): with resizes let in, or kept pending for later.
    const sigset_t* waitMask(bool resizes) const;
    SignalsSeen takeSignals();
    // The signal that asked the program to end, 0 while none has: raised again once the
    // program has ended its own way. Until then nothing more is drawn.
    int endSignal() const;

  private:
    bool open_ = false;
    bool queried_ = false;     // for the kitty keyboard protocol
    bool kittyWanted_ = false; // the terminal has it
    int colours_ = 0;
    bool rgb_ = false;
    std::string cursorAddress_;
    std::string clear_;
    sigset_t maskFound_{};
    sigset_t resizesIn_{};
    sigset_t resizesOut_{};
};

} // namespace terminal
