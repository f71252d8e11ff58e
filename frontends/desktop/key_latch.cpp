/*
 * Adds up new presses between frames, and carries shown keys over until read() has happened.
 */
#include "key_latch.h"

namespace desktop {

void KeyLatch::setHeld(std::uint16_t keys) {
    pressed_ |= keys & ~held_;
    held_ = keys;
}

void KeyLatch::startFrame() {
    std::uint16_t unread = read_ ? 0 : shown_;
    shown_ = held_ | pressed_ | unread;
    pressed_ = 0;
    read_ = false;
}

} // namespace desktop
