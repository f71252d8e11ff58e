#include "desktop/window_sound.h"

#include <vector>

#include "desktop/display_messages.h"

namespace desktop {

namespace {

// The device's own buffer: about 11 ms, so a cue starts within a frame of its event.
constexpr Uint16 deviceSamples = 512;
// Queued ahead of a cue that starts from silence, so that the device never runs dry in the
// middle of it while the next frame is being run.
constexpr std::uint64_t leadFrames = 2;
// More than this many frames waiting (the window was held up, then caught up) is dropped, so
// that sound never falls behind the picture.
constexpr std::size_t mostQueuedFrames = 12;

std::size_t bytesOf(std::size_t samplesPerChannel) {
    return samplesPerChannel * frontend::soundChannels * sizeof(std::int16_t);
}

} // namespace

WindowSound::~WindowSound() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void WindowSound::setOn(bool on) {
    on_ = on && (device_ != 0 || open());
    if (!on_ && device_ != 0)
        SDL_ClearQueuedAudio(device_);
}

bool WindowSound::open() {
    if (failed_)
        return false;
    // ALSA's library says on stderr what it does not find; the one line is ours.
    LibraryMessagesSilenced quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failed_ = true;
        problem_ = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = frontend::soundRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = frontend::soundChannels;
    wanted.samples = deviceSamples;
    // SDL converts to whatever the device takes: the samples queued stay the game's.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        failed_ = true;
        problem_ = std::string("no sound: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void WindowSound::frameRan(std::uint64_t frames, bool heard) {
    sounds_.frameDone(frames, 0);
    std::span<const std::int16_t> block = sounds_.block(frames);
    if (!on_ || !heard)
        return;
    std::size_t length = frontend::soundSamplesOfFrame(frames);
    Uint32 queued = SDL_GetQueuedAudioSize(device_);
    if (queued > bytesOf(length * mostQueuedFrames)) {
        SDL_ClearQueuedAudio(device_);
        queued = 0;
    }
    if (block.empty()) {
        if (queued == 0)
            return; // the device plays silence of its own
        // Silence between two cues keeps its length.
        std::vector<std::int16_t> silence(length * frontend::soundChannels, 0);
        SDL_QueueAudio(device_, silence.data(), Uint32(bytesOf(length)));
        return;
    }
    if (queued == 0) {
        std::vector<std::int16_t> lead(length * leadFrames * frontend::soundChannels, 0);
        SDL_QueueAudio(device_, lead.data(), Uint32(bytesOf(length * leadFrames)));
    }
    SDL_QueueAudio(device_, block.data(), Uint32(block.size() * sizeof(std::int16_t)));
}

std::optional<std::string> WindowSound::takeProblem() {
    return std::exchange(problem_, std::nullopt);
}

} // namespace desktop
