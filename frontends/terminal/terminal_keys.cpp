#include "terminal/terminal_keys.h"

namespace terminal {

void TerminalKeys::tap(std::uint16_t keys, std::uint64_t frame) {
    waiting_ |= keys;
    for (std::size_t bit = 0; bit < tappedIn_.size(); ++bit)
        if (keys & (1u << bit))
            tappedIn_[bit] = frame;
}

void TerminalKeys::take(const KeyEvent& event, std::uint64_t frame) {
    using Kind = KeyEvent::Kind;
    if (kitty_ && event.kind == Kind::release)
        releasesSeen_ = true;
    if (!releasesSeen_) {
        if (event.kind != Kind::release)
            tap(event.keys, frame); // presses and auto-repeats alike
    } else if (event.kind == Kind::press) {
        press(event.keys);
    } else if (event.kind == Kind::release) {
        release(event.keys);
    } // a held key's repeats: the shared key repeat walks instead
}

std::uint16_t TerminalKeys::read(std::uint64_t frame) {
    std::uint16_t held = latch_.read(frame);
    if (readOnce_ && frame == readFrame_)
        return shown_ | held;
    if (!frontend::tapCounts(readOnce_, readFrame_, frame))
        for (std::size_t bit = 0; bit < tappedIn_.size(); ++bit)
            if (tappedIn_[bit] + frontend::tapKeepingFrames < frame)
                waiting_ &= std::uint16_t(~(1u << bit));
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
