// The temporaries of output files being written: their names, and the list that a SIGINT,
// SIGTERM or SIGHUP ending the program clears from the disk. Used by output_file.cpp only
// (and its tests).
#pragma once

#include <csignal>
#include <string>

namespace frontend::temporary {

// A short name that hides the file (".k3v9q0xa2m"): short, so that any name the file system
// takes for the target leaves room for it.
std::string randomName();
// Where names come from; a test may set its own to plant links at the names to be used.
extern std::string (*nameSource)();

// Called with the ending signals blocked. The slot to forget it by, or -1 if the list is full.
// The first call installs the signal handlers, which pass a signal on to any handler the
// program had: a program that handles them itself ends through its own code, which removes
// its temporaries as it unwinds.
int remember(int folder, const std::string& name);
void forget(int slot);

// Holds off SIGINT, SIGTERM and SIGHUP while a temporary is made or renamed, so that the
// list and the disk always agree.
class EndingSignalsBlocked {
  public:
    EndingSignalsBlocked();
    ~EndingSignalsBlocked();
    EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
    EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

  private:
    sigset_t saved_;
};

} // namespace frontend::temporary
