// The game in words, for players who do not see the screens: each new text the game shows, once,
// as it appears, and the robot's surroundings when asked. Every frontend tells the same texts in
// the same order for the same keys; the game never knows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/where_settings.h"

namespace frontend {

// Said when the ending picture appears on the lower screen.
inline constexpr const char* endingPictureWords = "A picture of robot and kitten.";

// A thing on the field, as "where am I" lists it.
struct FieldThing {
    int x;
    int y;
    char glyph;
    bool touched = false; // bumped into in this field
};

// The field as a review reads it: where the robot is and each thing, with what was bumped into.
struct FieldView {
    bool shown = false; // the robot on a field, in play
    int robotX = 0;
    int robotY = 0;
    std::vector<FieldThing> things;
};

// Watches what the screens show, frame by frame: the lower screen's console (the title's
// instructions, a description each time an item is bumped, even the same one again) and, when
// kitten is found, the upper screen's words and the ending picture. The console is read at the
// console service and the upper screen drawn from the model's state on demand, so no frame needs
// to be scanned out for it. It also keeps which things of the field were bumped into.
class GameWords {
  public:
    // Call at every frame hook: the texts that appeared with this frame, oldest first. Drawing
    // takes the DS's time, so a text may be written while a frame is scanned out: one seen at
    // a hook is told at the next, the first frame sure to show it whole.
    std::vector<std::string> frameDone();
    // The answer to "where am I" for the game as it stands (see describeSurroundings); outside
    // play it says what the screens show instead.
    std::string whereAmI(const WhereSettings& settings = {}) const;
    // The field as it stands; not shown at the title or once kitten is found.
    FieldView fieldView() const;

  private:
    std::vector<std::string> seenNow();
    void noteBump(const std::string& text);
    std::vector<FieldThing> field_;        // as last seen, with what was bumped into
    std::vector<std::string> seen_;        // at the last hook, told at this one
    std::optional<unsigned long> clears_;  // the console's clears when last seen
    std::optional<unsigned long> changes_; // and its changes
    bool cleared_ = true;                  // a clear came since the last text was told
    std::string consoleText_;
    bool endingShown_ = false;
};

// A mark's name ("dot" for '.'), since speech leaves most marks out; null for letters and digits.
const char* markName(char glyph);

// Screen rows (as the text view reads them) made into one line of words: a full row whose last
// cell is not blank runs on into the next, as the console wraps; other rows end a word; runs of
// blanks become one space.
std::string joinScreenRows(const std::vector<std::string>& rows);
// The rows of a screen's text that hold words (a run of two letters or more), joined: the
// figures drawn with punctuation and lone object glyphs are left out.
std::string wordsOfRows(const std::vector<std::string>& rows);

// The answer to "where am I": the robot's cell and at most `settings.count` things, those not
// yet bumped into first (or only, as set), each nearest first (a diagonal step counts one; ties
// by row, then column), each with its offset along each axis: "'M': 7 left, 8 up". A glyph is
// quoted, and a mark named the first time; a glyph several things share is numbered among them
// in reading order (all of them, listed or not).
std::string describeSurroundings(int robotX, int robotY, std::vector<FieldThing> things,
                                 const WhereSettings& settings = {});

} // namespace frontend
