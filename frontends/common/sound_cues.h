// The short sounds that place the robot for a player who listens: a step, a step the field's
// edge blocked, a bump, kitten found, a new field, and a sonar ping toward the nearest thing
// not yet bumped into. Made at 48,000 Hz, stereo, 16-bit, in integer arithmetic only, so that
// a cue is the same samples in every program and on every machine, the page's WebAssembly too.
#pragma once

#include <cstdint>
#include <vector>

namespace frontend {

inline constexpr int soundRate = 48000;
inline constexpr int soundChannels = 2;

enum class Cue { step, blocked, bump, kittenFound, newField, sonar };

// Left and right samples, interleaved.
using StereoSamples = std::vector<std::int16_t>;

// Where a sound stands between the ears, -1000 (left) to 1000 (right), and the gain of each
// ear for it (Q15), by the equal-power law: left = cos, right = sin of (pan + 1) * pi / 4, so
// that a sound moved across keeps its loudness.
struct PanGains {
    std::int32_t left;
    std::int32_t right;
};
PanGains panGains(int pan);

// The sine of a phase given as a fraction of a turn in 32 bits, in Q15 (within 4 of the true
// value): the one oscillator every cue is made of.
std::int32_t sineQ15(std::uint32_t phase);

// The pan of a field column (0 at the left edge), so that a cue at the robot's cell comes from
// where it stands.
int columnPan(int column);

// The cues made once, the same every time: step, blocked and bump at the robot's column.
StereoSamples cueSamples(Cue cue, int column = 0);
// The ping toward a thing `dx` columns right and `dy` rows down of the robot: panned by dx,
// a semitone higher for each row up and lower for each row down from A5 (880 Hz).
StereoSamples sonarSamples(int dx, int dy);

} // namespace frontend
