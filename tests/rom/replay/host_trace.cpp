// host-trace: the host model's side of the lockstep check. Plays a recording as the runner
// takes it (--clock and --keys) and prints the events of the replay build's trace
// (replay_trace.h) one per line: "flip FRAME LINE", "reach FRAME LINE" or "read FRAME LINE". Its
// flips are traced by the replay build's drawing library (traced_flip.cpp).
//   host-trace [--clock HH:MM:SS] --keys SCRIPT|@FILE
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "common/game_run.h"
#include "headless/options.h"
#include "host_model.h"
#include "replay_trace.h"
#include "support/exit_status.h"

namespace {

std::vector<std::uint32_t> events;

std::uint32_t lineNow() {
    return std::uint32_t(host::linesElapsed() % host::linesPerFrame);
}

void trace(replay::TraceKind kind, std::uint64_t frame) {
    std::uint32_t event = replay::traceEvent(kind, std::uint32_t(frame), lineNow());
    if (kind == replay::traceRead && !events.empty() &&
        replay::traceKindOf(events.back()) == replay::traceRead &&
        replay::traceFrameOf(events.back()) == replay::traceFrameOf(event))
        return;
    events.push_back(event);
}

} // namespace

void replay::traceScreenFlip(TraceKind kind) {
    trace(kind, host::currentFrame());
}

int main(int argc, char** argv) {
    headless::ParsedOptions parsed =
        headless::parseHeadlessOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.outcome != frontend::ParseOutcome::run || !parsed.options.clock) {
        std::cerr << "host-trace: "
                  << (parsed.outcome == frontend::ParseOutcome::error ? parsed.error
                                                                      : "needs --clock and --keys")
                  << "\n";
        return support::exitBadInput;
    }
    const headless::HeadlessOptions& options = parsed.options;
    const std::uint64_t totalFrames = options.keys.frames() + options.extraFrames;
    host::setKeySource([&](std::uint64_t frame) {
        trace(replay::traceRead, frame);
        return options.keys.keysAt(frame);
    });
    host::setFramesRead(host::FramesRead::none());
    host::setFrameHook([&](std::uint64_t frames, const host::Screens&) {
        if (frames >= totalFrames)
            throw frontend::StopRun{};
    });
    frontend::RunResult result = frontend::runGame(*options.clock);
    if (result.end == frontend::RunEnd::modelStop) {
        std::cerr << "host-trace: " << frontend::modelStopReport(result) << "\n";
        return support::exitModelStop;
    }
    static const char* const names[] = {"read", "flip", "reach"};
    for (std::uint32_t event : events)
        std::printf("%s %u %u\n", names[replay::traceKindOf(event)], replay::traceFrameOf(event),
                    replay::traceLineOf(event));
    return support::exitSuccess;
}
