// What SDL and the display libraries beneath it would print themselves. Their own lines
// ("XDG_RUNTIME_DIR is invalid or not set", "X connection to :72 broken") would reach the user
// raw, before or instead of ours; the window says what happened in its own one line.
#pragma once

#include <functional>

namespace desktop {

// While it lives, the process's stderr goes nowhere: Wayland's client library, Xlib and the
// GL drivers complain on it while SDL looks for a display and makes a window. SDL's own log is
// silenced for good.
class LibraryMessagesSilenced {
  public:
    LibraryMessagesSilenced();
    ~LibraryMessagesSilenced();
    LibraryMessagesSilenced(const LibraryMessagesSilenced&) = delete;
    LibraryMessagesSilenced& operator=(const LibraryMessagesSilenced&) = delete;

  private:
    int savedStderr_ = -1;
};

// Once SDL has connected to an X display: if the connection is lost, the program ends at once
// with "PROGRAM: lost the connection to the display" and `status`, instead of Xlib's message,
// after `lastWords` (which must not touch the display) has done what must not be lost.
void endOnLostDisplay(const char* program, int status, std::function<void()> lastWords);

} // namespace desktop
