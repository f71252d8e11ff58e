#include "common/play_session.h"

#include <cstdio>

#include "common/clock_setting.h"
#include "support/message_text.h"

namespace frontend {

std::optional<host::ClockTime> chosenClock(const std::optional<host::ClockTime>& asked,
                                           const std::optional<host::ClockTime>& recording,
                                           ClockRule rule) {
    if (rule == ClockRule::recordingFirst)
        return recording ? recording : asked;
    return asked ? asked : recording;
}

host::ClockTime powerOnClock(const std::optional<host::ClockTime>& asked,
                             const std::optional<host::ClockTime>& recording, ClockRule rule) {
    std::optional<host::ClockTime> chosen = chosenClock(asked, recording, rule);
    return chosen ? *chosen : localClock();
}

PlaySession PlaySession::make(PlaySetup setup) {
    KeyTape tape(powerOnClock(setup.clock, setup.replayClock, setup.clockRule),
                 std::move(setup.replay));
    if (setup.record)
        tape.record(setup.program);
    PlaySession session(std::move(setup.program), std::move(tape), std::move(setup.sink),
                        setup.fast);
    session.replayNotice_ =
        ReplayNotice(session.replayFrames(), session.fast_, setup.replayPercentStep);
    session.setRepeat(setup.repeat);
    return session;
}

PlaySession::PlaySession(std::string program, KeyTape tape, std::unique_ptr<RecordingSink> sink,
                         bool fast)
    : program_(std::move(program)), tape_(std::move(tape)), sink_(std::move(sink)),
      fast_(fast && tape_.replayFrames() > 0), replayNotice_(tape_.replayFrames(), fast_) {}

void PlaySession::setHeld(std::uint16_t keys) {
    if (keys & ~latch_.snapshot().held)
        keyPressed(host::framesCompleted());
    latch_.setHeld(keys);
}

void PlaySession::setRepeat(bool enabled) {
    if (repeat_.snapshot().enabled != enabled)
        repeat_ = KeyRepeat(enabled);
}

support::Result<void> PlaySession::start() {
    if (!sink_)
        return {};
    return sink_->start(*tape_.recording());
}

RunResult PlaySession::run(PlayCallbacks callbacks, bool pictures) {
    callbacks_ = std::move(callbacks);
    pictures_ = pictures;
    return runGame(tape_.clock(),
                   {.keys =
                        [this](std::uint64_t frame) {
                            std::uint16_t held = callbacks_.latchedKeys
                                                     ? callbacks_.latchedKeys(frame)
                                                     : latch_.read(frame);
                            std::uint16_t seen = tape_.keys(frame, repeat_.filter(held, frame));
                            telling_.keysRead(held, seen, frame);
                            return seen;
                        },
                    .frame = [this](std::uint64_t frames,
                                    const host::Screens& screens) { frameDone(frames, screens); },
                    .vblankWait = callbacks_.vblankWait});
}

RunResult PlaySession::play(PlayFrontend& frontend,
                            std::function<std::uint16_t(std::uint64_t frame)> latchedKeys,
                            bool pictures) {
    frontend_ = &frontend;
    idleFrames_ = IdleFrames(frontend.pictureSpacing());
    PlayCallbacks callbacks{
        .latchedKeys = std::move(latchedKeys),
        .frame = [this](std::uint64_t frames, const host::Screens& screens,
                        FramePace pace) { playFrame(frames, screens, pace); },
        .recordingFailed =
            [this](const std::string& message) { frontend_->recordingFailed(message); }};
    struct Forget {
        PlayFrontend*& frontend;
        ~Forget() { frontend = nullptr; }
    } forget{frontend_};
    return run(std::move(callbacks), pictures);
}

void PlaySession::playFrame(std::uint64_t frames, const host::Screens& screens, FramePace pace) {
    framesNow_ = frames;
    if (std::optional<Notice> notice = replayNotice(frames))
        frontend_->showNotice(*notice);
    frontend_->frameRan(frames);
    if (pace == FramePace::fastGlimpse)
        frontend_->glimpse(host::screensNow());
    if (pace != FramePace::paced)
        return;
    using Clock = PlayFrontend::Clock;
    Clock::time_point due = pacer_.nextDue(Clock::now());
    // The frames whose pictures nobody sees (while idle, and between the page's wake-ups) are
    // not waited for one by one: one wait until the next frame shown or input, whichever comes
    // first, and the frames due by then run at once. So the program wakes ten times a second
    // rather than sixty while idle, and input makes the first frame due after it an ordinary
    // one: a key counts from the frame it would count from if every frame were waited for.
    if (idleFrames_.sparse() && !idleFrames_.reads(frames) && frontend_->mayWaitIdle()) {
        if (Clock::now() >= due)
            return;
        std::chrono::duration<double> framesLeft(double(idleFrames_.nextRead() - frames) /
                                                 host::framesPerSecond);
        if (!frontend_->inputBefore(due +
                                    std::chrono::duration_cast<Clock::duration>(framesLeft)) ||
            Clock::now() >= due)
            return;
    }
    frontend_->presentAt(due, screens, idleFrames_.reads(frames));
    bool keyDown = latch_.snapshot().held != 0 || frontend_->keyDown();
    idleFrames_.frameDone(frames, frontend_->mayGoIdle() && quietLongEnough(frames - activeAt_) &&
                                      !keyDown);
}

void PlaySession::frameDone(std::uint64_t framesCompleted, const host::Screens& screens) {
    // The sink goes first: the frontend's callback at the end may throw StopRun, and the sink
    // would then miss this frame.
    if (sink_) {
        std::optional<std::string> failure = sink_->frameDone(*tape_.recording(), framesCompleted);
        if (failure && callbacks_.recordingFailed)
            callbacks_.recordingFailed(*failure);
    }
    FramePace pace = FramePace::paced;
    // The replay's final frame already counts as paced: with 600 replay frames, 599 is still fast
    // and 600 takes the other branch.
    if (fastForwarding(framesCompleted)) {
        // Only the last frame's picture is made; the glimpses on the way are of the screens
        // as they stand.
        if (!fastForwarded_ && pictures_)
            host::setFramesRead(host::FramesRead::only(tape_.replayFrames()));
        fastForwarded_ = true;
        pace = FramePace::fastHidden;
        auto now = std::chrono::steady_clock::now();
        if (now - lastLook_ >= fastLookInterval) {
            lastLook_ = now;
            pace = FramePace::fastGlimpse;
        }
    } else {
        // Runs once, on the first frame after fast forwarding, to undo the restriction to a single
        // picture set above.
        if (fastForwarded_ && pictures_)
            idleFrames_.wake();
        fastForwarded_ = false;
    }
    callbacks_.frame(framesCompleted, screens, pace);
}

const std::optional<std::string>& PlaySession::writeFailure() const {
    // Static, so that the returned reference stays valid when there is no sink to ask.
    static const std::optional<std::string> none;
    return sink_ ? sink_->failure() : none;
}

void PlaySession::screenshotTaken(std::uint64_t framesCompleted, const std::string& path) {
    tape_.mark(framesCompleted,
               "screenshot at frame " + std::to_string(framesCompleted) + ": " + path);
}

bool PlaySession::finish() {
    if (!sink_)
        return true;
    support::Result<void> written = sink_->finish(*tape_.recording(), host::framesCompleted());
    finished_ = bool(written);
    if (!written)
        report(written.error());
    return finished_;
}

support::ExitStatus PlaySession::exitStatus(const RunResult& result) const {
    if (result.end == RunEnd::lost) {
        report(result.message);
        return support::exitFailure;
    }
    if (result.end == RunEnd::modelStop) {
        report(modelStopReport(result));
        return support::exitModelStop;
    }
    return finished_ ? support::exitSuccess : support::exitFailure;
}

void PlaySession::report(const std::string& message) const {
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), support::oneLine(message).c_str());
}

} // namespace frontend
