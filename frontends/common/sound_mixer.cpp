#include "common/sound_mixer.h"

#include <algorithm>

namespace frontend {

namespace {

// The DS's frame rate as host::framesPerSecond states it, 59.8261, as a fraction.
constexpr std::uint64_t frameRateTimes10000 = 598261;

// Cues that ended this long ago are let go: run-ahead puts the game back a few frames only, and
// a cue it went back into must still be there.
constexpr std::uint64_t keptAfterEnd = soundRate * 2;

} // namespace

std::uint64_t soundSamplesBefore(std::uint64_t frames) {
    if (frames == 0)
        return 0;
    // Overflows only after twenty years of play.
    return (frames - 1) * soundRate * 10000 / frameRateTimes10000;
}

std::size_t soundSamplesOfFrame(std::uint64_t frames) {
    return std::size_t(soundSamplesBefore(frames + 1) - soundSamplesBefore(frames));
}

void SoundMixer::start(CueVoice voice, StereoSamples samples, std::uint64_t frames, int delayMs) {
    std::uint64_t first = soundSamplesBefore(frames) + std::uint64_t(delayMs) * soundRate / 1000;
    voices_.push_back(
        {voice, frames, first, std::make_shared<const StereoSamples>(std::move(samples))});
}

std::uint64_t SoundMixer::endOf(std::size_t index) const {
    const Voice& voice = voices_[index];
    std::uint64_t end = voice.firstSample + voice.samples->size() / soundChannels;
    for (std::size_t later = index + 1; later < voices_.size(); ++later)
        if (voices_[later].kind == voice.kind)
            return std::min(end, std::max(voice.firstSample, voices_[later].firstSample));
    return end;
}

bool SoundMixer::sounding(std::uint64_t frames) const {
    std::uint64_t from = soundSamplesBefore(frames);
    std::uint64_t to = soundSamplesBefore(frames + 1);
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].startFrames <= frames && voices_[i].firstSample < to && endOf(i) > from)
            return true;
    return false;
}

std::span<const std::int16_t> SoundMixer::block(std::uint64_t frames) {
    std::uint64_t from = soundSamplesBefore(frames);
    forgetEnded(from);
    if (!sounding(frames))
        return {};
    std::uint64_t to = soundSamplesBefore(frames + 1);
    block_.assign(std::size_t(to - from) * soundChannels, 0);
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        const Voice& voice = voices_[i];
        if (voice.startFrames > frames)
            continue; // started by a frame after this one
        std::uint64_t begin = std::max(from, voice.firstSample);
        std::uint64_t end = std::min(to, endOf(i));
        for (std::uint64_t sample = begin; sample < end; ++sample)
            for (int channel = 0; channel < soundChannels; ++channel) {
                std::size_t out = std::size_t(sample - from) * soundChannels + channel;
                std::size_t in = std::size_t(sample - voice.firstSample) * soundChannels + channel;
                block_[out] =
                    std::int16_t(std::clamp(block_[out] + (*voice.samples)[in], -32768, 32767));
            }
    }
    return block_;
}

void SoundMixer::rewoundTo(std::uint64_t frames) {
    std::erase_if(voices_, [&](const Voice& voice) { return voice.startFrames > frames; });
}

void SoundMixer::forgetEnded(std::uint64_t beforeSample) {
    if (beforeSample < keptAfterEnd)
        return;
    std::vector<bool> ended(voices_.size());
    for (std::size_t i = 0; i < voices_.size(); ++i)
        ended[i] = endOf(i) + keptAfterEnd < beforeSample;
    std::size_t index = 0;
    std::erase_if(voices_, [&](const Voice&) { return ended[index++]; });
}

} // namespace frontend
