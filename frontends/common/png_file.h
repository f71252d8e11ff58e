// Both screens as one PNG, written whole or not at all.
#pragma once

#include <optional>
#include <string>

#include "machine.h"

namespace frontend {

// 8-bit value of a 5-bit channel, as every picture we write stores it.
inline unsigned char expandChannel(unsigned c) {
    return (unsigned char)((c << 3) | (c >> 2));
}

// A PNG file being prepared: the temporary file next to the target is made at once, so that a
// path that cannot be written is found before any work is done.
class PendingPng {
  public:
    static std::optional<PendingPng> open(const std::string& path, std::string& error);
    PendingPng(PendingPng&& other) noexcept;
    PendingPng& operator=(PendingPng&&) = delete;
    ~PendingPng();

    // Upper screen above lower, 256 x 384 RGB. False with a message if it could not be written.
    bool commit(const host::Screens& screens, std::string& error);

  private:
    PendingPng(std::string path, std::string temporary, int descriptor);
    std::string path_;
    std::string temporary_;
    int descriptor_ = -1;
};

} // namespace frontend
