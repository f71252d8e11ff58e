// The DS keys from a terminal. Most terminals send a key's presses and auto-repeats but never
// its release: each one is a tap, which the game reads down once and then up once before the
// next tap of the same key shows, so that every tap is a fresh press and held keys walk at the
// terminal's repeat rate (at most one tap waits per key: the robot stops when the key does).
// Across a gap between reads too long for a tap to count (the shared key latch's rule), a tap
// is lost unless it came within that many frames of the read, as the key may still be down.
// Terminals that report releases (the kitty keyboard protocol) give real holds instead, once
// one has reported a release: a stray answer from a terminal that sends none must not turn a
// press into a hold that never ends.
// The holds go into the play session's one latch; the taps are read on top of it here, since
// only a terminal's keys come without releases, and the session asks for them through its
// `latchedKeys` before the hold to walk and the tape.
#pragma once

#include <array>
#include <cstdint>

#include "common/key_latch.h"
#include "terminal/key_reader.h"

namespace terminal {

class TerminalKeys {
  public:
    // Holds go into `latch`, the play session's.
    explicit TerminalKeys(frontend::KeyLatch& latch) : latch_(latch) {}
    // The terminal answered for the kitty keyboard protocol, which reports releases.
    void useKittyKeyboard() { kitty_ = true; }
    // A key event read before the frame `frame` is run.
    void take(const KeyEvent& event, std::uint64_t frame);
    // Taps arriving before the frame `frame` is run.
    void tap(std::uint16_t keys, std::uint64_t frame);
    void press(std::uint16_t keys) { latch_.setHeld(held_ |= keys); }
    void release(std::uint16_t keys) { latch_.setHeld(held_ &= std::uint16_t(~keys)); }
    // A read of the key register during the given frame.
    std::uint16_t read(std::uint64_t frame);
    // A key held, or a tap the game has yet to see.
    bool anyDown() const { return held_ != 0 || waiting_ != 0; }
    std::uint16_t downOrTapped() const { return std::uint16_t(held_ | waiting_); }

  private:
    frontend::KeyLatch& latch_;
    std::uint16_t held_ = 0;
    std::uint16_t waiting_ = 0;   // taps not shown yet
    std::uint16_t tapsShown_ = 0; // taps read down at the last read
    std::uint16_t shown_ = 0;
    std::array<std::uint64_t, 16> tappedIn_{}; // each key's latest tap's frame
    std::uint64_t readFrame_ = 0;
    bool readOnce_ = false;
    bool kitty_ = false;
    bool releasesSeen_ = false;
};

} // namespace terminal
