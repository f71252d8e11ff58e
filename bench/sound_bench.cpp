// What the sounds of play cost a frame: making a step's cue and its sonar ping, and the mixer's
// block for each frame of a walk that steps every eighth frame (as a held direction walks),
// cue and ping made at each step. Printed in microseconds, the median of five rounds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "common/sound_cues.h"
#include "common/sound_mixer.h"

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::micro>(elapsed).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    constexpr int cues = 2000;
    constexpr std::uint64_t frames = 20000;
    std::vector<double> making, walking;
    std::size_t kept = 0; // so that nothing is optimised away
    for (int round = 0; round < 5; ++round) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < cues; ++i)
            kept += frontend::cueSamples(frontend::Cue::step, i % 32).size() +
                    frontend::sonarSamples(i % 20 - 10, i % 12 - 6).size();
        making.push_back(microseconds(Clock::now() - start) / cues);
        frontend::SoundMixer mixer;
        start = Clock::now();
        for (std::uint64_t frame = 1; frame <= frames; ++frame) {
            if (frame % 8 == 1) {
                mixer.start(frontend::CueVoice::step,
                            frontend::cueSamples(frontend::Cue::step, int(frame % 32)), frame);
                mixer.start(frontend::CueVoice::sonar, frontend::sonarSamples(3, -4), frame, 60);
            }
            kept += mixer.block(frame).size();
        }
        walking.push_back(microseconds(Clock::now() - start) / double(frames));
    }
    std::printf("a step's cue and its sonar ping made: %.1f us\n", median(making));
    std::printf("a frame of walking, cues made and mixed: %.2f us (%.3f%% of a frame)\n",
                median(walking), median(walking) / (1e6 / 59.8261) * 100);
    return kept == 0;
}
