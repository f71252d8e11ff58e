// What a player hears of play: a cue for each event, at the frame it happened, and after each
// step, each bump and each new field a sonar ping toward the nearest thing not yet bumped into
// (kitten is one of them), panned by how far it lies left or right and pitched by how far up
// or down. Every program that sounds the game plays the blocks this gives, frame by frame.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "common/play_events.h"
#include "common/sound_mixer.h"

namespace frontend {

// The sonar sounds this long after the cue of its event, so that the two stand apart.
inline constexpr int sonarDelayMs = 60;

class PlaySounds {
  public:
    // Call at every frame hook, with the DS keys the player held since the last call: the
    // events of the frame `frames` start their cues in its block.
    void frameDone(std::uint64_t frames, std::uint16_t playerKeys) {
        played(watch_.events.frameDone(playerKeys), frames);
    }
    // Where the events were found elsewhere: their cues start in the block of `frames`.
    void played(const std::vector<PlayEvent>& events, std::uint64_t frames);
    // The samples of frame `frames`, stereo interleaved; empty while nothing sounds.
    std::span<const std::int16_t> block(std::uint64_t frames) { return mixer_.block(frames); }
    SoundMixer& mixer() { return mixer_; }

    // What the events and the sonar know of the game at a frame's end, to be put back with
    // it (run-ahead's way back): the cues already started are the mixer's.
    struct Watch {
        PlayEvents events;
        std::vector<std::pair<int, int>> touched; // the things bumped into on this field
    };
    const Watch& watch() const { return watch_; }
    void restore(Watch watch) { watch_ = std::move(watch); }
    // The game as it stands now (a state loaded from elsewhere) is where events start from:
    // nothing in it is new, and what was bumped into before is not known.
    void resume();

  private:
    void sonar(const PlayEvent& event, std::uint64_t frames);

    SoundMixer mixer_;
    Watch watch_;
};

} // namespace frontend
