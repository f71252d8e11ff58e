// What the game sees of the keys, frame by frame. A key goes down and up between two of the
// game's looks at the keys more often than not on a quick tap (the game looks once a pass, two
// frames, while play goes on), so a press is kept down until the game has read it once.
#pragma once

#include <cstdint>

namespace desktop {

class KeyLatch {
  public:
    // The keys down right now, from every keyboard and gamepad together.
    void setHeld(std::uint16_t keys);
    // Called between frames: the keys shown during the next frame are those held now and
    // every press the game has not read yet, even if released since.
    void startFrame();
    // The game read the keys; what it saw counts as seen.
    std::uint16_t read() {
        read_ = true;
        return shown_;
    }
    std::uint16_t shown() const { return shown_; }

  private:
    std::uint16_t held_ = 0;
    std::uint16_t pressed_ = 0; // went down since the frame began
    std::uint16_t shown_ = 0;
    bool read_ = false;
};

} // namespace desktop
