#include "common/sound_cues.h"

#include <algorithm>
#include <cstddef>

#include "robot/world_facts.h"

namespace frontend {

namespace {

// sin(pi/2 t) for t in [0, 1] as t (a - t^2 (b - t^2 c)), a least-squares fit with a - b + c
// = 1 so that the peak is exact; the coefficients in Q30.
constexpr std::int64_t sineA = 1686136279;
constexpr std::int64_t sineB = 689457190;
constexpr std::int64_t sineC = 77062736;

// 2^(k/12) in Q16, k = 0 to 11: the semitones of an octave.
constexpr std::int64_t semitones[12] = {65536, 69433, 73562,  77936,  82570,  87480,
                                        92682, 98193, 104032, 110218, 116772, 123715};

constexpr int samplesOf(int milliseconds) {
    return milliseconds * soundRate / 1000;
}

// A tone's phase step a sample for a frequency in thousandths of a hertz.
std::uint32_t phaseStep(std::int64_t milliHertz) {
    return std::uint32_t((milliHertz << 32) / (std::int64_t(soundRate) * 1000));
}

enum class Wave { sine, buzz };

// One tone of a cue: when it starts and how long it lasts, its pitch sliding linearly from
// the first frequency to the second, its peak and where it stands.
struct Tone {
    int startMs;
    int lengthMs;
    std::int64_t fromMilliHertz;
    std::int64_t toMilliHertz;
    std::int32_t peak; // Q15
    int pan;
    Wave wave = Wave::sine;
};

// Rises over the first 3 ms (no click), then falls away as the square of the time left.
std::int32_t envelope(int index, int length) {
    int attack = std::min(samplesOf(3), length / 2);
    if (index < attack)
        return std::int32_t(std::int64_t(index) * 32767 / attack);
    std::int64_t left = length - index;
    std::int64_t span = length - attack;
    return std::int32_t(left * left * 32767 / (span * span));
}

std::int32_t waveAt(Wave wave, std::uint32_t phase) {
    if (wave == Wave::sine)
        return sineQ15(phase);
    // The fundamental with its third harmonic: a dull buzz that stands out from the pings.
    return (sineQ15(phase) * 3 + sineQ15(phase * 3)) / 4;
}

void addTone(StereoSamples& out, const Tone& tone) {
    int start = samplesOf(tone.startMs);
    int length = samplesOf(tone.lengthMs);
    std::size_t end = std::size_t(start + length) * soundChannels;
    if (out.size() < end)
        out.resize(end, 0);
    PanGains gains = panGains(tone.pan);
    std::uint32_t phase = 0;
    for (int i = 0; i < length; ++i) {
        std::int64_t milliHertz =
            tone.fromMilliHertz + (tone.toMilliHertz - tone.fromMilliHertz) * i / length;
        std::int64_t level = std::int64_t(waveAt(tone.wave, phase)) * envelope(i, length) >> 15;
        level = level * tone.peak >> 15;
        std::size_t at = std::size_t(start + i) * soundChannels;
        out[at] = std::int16_t(
            std::clamp<std::int64_t>(out[at] + (level * gains.left >> 15), -32768, 32767));
        out[at + 1] = std::int16_t(
            std::clamp<std::int64_t>(out[at + 1] + (level * gains.right >> 15), -32768, 32767));
        phase += phaseStep(milliHertz);
    }
}

StereoSamples made(std::initializer_list<Tone> tones) {
    StereoSamples out;
    for (const Tone& tone : tones)
        addTone(out, tone);
    return out;
}

// 880 Hz moved `semitonesUp` semitones, in thousandths of a hertz.
std::int64_t pitchAbove880(int semitonesUp) {
    int octave = semitonesUp >= 0 ? semitonesUp / 12 : -((11 - semitonesUp) / 12);
    int step = semitonesUp - octave * 12;
    std::int64_t milliHertz = 880000 * semitones[step] >> 16;
    return octave >= 0 ? milliHertz << octave : milliHertz >> -octave;
}

} // namespace

std::int32_t sineQ15(std::uint32_t phase) {
    std::uint32_t quadrant = phase >> 30;
    std::int64_t t = phase & 0x3FFFFFFF; // Q30, within the quadrant
    if (quadrant & 1)
        t = (std::int64_t(1) << 30) - t;
    std::int64_t t2 = t * t >> 30;
    std::int64_t inner = sineB - (t2 * sineC >> 30);
    std::int64_t value = t * (sineA - (t2 * inner >> 30)) >> 30;
    std::int32_t q15 = std::int32_t(std::min<std::int64_t>(value >> 15, 32767));
    return quadrant & 2 ? -q15 : q15;
}

PanGains panGains(int pan) {
    pan = std::clamp(pan, -1000, 1000);
    // (pan + 1) / 8 of a turn is (pan + 1) * pi / 4.
    std::uint32_t angle =
        std::uint32_t((std::int64_t(pan) + 1000) * (std::int64_t(1) << 32) / 8000);
    return {sineQ15(angle + (std::uint32_t(1) << 30)), sineQ15(angle)};
}

int columnPan(int column) {
    return (std::clamp(column, 0, FIELD_WIDTH - 1) * 2 - (FIELD_WIDTH - 1)) * 800 /
           (FIELD_WIDTH - 1);
}

StereoSamples cueSamples(Cue cue, int column) {
    int at = columnPan(column);
    switch (cue) {
    case Cue::step:
        return made({{0, 45, 520000, 440000, 7000, at}});
    case Cue::blocked:
        return made({{0, 110, 130000, 100000, 12000, at, Wave::buzz}});
    case Cue::bump:
        return made({{0, 70, 660000, 660000, 9000, at}, {60, 90, 495000, 495000, 9000, at}});
    case Cue::kittenFound:
        return made({{0, 140, 523251, 523251, 8000, 0},
                     {100, 140, 659255, 659255, 8000, 0},
                     {200, 140, 783991, 783991, 8000, 0},
                     {300, 320, 1046502, 1046502, 9000, 0}});
    case Cue::newField:
        return made({{0, 260, 330000, 990000, 8000, -600}, {120, 260, 495000, 1320000, 6000, 600}});
    case Cue::sonar:
        return sonarSamples(0, 0);
    }
    return {};
}

StereoSamples sonarSamples(int dx, int dy) {
    int pan = std::clamp(dx, -(FIELD_WIDTH - 1), FIELD_WIDTH - 1) * 1000 / (FIELD_WIDTH - 1);
    int up = -std::clamp(dy, -(FIELD_HEIGHT - 1), FIELD_HEIGHT - 1);
    std::int64_t pitch = pitchAbove880(up);
    return made({{0, 80, pitch, pitch, 8000, pan}});
}

} // namespace frontend
