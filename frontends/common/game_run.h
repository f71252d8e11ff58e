// Runs the game on the host model: power on, then the game's own main until the frontend
// says stop. The game never returns by itself.
#pragma once

#include <string>

#include "host_model.h"

namespace frontend {

// Thrown from a hook to end the run; the model and the game's state stay as they were.
struct StopRun {};

enum class RunEnd {
    stopped,   // a hook threw StopRun
    modelStop, // the game did something the model refuses
    lost,      // what the frontend plays on (its terminal) went away
};

struct RunResult {
    RunEnd end;
    std::string message; // what the model refused, or what was lost
};

// Hooks and key source are set on the model before the call.
RunResult runGame(const host::ClockTime& clock);

// The model's hooks for one run: set as it starts, cleared however it ends (an exception a hook
// throws passes through), so that nothing of this run is called after it.
struct RunHooks {
    host::KeySource keys;
    host::FrameHook frame;
    host::VBlankWaitHook vblankWait = {};
};
RunResult runGame(const host::ClockTime& clock, RunHooks hooks);

// "stopped at frame N: " and what the model refused, as every frontend reports a model stop.
std::string modelStopReport(const RunResult& result);

} // namespace frontend
