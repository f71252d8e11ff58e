// Hold to walk. The game takes a step only for a new press of a direction, as on the DS; a
// frontend puts this stage between its keys and the game so that a direction held down is
// let go and pressed again at a steady rate, like a text cursor's repeat.
//
// It works on the game's reads of the key register: at each repeat the held directions read as
// up for the rest of that frame, and as down again from the next frame on. A pass of the game
// lasts two frames and reads the keys once, so each repeat is one pass up and the next down:
// one step.
#pragma once

#include <cstdint>

#include "common/ds_keys.h"

namespace frontend {

// Chosen by playing: a tap never repeats, and a held key crosses the 32-cell field in about
// three seconds while a step can still be stopped on a chosen cell.
inline constexpr int repeatDelayFrames = 15; // about 250 ms to the first repeat
inline constexpr int repeatPeriodFrames = 6; // then about 10 steps a second

class KeyRepeat {
  public:
    explicit KeyRepeat(bool enabled = true) : enabled_(enabled) {}

    // The keys a read of the key register sees during `frame`, given the keys down for it.
    // Reads come in frame order; disabled, the keys pass through unchanged.
    std::uint16_t filter(std::uint16_t keys, std::uint64_t frame);

    // All it remembers, for a save state that must carry on exactly where it was taken.
    struct Snapshot {
        bool enabled = true;
        std::uint16_t held = 0;
        std::uint64_t nextRepeat = 0;
        bool letGo = false;
        std::uint64_t letGoFrame = 0;
    };
    Snapshot snapshot() const { return {enabled_, held_, nextRepeat_, letGo_, letGoFrame_}; }
    static KeyRepeat restored(const Snapshot& saved) {
        KeyRepeat repeat(saved.enabled);
        repeat.held_ = saved.held;
        repeat.nextRepeat_ = saved.nextRepeat;
        repeat.letGo_ = saved.letGo;
        repeat.letGoFrame_ = saved.letGoFrame;
        return repeat;
    }

  private:
    bool enabled_;
    std::uint16_t held_ = 0; // directions down at the last read
    std::uint64_t nextRepeat_ = 0;
    bool letGo_ = false; // the held directions read as up during frame letGoFrame_
    std::uint64_t letGoFrame_ = 0;
};

} // namespace frontend
