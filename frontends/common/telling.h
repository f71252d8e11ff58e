// The one way every program tells the game in words (the window's speech, the terminal's lines
// for a screen reader, the page's live region): each frame, the game's new texts and those the
// frontend adds, and whether what is still being said is to be cut off first. The runner's
// --messages is a record, not speech, and reads GameWords itself.
//
// A frontend's part:
//   - each frame, shown or not, frameDone(): say what it gives, in order, dropping what is
//     still being said first where it says so;
//   - add(text): a text of its own told with the next frame's (a blocked step, a new field), in
//     the order added, after the game's;
//   - reply(text): an answer to a key of its own (W, the review cursor, F5), said at once.
// The session feeds it the keys the game reads (keysRead), so that no program can leave that
// out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/game_words.h"

namespace frontend {

// One thing to say; `cutsOff`: what is still being said is dropped first, as a screen reader
// drops it on a key.
struct Utterance {
    std::string text;
    bool cutsOff = false;
    bool operator==(const Utterance&) const = default;
};

// What a frame tells: `cutOff` drops what is still being said before `texts` (a key was
// pressed), even when there is nothing new to say.
struct ToldFrame {
    bool cutOff = false;
    std::vector<std::string> texts;
};

class Telling {
  public:
    // Call at every frame hook, as GameWords::frameDone.
    ToldFrame frameDone();
    // Told with the next frame's texts, after the game's.
    void add(std::string text);
    // Said at once, cutting off what is still being said.
    Utterance reply(std::string text);
    // The keys a read of the key register gives the game during `frame`; the session calls it.
    void keysRead(std::uint16_t keys, std::uint64_t frame);

    // The answer to "where am I", as GameWords gives it.
    std::string whereAmI(const WhereSettings& settings = {}) const {
        return words_.whereAmI(settings);
    }
    const GameWords& words() const { return words_; }

  private:
    GameWords words_;
    std::vector<std::string> added_;
};

} // namespace frontend
