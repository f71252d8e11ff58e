#include "libretro/core_game.h"

#include <algorithm>

#include "libretro/program_memory.h"

namespace libretro {

CoreGame::CoreGame() {
    keepPowerOnImage();
}

void CoreGame::launch(const host::ClockTime& clock, frontend::KeyScript script,
                      std::uint64_t replayFrames) {
    thread_.stop();
    frontend::PlaySetup setup;
    setup.program = "zovrantequimbles libretro core";
    setup.clock = clock;
    setup.replay = std::move(script);
    setup.record = true;
    setup.repeat = repeat_;
    session_.emplace(frontend::PlaySession::make(std::move(setup)));
    askedFrames_ = 0;
    pending_ = {};
    handBackAt_ = replayFrames;
    replaying_ = replayFrames > 0;
    restorePowerOnImage();
    host::powerOn(clock); // a blank picture until the first frame
    host::setFramesRead(replaying_ ? host::FramesRead::only(replayFrames)
                                   : host::FramesRead::every());
    thread_.start([this] {
        return session_->run(
            {.latchedKeys = [this](std::uint64_t frame) { return playerKeys(frame); },
             .frame =
                 [this](std::uint64_t frames, const host::Screens&, frontend::FramePace) {
                     if (frames >= handBackAt_)
                         thread_.handBack();
                 }});
    });
    if (replaying_) {
        thread_.advance();
        replaying_ = false;
        host::setFramesRead(host::FramesRead::every());
    }
}

void CoreGame::begin(const host::ClockTime& clock, frontend::KeyScript script, bool repeat) {
    repeat_ = repeat;
    launch(clock, std::move(script), 0);
}

void CoreGame::setRepeat(bool enabled) {
    repeat_ = enabled;
    if (session_)
        session_->setRepeat(enabled);
}

// The RetroPad is polled once a frame, for the frame about to run; the game looks at the keys
// a moment later, often in the vertical blank still counted to the frame before. Keys are
// taken by the frame the game asks for, as a key script gives them, so the same polls give the
// same game as the runner given them as a script.
std::uint16_t CoreGame::playerKeys(std::uint64_t frame) {
    askedFrames_ = std::max(askedFrames_, frame + 1);
    if (replaying_)
        return 0; // the recording's keys to its end, none after
    if (pending_.waiting && frame >= pending_.frame) {
        session_->keyLatch().setHeld(pending_.keys);
        pending_.waiting = false;
    }
    return session_->keyLatch().read(frame);
}

void CoreGame::runFrame(std::uint16_t keys) {
    if (pending_.waiting)
        session_->keyLatch().setHeld(pending_.keys);
    pending_ = {true, keys, host::framesCompleted()};
    handBackAt_ = host::framesCompleted() + 1;
    thread_.advance();
}

support::Result<std::string> CoreGame::saveState() const {
    if (!session_)
        return support::failure("no game has started");
    std::uint64_t frames = std::max(askedFrames_, tape().replayFrames());
    frontend::Recording recording = *tape().recording();
    for (std::uint64_t frame = askedFrames_; frame < tape().replayFrames(); ++frame)
        recording.setKeys(frame, tape().replayKeys(frame));
    SavedGame game{host::framesCompleted(), pending_, session_->keyLatch().snapshot(),
                   session_->keyRepeat().snapshot(), recording.text(frames)};
    return encodeSaveState(game);
}

support::Result<void> CoreGame::loadState(std::string_view bytes) {
    support::Result<SavedGame> game = decodeSaveState(bytes);
    if (!game)
        return game.failure();
    frontend::ParsedScript parsed = frontend::parseKeyScript(game->recording);
    launch(*parsed.clock, std::move(*parsed.script), game->frames);
    session_->keyLatch().restore(game->latch);
    session_->keyRepeat() = frontend::KeyRepeat::restored(game->repeat);
    setRepeat(repeat_);
    pending_ = game->pending;
    return {};
}

} // namespace libretro
