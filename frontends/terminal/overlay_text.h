// Text the terminal shows besides the screens: the notices (a replay's progress, a recording
// that cannot be written), kept off the game, and the answer to w, over the lower screen until
// the next key. Both are wrapped at words.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminal/screen_picture.h"

namespace terminal {

// Lines of at most `width` characters, broken at blanks; a word longer than a line is broken
// across lines. Bytes outside printable ASCII become '?'.
std::vector<std::string> wrapWords(const std::string& text, int width);

struct Area {
    int column = 0, row = 0, columns = 0, rows = 0;
    bool operator==(const Area&) const = default;
};

// Cells that show no part of the game: the rows under the screens (the hint's among them),
// else those above them, else the wider of the margins beside them if it has room for a word;
// never the last column.
std::optional<Area> noticeArea(const Placement& placement, int columns, int rows);

// `notice`, if any, in white on red in the notice area, wrapped; its last line ends in "..."
// where the area cannot hold it whole, and it is not shown where there is no area.
void showNotice(TermGrid& grid, const Placement& placement, const std::string& notice);

// `answer` whole, wrapped, on a box over the lower screen and the rows under it; over the whole
// terminal where that cannot hold it.
void showAnswer(TermGrid& grid, const Placement& placement, const std::string& answer);

// The review's cursor on the field's cell (`column`, `row`, from 0): the cell's character in
// black on white, so that it stands out on every colour.
void showReviewCursor(TermGrid& grid, const Placement& placement, int column, int row);

} // namespace terminal
