// The cues of a game laid on its frames: each cue starts in the block of samples of the frame
// its event happened in, and every program takes the same block for each frame, so that what
// is heard is the same samples at the same frame everywhere. The mixer is output only: what
// it holds never changes the game.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/sound_cues.h"

namespace frontend {

// The samples (per channel) before the block of frame `frames` (counted from 1, as frames
// completed): 48,000 a second at the DS's 59.8261 frames a second, some blocks 802 long,
// some 803, the same for every program.
std::uint64_t soundSamplesBefore(std::uint64_t frames);
std::size_t soundSamplesOfFrame(std::uint64_t frames);

// How a cue of a kind gives way to the next of that kind: a new step cuts the last step's
// tail, so that walking never piles the sounds up.
enum class CueVoice { step, event, sonar };

class SoundMixer {
  public:
    // Starts `samples` in the block of frame `frames`, `delayMs` into it (a sonar after its step).
    void start(CueVoice voice, StereoSamples samples, std::uint64_t frames, int delayMs = 0);
    // The block of frame `frames`, stereo interleaved; empty while nothing sounds.
    std::span<const std::int16_t> block(std::uint64_t frames);
    // Whether any cue sounds in the block of frame `frames`.
    bool sounding(std::uint64_t frames) const;

    // The game was put back to the end of frame `frames` within this same game (run-ahead):
    // the cues it had started by then go on where they stand, the later ones go.
    void rewoundTo(std::uint64_t frames);
    // Every cue stops at once (another game, a state loaded from elsewhere).
    void silence() { voices_.clear(); }

  private:
    struct Voice {
        CueVoice kind;
        std::uint64_t startFrames; // the frame whose event started it
        std::uint64_t firstSample;
        std::shared_ptr<const StereoSamples> samples;
    };
    // The sample at which `voice` stops: its end, or where the next of its kind starts.
    std::uint64_t endOf(std::size_t index) const;
    void forgetEnded(std::uint64_t beforeSample);

    std::vector<Voice> voices_; // in the order they started
    std::vector<std::int16_t> block_;
};

} // namespace frontend
