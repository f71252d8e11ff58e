#include "common/key_repeat.h"

namespace frontend {

std::uint16_t KeyRepeat::filter(std::uint16_t keys, std::uint64_t frame) {
    if (!enabled_)
        return keys;
    std::uint16_t directions = keys & directionKeys;
    std::uint16_t joined = directions & ~held_;
    held_ = directions;
    if (directions == 0 || joined != 0) {
        // A fresh press, or a key joining held ones (a diagonal), is a step of its own: the
        // game sees it at once and the wait for the first repeat starts again.
        letGo_ = false;
        nextRepeat_ = frame + repeatDelayFrames;
        return keys;
    }
    std::uint16_t letGoKeys = keys & ~directionKeys;
    if (letGo_) {
        if (frame == letGoFrame_)
            return letGoKeys;
        letGo_ = false;
        nextRepeat_ += repeatPeriodFrames;
        // After a time without reads (the ending plays) the rate starts afresh rather than
        // catching up.
        if (nextRepeat_ <= frame)
            nextRepeat_ = letGoFrame_ + repeatPeriodFrames;
        return keys;
    }
    if (frame >= nextRepeat_) {
        letGo_ = true;
        letGoFrame_ = frame;
        return letGoKeys;
    }
    return keys;
}

} // namespace frontend
