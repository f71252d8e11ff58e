#include "common/game_run.h"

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

namespace {

struct HooksSet {
    explicit HooksSet(RunHooks hooks) {
        host::setKeySource(std::move(hooks.keys));
        host::setFrameHook(std::move(hooks.frame));
        host::setVBlankWaitHook(std::move(hooks.vblankWait));
    }
    HooksSet(const HooksSet&) = delete;
    HooksSet& operator=(const HooksSet&) = delete;
    ~HooksSet() {
        host::setFrameHook(nullptr);
        host::setKeySource(nullptr);
        host::setVBlankWaitHook(nullptr);
    }
};

} // namespace

RunResult runGame(const host::ClockTime& clock, RunHooks hooks) {
    HooksSet set(std::move(hooks));
    return runGame(clock);
}

std::string modelStopReport(const RunResult& result) {
    return "stopped at frame " + std::to_string(host::framesCompleted()) + ": " + result.message;
}

} // namespace frontend
