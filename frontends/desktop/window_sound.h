// The window's sounds: the game's cues (common/play_sounds.h) played through SDL's audio, each
// frame's block queued as the frame is run, so that a cue sounds with the frame of its event
// and the gaps between cues keep their length. The device opens the first time sounds are on.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

#include "common/play_sounds.h"

namespace desktop {

class WindowSound {
  public:
    WindowSound() = default;
    ~WindowSound();
    WindowSound(const WindowSound&) = delete;
    WindowSound& operator=(const WindowSound&) = delete;

    void setOn(bool on);
    bool on() const { return on_; }
    // After each frame at its hook: its events' cues, queued while sounds are on and `heard`
    // (not a fast replay's hidden frame).
    void frameRan(std::uint64_t frames, bool heard);
    // Why nothing can be heard, once: no audio device could be opened.
    std::optional<std::string> takeProblem();

  private:
    bool open();

    frontend::PlaySounds sounds_;
    bool on_ = false;
    SDL_AudioDeviceID device_ = 0;
    bool failed_ = false;
    std::optional<std::string> problem_;
};

} // namespace desktop
