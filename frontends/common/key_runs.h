// The runs that the keys the game reads make, for what is told of them: a key held down (which
// the repeat lets go and presses again as it walks), or pressed again and again with no rest
// between (a terminal's auto-repeat is that), is one run; a press of another key, or of the
// same after a rest, begins the next. A text the game repeats within one run is told again
// once, short (telling.h).
#pragma once

#include <cstdint>

namespace frontend {

// Up this long between two presses of the same keys, they are two runs. Longer than a
// terminal's delay before its auto-repeat begins (commonly 500 to 660 ms), which would
// otherwise make a held key two runs.
inline constexpr std::uint64_t runRestFrames = 45; // 0.75 s

class KeyRuns {
  public:
    // A read of the key register during `frame` gives the game `keys`; reads come in frame
    // order.
    void read(std::uint16_t keys, std::uint64_t frame) {
        std::uint16_t pressed = std::uint16_t(keys & ~last_);
        if (pressed != 0) {
            bool other = (pressed & ~runKeys_) != 0;
            bool rested = !downOnce_ || frame - lastDown_ >= runRestFrames;
            if (other || rested) {
                ++runs_;
                sameKeysAgain_ = !other;
                runKeys_ = keys;
            }
        }
        if (keys != 0) {
            lastDown_ = frame;
            downOnce_ = true;
        }
        last_ = keys;
    }
    // Counted from the first read.
    std::uint64_t runs() const { return runs_; }
    // The latest run presses the keys of the one before it again, after a rest.
    bool sameKeysAgain() const { return sameKeysAgain_; }

  private:
    std::uint16_t last_ = 0;    // down at the last read
    std::uint16_t runKeys_ = 0; // down as the latest run began
    std::uint64_t lastDown_ = 0;
    bool downOnce_ = false;
    std::uint64_t runs_ = 0;
    bool sameKeysAgain_ = false;
};

} // namespace frontend
