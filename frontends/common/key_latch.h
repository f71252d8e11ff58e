// What the game sees of the keys. A keyboard can deliver a press and its release within one
// frame, which no DS button does, so a press made and let go between two of the game's looks
// at the keys still counts at the second look when the two are at most two frames apart (play
// looks once a pass of two frames, the waits every frame: every tap in play counts). Where the
// looks are further apart (the found-kitten animation runs 84 frames without one), such a
// press is lost, as on the DS, and the game reads only what is held. What the game reads
// during a frame is fixed at its first read in that frame.
#pragma once

#include <cstdint>

namespace frontend {

// The longest gap between two reads, in frames, across which a press already let go counts.
constexpr std::uint64_t tapKeepingFrames = 2;

// True if a press let go before the read in `frame` still counts there, the game having read
// last in `lastRead` (none yet: it counts).
constexpr bool tapCounts(bool readBefore, std::uint64_t lastRead, std::uint64_t frame) {
    return !readBefore || frame - lastRead <= tapKeepingFrames;
}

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
            shown_ = tapCounts(readOnce_, readFrame_, frame) ? held_ | pressed_ : held_;
            pressed_ = 0;
            readFrame_ = frame;
            readOnce_ = true;
        }
        return shown_;
    }

    // All it remembers, for a save state that must carry on exactly where it was taken.
    struct Snapshot {
        std::uint16_t held = 0;
        std::uint16_t pressed = 0;
        std::uint16_t shown = 0;
        std::uint64_t readFrame = 0;
        bool readOnce = false;
    };
    Snapshot snapshot() const { return {held_, pressed_, shown_, readFrame_, readOnce_}; }
    void restore(const Snapshot& saved) {
        held_ = saved.held;
        pressed_ = saved.pressed;
        shown_ = saved.shown;
        readFrame_ = saved.readFrame;
        readOnce_ = saved.readOnce;
    }

  private:
    std::uint16_t held_ = 0;
    std::uint16_t pressed_ = 0; // went down since the game's last read
    std::uint16_t shown_ = 0;
    std::uint64_t readFrame_ = 0;
    bool readOnce_ = false;
};

} // namespace frontend
