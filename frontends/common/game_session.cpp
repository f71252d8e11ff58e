#include "common/game_session.h"

int dsGameMain(); // the game's main, renamed for the host

namespace frontend {

RunResult runGame(const host::ClockTime& clock) {
    host::powerOn(clock);
    try {
        dsGameMain();
    } catch (const StopRun&) {
        return {RunEnd::stopped, {}};
    } catch (const host::ModelStop& stop) {
        return {RunEnd::modelStop, stop.what()};
    }
    return {RunEnd::modelStop, "the game's main returned, which it never does"};
}

std::string modelStopReport(const RunResult& result) {
    // The frame count is read from the model, so the report has to be made before another run.
    return "stopped at frame " + std::to_string(host::framesCompleted()) + ": " + result.message;
}

} // namespace frontend
