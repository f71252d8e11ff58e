// The cues and their mixing: the oscillator close to a sine, the pan of equal power, each cue
// as long as it is meant to be and never clipped, the sonar panned by the column offset and
// pitched by the row offset, and each cue in the block of the frame of its event, a step cutting
// the one before, run-ahead's rewinds keeping the cues of the past only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/sound_cues.h"
#include "common/sound_mixer.h"

namespace frontend {
namespace {

TEST(SoundCues, OscillatorIsASine) {
    for (std::uint64_t step = 0; step < (std::uint64_t(1) << 32); step += 9973 * 4093) {
        double turn = double(step) / 4294967296.0;
        double expected = std::sin(turn * 2 * std::numbers::pi) * 32767;
        EXPECT_NEAR(sineQ15(std::uint32_t(step)), expected, 4) << turn;
    }
    EXPECT_EQ(sineQ15(std::uint32_t(1) << 30), 32767);
    EXPECT_EQ(sineQ15(std::uint32_t(3) << 30), -32767);
}

TEST(SoundCues, PanKeepsThePowerEqual) {
    for (int pan = -1000; pan <= 1000; pan += 50) {
        PanGains gains = panGains(pan);
        double power = (double(gains.left) * gains.left + double(gains.right) * gains.right) /
                       (32767.0 * 32767.0);
        EXPECT_NEAR(power, 1.0, 0.001) << pan;
    }
    EXPECT_EQ(panGains(0).left, panGains(0).right);
    EXPECT_EQ(panGains(-1000).right, 0);
    EXPECT_EQ(panGains(1000).left, 0);
    EXPECT_GT(panGains(-400).left, panGains(-400).right);
}

double peakOf(const StereoSamples& samples, int channel) {
    double peak = 0;
    for (std::size_t i = std::size_t(channel); i < samples.size(); i += soundChannels)
        peak = std::max(peak, std::abs(double(samples[i])));
    return peak;
}

// The channel's crossings of zero upward, a second: its pitch.
double pitchOf(const StereoSamples& samples, int channel) {
    int crossings = 0;
    for (std::size_t i = std::size_t(channel) + soundChannels; i < samples.size();
         i += soundChannels)
        if (samples[i - soundChannels] < 0 && samples[i] >= 0)
            ++crossings;
    return crossings * double(soundRate) / double(samples.size() / soundChannels);
}

TEST(SoundCues, EachCueIsShortAndNeverClips) {
    struct Expected {
        Cue cue;
        int milliseconds;
    };
    for (Expected each :
         {Expected{Cue::step, 45}, Expected{Cue::blocked, 110}, Expected{Cue::bump, 150},
          Expected{Cue::kittenFound, 620}, Expected{Cue::newField, 380}, Expected{Cue::sonar, 80}})
        for (int column : {0, 15, 31}) {
            StereoSamples samples = cueSamples(each.cue, column);
            EXPECT_EQ(samples.size(), std::size_t(each.milliseconds * 48 * soundChannels));
            for (int channel = 0; channel < soundChannels; ++channel) {
                EXPECT_LT(peakOf(samples, channel), 16384) << int(each.cue);
                EXPECT_GT(peakOf(samples, channel), 1000) << int(each.cue);
            }
            // Starts and ends in silence: no click.
            EXPECT_EQ(samples.front(), 0);
            EXPECT_LT(std::abs(samples[samples.size() - 2]), 64);
        }
}

TEST(SoundCues, StepComesFromTheRobotsColumn) {
    StereoSamples left = cueSamples(Cue::step, 0);
    StereoSamples right = cueSamples(Cue::step, 31);
    EXPECT_GT(peakOf(left, 0), 2 * peakOf(left, 1));
    EXPECT_GT(peakOf(right, 1), 2 * peakOf(right, 0));
    EXPECT_EQ(peakOf(left, 0), peakOf(right, 1));
}

TEST(SoundCues, SonarIsPannedByColumnsAndPitchedByRows) {
    StereoSamples ahead = sonarSamples(0, 0);
    EXPECT_EQ(peakOf(ahead, 0), peakOf(ahead, 1));
    EXPECT_NEAR(pitchOf(ahead, 0), 880, 15);
    EXPECT_NEAR(pitchOf(sonarSamples(0, -12), 0), 1760, 25); // twelve rows up: an octave up
    EXPECT_NEAR(pitchOf(sonarSamples(0, 12), 0), 440, 15);
    EXPECT_NEAR(pitchOf(sonarSamples(0, -1), 0), 932, 15);
    StereoSamples farLeft = sonarSamples(-31, 0);
    EXPECT_EQ(peakOf(farLeft, 1), 0);
    StereoSamples nearRight = sonarSamples(4, 0);
    StereoSamples farRight = sonarSamples(20, 0);
    EXPECT_LT(peakOf(nearRight, 1) / peakOf(nearRight, 0),
              peakOf(farRight, 1) / peakOf(farRight, 0));
    // Beyond the field's size it is the edge's.
    EXPECT_EQ(sonarSamples(-99, 99), sonarSamples(-31, 22));
}

TEST(SoundMixer, BlocksTileTheSecondsExactly) {
    std::uint64_t total = 0;
    for (std::uint64_t frames = 1; frames <= 598261; ++frames) {
        std::size_t length = soundSamplesOfFrame(frames);
        ASSERT_TRUE(length == 802 || length == 803) << frames;
        total += length;
    }
    EXPECT_EQ(total, 48000u * 10000);
    EXPECT_EQ(soundSamplesBefore(1), 0u);
    EXPECT_EQ(soundSamplesBefore(598262), 48000u * 10000);
}

// The stream of blocks of frames [from, to), silence where the mixer gives none.
StereoSamples streamOf(SoundMixer& mixer, std::uint64_t from, std::uint64_t to) {
    StereoSamples out;
    for (std::uint64_t frames = from; frames < to; ++frames) {
        std::span<const std::int16_t> block = mixer.block(frames);
        if (block.empty())
            out.resize(out.size() + soundSamplesOfFrame(frames) * soundChannels, 0);
        else
            out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

TEST(SoundMixer, CueStartsInTheBlockOfItsFrame) {
    SoundMixer mixer;
    StereoSamples bump = cueSamples(Cue::bump, 3);
    mixer.start(CueVoice::event, bump, 10);
    EXPECT_TRUE(mixer.block(9).empty());
    StereoSamples heard = streamOf(mixer, 10, 30);
    ASSERT_GE(heard.size(), bump.size());
    EXPECT_TRUE(std::equal(bump.begin(), bump.end(), heard.begin()));
    EXPECT_TRUE(std::all_of(heard.begin() + std::ptrdiff_t(bump.size()), heard.end(),
                            [](std::int16_t sample) { return sample == 0; }));
    EXPECT_TRUE(mixer.block(30).empty());
}

TEST(SoundMixer, StepCutsTheStepBeforeAndSonarFollowsItsDelay) {
    SoundMixer mixer;
    StereoSamples first = cueSamples(Cue::step, 0);
    StereoSamples second = cueSamples(Cue::step, 31);
    StereoSamples ping = sonarSamples(5, 5);
    mixer.start(CueVoice::step, first, 1);
    mixer.start(CueVoice::step, second, 2);
    mixer.start(CueVoice::sonar, ping, 2, 60);
    StereoSamples heard = streamOf(mixer, 1, 20);
    std::size_t cut = soundSamplesOfFrame(1) * soundChannels;
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + std::ptrdiff_t(cut), heard.begin()));
    std::size_t pingAt = cut + 60 * 48 * soundChannels;
    for (std::size_t i = 0; i < second.size(); ++i) {
        int expected = second[i] + (i + cut >= pingAt ? ping[i + cut - pingAt] : 0);
        ASSERT_EQ(heard[cut + i], expected) << i;
    }
}

TEST(SoundMixer, RewindKeepsThePastsCuesAndDropsTheLater) {
    StereoSamples bump = cueSamples(Cue::bump, 8);
    StereoSamples found = cueSamples(Cue::kittenFound);
    SoundMixer straight;
    straight.start(CueVoice::event, bump, 5);
    StereoSamples expected = streamOf(straight, 5, 40);

    SoundMixer rewound;
    rewound.start(CueVoice::event, bump, 5);
    StereoSamples heard = streamOf(rewound, 5, 7);
    // Run-ahead runs frames 7 and 8 unheard, sees kitten found at 8, then goes back to 6.
    rewound.block(7);
    rewound.start(CueVoice::event, found, 8);
    rewound.block(8);
    rewound.rewoundTo(6);
    StereoSamples rest = streamOf(rewound, 7, 40);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_EQ(heard, expected);

    rewound.silence();
    EXPECT_TRUE(rewound.block(9).empty());
}

TEST(SoundMixer, OverlappingCuesSaturate) {
    SoundMixer mixer;
    StereoSamples loud(800 * soundChannels, 30000);
    mixer.start(CueVoice::event, loud, 1);
    mixer.start(CueVoice::sonar, loud, 1);
    std::span<const std::int16_t> block = mixer.block(1);
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(block[0], 32767);
}

} // namespace
} // namespace frontend
