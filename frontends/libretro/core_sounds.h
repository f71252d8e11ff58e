// The core's sound: the game's cues (common/play_sounds.h) at 48,000 Hz, a block for each frame
// retro_run runs, silence while the option is off. Sound is output only: no save state holds
// it, and a state loaded never changes what the game does.
//
// Loading a state: run-ahead puts the game back a frame or a few within the same game, and the
// cues it had started by then play on as if nothing had happened, those of the frames it only
// looked ahead into go, and the events of the frames run again are heard once, when they are
// run for real. Any other load (a slot, rewinding, a state replayed) stops every cue at once,
// so that no cue of another moment plays on, and starts none for what happened before it.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "common/play_sounds.h"

namespace libretro {

class CoreSounds {
  public:
    void setEnabled(bool enabled);
    // The frame `frames` has run with the RetroPad's `keys`: its events start their cues.
    void frameRun(std::uint64_t frames, std::uint16_t keys);
    // The samples for the frame `frames`, stereo interleaved: its cues, else silence.
    std::span<const std::int16_t> output(std::uint64_t frames);
    // A state was loaded, putting the game at the end of frame `frames`.
    void stateLoaded(std::uint64_t frames, bool runAhead);
    // A new game, or the same from power-on.
    void begun();

  private:
    struct Past {
        std::uint64_t frames;
        frontend::PlaySounds::Watch watch;
    };

    bool enabled_ = false;
    frontend::PlaySounds sounds_;
    std::deque<Past> past_; // the last frames', for run-ahead to go back to
    std::vector<std::int16_t> silence_;
};

} // namespace libretro
