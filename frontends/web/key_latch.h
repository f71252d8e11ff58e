// The keys the game reads. The page runs several frames at once between its turns, so a key
// pressed and released between two of them would never be seen: a press stays down until the
// game has read the keys once.
#pragma once

#include <cstdint>

namespace web {

class KeyLatch {
  public:
    // Every key down now, from the keyboard and the touch controls together.
    void setHeld(std::uint16_t keys) {
        unread_ |= keys & ~held_;
        held_ = keys;
    }
    // What a read of the key register sees.
    std::uint16_t read() {
        std::uint16_t keys = held_ | unread_;
        unread_ = 0;
        return keys;
    }

  private:
    std::uint16_t held_ = 0;
    std::uint16_t unread_ = 0; // pressed since the last read
};

} // namespace web
