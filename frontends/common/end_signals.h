// SIGINT, SIGTERM or SIGHUP as a request to end, for a program that writes a recording: it
// ends through its own end, the recording written whole, and then dies of the signal as it
// would have, so that whoever sent it sees it.
#pragma once

namespace frontend {

// From now on `signal` is only noted, for the program to end at its next look. One ignored
// when the program started (nohup) stays ignored; a second signal while the program ends
// ends it at once.
void takeEndSignal(int signal);
// The signal that asked the program to end, 0 while none has.
int endSignal();
// If a signal asked the program to end, it is raised again with its ordinary action: the
// program ends here.
void endAsSignalled();

} // namespace frontend
