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
    session_.emplace(frontend::PlaySession::make(std::move(setup)));
    askedFrames_ = 0;
    latch_ = frontend::KeyLatch();
    pending_ = {};
    handBackAt_ = replayFrames;
    replaying_ = replayFrames > 0;
    restorePowerOnImage();
    host::powerOn(clock); // a blank picture until the first frame
    host::setFramesRead(replaying_ ? host::FramesRead::only(replayFrames)
                                   : host::FramesRead::every());
    thread_.start([this] {
        return session_->run(
            {.playerKeys = [this](std::uint64_t frame) { return playerKeys(frame); },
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
    repeat_ = frontend::KeyRepeat(repeat);
    launch(clock, std::move(script), 0);
}

void CoreGame::setRepeat(bool enabled) {
    if (repeat_.snapshot().enabled != enabled)
        repeat_ = frontend::KeyRepeat(enabled);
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
        latch_.setHeld(pending_.keys);
        pending_.waiting = false;
    }
    // Read even while a recording plays, so that none pressed meanwhile is left over for the
    // game when the player takes over.
    return repeat_.filter(latch_.read(frame), frame);
}

void CoreGame::runFrame(std::uint16_t keys) {
    if (pending_.waiting)
        latch_.setHeld(pending_.keys);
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
    SavedGame game{host::framesCompleted(), pending_, latch_.snapshot(), repeat_.snapshot(),
                   recording.text(frames)};
    return encodeSaveState(game);
}

support::Result<void> CoreGame::loadState(std::string_view bytes) {
    support::Result<SavedGame> game = decodeSaveState(bytes);
    if (!game)
        return game.failure();
    frontend::ParsedScript parsed = frontend::parseKeyScript(game->recording);
    bool repeat = repeat_.snapshot().enabled;
    launch(*parsed.clock, std::move(*parsed.script), game->frames);
    latch_.restore(game->latch);
    repeat_ = frontend::KeyRepeat::restored(game->repeat);
    setRepeat(repeat);
    pending_ = game->pending;
    return {};
}

} // namespace libretro
