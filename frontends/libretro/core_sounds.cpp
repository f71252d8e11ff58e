#include "libretro/core_sounds.h"

#include <algorithm>

#include "common/sound_mixer.h"

namespace libretro {

namespace {

// Frames kept for run-ahead to go back to: far more than any frontend looks ahead.
constexpr std::size_t pastKept = 60;

} // namespace

void CoreSounds::setEnabled(bool enabled) {
    if (enabled && !enabled_)
        sounds_.mixer().silence(); // no cue turned on half way through
    enabled_ = enabled;
}

void CoreSounds::frameRun(std::uint64_t frames, std::uint16_t keys) {
    sounds_.frameDone(frames, keys);
    past_.push_back({frames, sounds_.watch()});
    if (past_.size() > pastKept)
        past_.pop_front();
}

std::span<const std::int16_t> CoreSounds::output(std::uint64_t frames) {
    std::span<const std::int16_t> block = sounds_.block(frames);
    if (enabled_ && !block.empty())
        return block;
    silence_.assign(frontend::soundSamplesOfFrame(frames) * frontend::soundChannels, 0);
    return silence_;
}

void CoreSounds::stateLoaded(std::uint64_t frames, bool runAhead) {
    auto found = std::find_if(past_.begin(), past_.end(),
                              [&](const Past& past) { return past.frames == frames; });
    if (runAhead && found != past_.end()) {
        sounds_.restore(found->watch);
        sounds_.mixer().rewoundTo(frames);
        past_.erase(found + 1, past_.end());
        return;
    }
    sounds_.mixer().silence();
    past_.clear();
    sounds_.resume();
}

void CoreSounds::begun() {
    sounds_.mixer().silence();
    past_.clear();
    sounds_.restore({});
}

} // namespace libretro
