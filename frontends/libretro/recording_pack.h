// A recording packed for a save state: its clock, then the keys of every frame as runs (the
// frames a run lasts as a variable-length number, then its keys), three or four bytes a run
// where the text takes a dozen or more, so that a state's fixed room holds the longest games.
// The same keys frame for frame always pack to the same bytes, however the text was cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace libretro {

// Packs a recording's text as it grows, so that the settled lines are packed once however
// often a state is made; the text may also be cut back to an earlier length (a game taken
// back to an earlier moment of itself) and grow again from there.
class RecordingPacker {
  public:
    RecordingPacker() { reset(); }
    void reset();
    // `settled` is the recording's settled text: what was packed before, grown at its end.
    support::Result<void> update(std::string_view settled);
    // The settled text was cut back to `length` bytes, at the end of a line.
    void rewindTo(std::size_t length);
    // The packed recording of the settled text and `tail`, whole lines following it.
    support::Result<std::string> packed(std::string_view tail) const;

  private:
    struct Run {
        std::uint64_t frames = 0;
        std::uint16_t keys = 0;
    };
    // Where the packing stood after a length of text, to go back to.
    struct Mark {
        std::size_t textLength;
        std::size_t packedLength;
        Run open;
        bool clockSeen;
    };
    static support::Result<void> pack(std::string_view lines, std::string& out, Run& open,
                                      bool& clockSeen);

    std::string packed_; // the clock, then the runs before the open one
    Run open_;           // the last run, which the next lines may lengthen
    bool clockSeen_ = false;
    std::size_t textLength_ = 0;
    std::vector<Mark> marks_; // one every few kilobytes of text
};

// The packed recording of a whole text.
support::Result<std::string> packRecording(std::string_view text);
// The recording as a key script (its clock line, holds and waits), or why it cannot be read.
support::Result<std::string> unpackRecording(std::string_view packed);

} // namespace libretro
