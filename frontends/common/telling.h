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
//   - reply(text): an answer to a key of its own (W, the review cursor, F5), said at once;
//     hush() for such a key that answers nothing.
// The session feeds it the keys the game reads (keysRead), so that no program can leave that
// out.
//
// So that telling never floods: a key pressed cuts off what is still being said; a text the
// same as the one told last, with no other key pressed since (a held direction bumping the same
// item again and again, the same key pressed into it again and again), is told as "Again."
// once, then not at all: whole again once another text is told or another key pressed, and
// "Again." once more when the same key is pressed after a rest (key_runs.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/game_words.h"
#include "common/key_runs.h"

namespace frontend {

// A text told again within one run of keys.
inline constexpr const char* againWords = "Again.";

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
    // A key of the frontend's own that answers nothing (F1's list closed): what is still being
    // said stops.
    Utterance hush() { return {"", true}; }
    // A read of the key register during `frame`: `held`, the player's keys down (before the
    // repeat, and during a replay too), and `seen`, what the game is given. The session calls
    // it. A new press of the player's cuts off; the runs are the game's keys' (a replay's too).
    void keysRead(std::uint16_t held, std::uint16_t seen, std::uint64_t frame);

    // The answer to "where am I", as GameWords gives it.
    std::string whereAmI(const WhereSettings& settings = {}) const {
        return words_.whereAmI(settings);
    }
    const GameWords& words() const { return words_; }

  private:
    void tell(std::string text, std::vector<std::string>& told);

    GameWords words_;
    std::vector<std::string> added_;
    KeyRuns runs_;
    std::uint16_t held_ = 0;
    bool pressed_ = false; // by the player since the last frame
    std::uint64_t runsSeen_ = 0;
    std::optional<std::string> lastTold_;
    bool againTold_ = false; // since lastTold_ was told whole
};

} // namespace frontend
