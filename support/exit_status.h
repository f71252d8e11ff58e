// The exit statuses of every program around the model, and of the packer.
#pragma once

namespace support {

enum ExitStatus : int {
    exitSuccess = 0,
    // What was asked could not be done: no display for a window, a file not written.
    exitFailure = 1,
    // A bad flag, key script, recording or file: refused before anything was run or written.
    exitBadInput = 2,
    // A check of the world model's rules failed (the runner's --check, the soak).
    exitBrokenRule = 3,
    // The game used the hardware in a way the model does not implement.
    exitModelStop = 4,
    // The window's display went away during play.
    exitDisplayLost = 5,
};

} // namespace support
