// Key scripts: what a scripted run presses, frame by frame.
//   right        a tap: the keys down for 4 frames, then none for 4 frames
//   up+right     keys joined with + are down together
//   right*5      the tap five times
//   wait 30      no key for 30 frames
//   hold a+b 60  the keys down for 60 frames, then released
//   clock 12:34:56  the time of day the DS clock shows at power-on; at most once, and only
//                   before the first key or wait
// Tokens are separated by white space; '#' starts a comment that runs to the end of the line;
// a UTF-8 byte order mark may open the text. A recording is such a script: its clock, then
// the keys the game saw as holds and waits. A script has no length limit: it is read as it
// comes, and only a single count is bounded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_model.h"
#include "support/result.h"

namespace frontend {

// The largest count a script may give, in frames or repeats: about a day and a half at the DS's
// pace. A longer run is written as several counts.
inline constexpr std::uint64_t maxScriptCount = 8'000'000;
// The longest word taken: far beyond any sensible key combination, short enough that an
// endless stream of non-blanks is refused at once.
inline constexpr std::size_t maxScriptWordBytes = 256;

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
    // A span just like the last one lengthens it, so that a long script of the same few words
    // takes no more room than one.
    void append(const KeySpan& span);
    std::uint64_t frames() const { return total_; }
    // Keys down during a frame; none past the end of the script.
    std::uint16_t keysAt(std::uint64_t frame) const;
    // The spans as appended, those that lengthened others in them.
    std::vector<KeySpan> spans() const;

  private:
    // Sixteen bytes a span, as a script's are: taps of short cycles, or keys held throughout
    // (cycle 0). A 16 MiB recording holds some 1.6 million.
    struct Stored {
        std::uint64_t start;
        std::uint32_t frames;
        std::uint16_t keys;
        std::uint8_t downFrames;
        std::uint8_t cycle;
    };
    void store(std::uint64_t frames, std::uint16_t keys, std::uint8_t downFrames,
               std::uint8_t cycle);
    std::vector<Stored> stored_;
    std::uint64_t total_ = 0;
};

struct ParsedScript {
    std::optional<KeyScript> script;
    std::optional<host::ClockTime> clock; // from a clock line
    std::string error;                    // set when script is empty
    std::size_t errorLine = 0;            // where the refused token stands, from 1
};

// Reads a script piece by piece, as it arrives, holding nothing of the text but the word in
// progress.
class KeyScriptReader {
  public:
    // False once the script is refused; what follows is then ignored.
    bool read(std::string_view piece);
    // The script once the text has ended.
    ParsedScript finish();

  private:
    enum class Expecting { word, clockTime, waitCount, holdKeys, holdCount };
    bool scan(std::string_view text);
    bool takeWord();
    bool refuse(std::size_t line, std::string message);
    bool append(const KeySpan& span, std::size_t line);

    KeyScript script_;
    std::optional<host::ClockTime> clock_;
    bool keysSeen_ = false;
    std::string error_;
    std::size_t errorLine_ = 0;
    std::size_t line_ = 1;
    std::string head_; // the first bytes, held until they can be told from a byte order mark
    bool headTaken_ = false;
    bool inComment_ = false;
    std::string word_; // the word being read, cut at maxScriptWordBytes + 1
    std::size_t wordLine_ = 0;
    Expecting expecting_ = Expecting::word;
    std::size_t commandLine_ = 0; // where the word awaiting its operands stands
    std::string holdKeys_;        // named before the count, checked once the count is there
    std::size_t holdKeysLine_ = 0;
};

ParsedScript parseKeyScript(std::string_view text);

// Reads a key script or recording from a file, of any size, as it comes. `what` names it in
// messages ("key script", "recording").
struct LoadedScript {
    KeyScript script;
    std::optional<host::ClockTime> clock; // from a clock line
};
support::Result<LoadedScript> loadKeyScriptFile(const std::string& path, const std::string& what);
// "up+right": the names of the keys set, in a fixed order; "" for none.
std::string keyNames(std::uint16_t keys);
// A key combination such as "up+right"; nullopt if a name is unknown.
std::optional<std::uint16_t> parseKeys(std::string_view combination);
// A count of frames or repeats: digits only, at most maxScriptCount.
std::optional<std::uint64_t> parseCount(std::string_view text);

} // namespace frontend
