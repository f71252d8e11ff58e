#include "terminal_keys.h"

namespace terminal {

std::uint16_t TerminalKeys::read(std::uint64_t frame) {
    std::uint16_t held = latch_.read(frame);
    if (readOnce_ && frame == readFrame_)
        return shown_ | held;
    // A tap read down last time reads up now; the next tap of that key shows after.
    std::uint16_t startNow = std::uint16_t(waiting_ & ~tapsShown_);
    waiting_ &= std::uint16_t(~startNow);
    tapsShown_ = startNow;
    shown_ = startNow;
    readFrame_ = frame;
    readOnce_ = true;
    return shown_ | held;
}

} // namespace terminal
