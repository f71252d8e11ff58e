// The temporaries of output files being written: their names, and the list that a SIGINT,
// SIGTERM or SIGHUP ending the program clears from the disk. Used by output_file.cpp only
// (and its tests).
#pragma once

#include <csignal>
#include <string>

namespace support::temporary {

// A hidden name that says whose it is and what it is: ".zovrantequimbles-4242-k3v9q0xa.tmp",
// with the process that made it; short, so that any file system takes it.
std::string randomName();
// Removes the temporaries of ours in `folder` whose process is gone: what a run killed
// outright (SIGKILL, a power cut) left behind. Another program's, or a running one's, stay.
void removeLeftovers(int folder);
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

} // namespace support::temporary
