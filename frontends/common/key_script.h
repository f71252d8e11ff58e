// Key scripts: what a scripted run presses, frame by frame.
//   right        a tap: the keys down for 4 frames, then none for 4 frames
//   up+right     keys joined with + are down together
//   right*5      the tap five times
//   wait 30      no key for 30 frames
//   hold a+b 60  the keys down for 60 frames, then released
//   clock 12:34:56  the time of day the DS clock shows at power-on; at most once, and only
//                   before the first key or wait
// Tokens are separated by white space; '#' starts a comment that runs to the end of the line.
// A recording is such a script: its clock, then the keys the game saw as holds and waits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_model.h"

namespace frontend {

// Longest script, and largest count in one, in frames: about a day and a half at the DS's pace.
inline constexpr std::uint64_t maxScriptCount = 8'000'000;

// A stretch of frames in which the keys are down for the first downFrames of every cycle.
struct KeySpan {
    std::uint64_t frames;
    std::uint16_t keys; // key register bit order, set while down
    std::uint64_t downFrames;
    std::uint64_t cycle;
};

class KeyScript {
  public:
    void append(std::uint64_t frames, std::uint16_t keys) {
        append({frames, keys, frames, frames});
    }
    void append(const KeySpan& span);
    std::uint64_t frames() const { return total_; }
    // Keys down during a frame; none past the end of the script.
    std::uint16_t keysAt(std::uint64_t frame) const;
    const std::vector<KeySpan>& spans() const { return spans_; }

  private:
    std::vector<KeySpan> spans_;
    std::vector<std::uint64_t> starts_;
    std::uint64_t total_ = 0;
};

struct ParsedScript {
    std::optional<KeyScript> script;
    std::optional<host::ClockTime> clock; // from a clock line
    std::string error;                    // set when script is empty
    std::size_t errorLine = 0;            // where the refused token stands, from 1
};

ParsedScript parseKeyScript(std::string_view text);
// "up+right": the names of the keys set, in a fixed order; "" for none.
std::string keyNames(std::uint16_t keys);
// A key combination such as "up+right"; nullopt if a name is unknown.
std::optional<std::uint16_t> parseKeys(std::string_view combination);
// A count of frames or repeats: digits only, at most maxScriptCount.
std::optional<std::uint64_t> parseCount(std::string_view text);

} // namespace frontend
