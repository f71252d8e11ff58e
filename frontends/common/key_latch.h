// What the game sees of the keys. A quick tap often goes down and up between two of the game's
// looks at the keys (it looks once a pass, two frames; the page runs several frames between its
// turns), so a press stays down until the game has read it. What the game reads during a frame
// is fixed at its first read in that frame: the keys held then and every key pressed since its
// last read, even if released since.
#pragma once

#include <cstdint>

namespace frontend {

class KeyLatch {
  public:
    // Every key down now, from every keyboard, gamepad and touch control together.
    void setHeld(std::uint16_t keys) {
        pressed_ |= std::uint16_t(keys & ~held_);
        held_ = keys;
    }
    // A read of the key register during the given frame.
    std::uint16_t read(std::uint64_t frame) {
        if (!readOnce_ || frame != readFrame_) {
            shown_ = held_ | pressed_;
            pressed_ = 0;
            readFrame_ = frame;
            readOnce_ = true;
        }
        return shown_;
    }

  private:
    std::uint16_t held_ = 0;
    std::uint16_t pressed_ = 0; // went down since the game's last read
    std::uint16_t shown_ = 0;
    std::uint64_t readFrame_ = 0;
    bool readOnce_ = false;
};

} // namespace frontend
