// A review of the field for players who do not see it: a cursor that starts at the robot and
// moves cell by cell, telling what lies there, while the robot stays put; and the field as
// numbered rows of text. The programs only bind its keys and show or tell its words; the game
// never sees a key the review takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/game_words.h"

namespace frontend {

// What the review answers. Every text is a whole sentence or two, told as it is.
class FieldReview {
  public:
    bool active() const { return active_; }
    // The cursor's cell, from 0, as the field counts it (the upper screen's rows 1 to 23).
    int column() const { return column_; }
    int row() const { return row_; }

    // The review key: starts a review at the robot, or ends the one going on.
    std::string toggle(const FieldView& field);
    std::string start(const FieldView& field);
    std::string leave();
    // One cell in the direction of the DS direction keys given (both axes for a diagonal); at
    // the field's edge the cursor stays and says so. A field no longer shown ends the review.
    std::string move(std::uint16_t directions, const FieldView& field);
    // At every frame: a review whose field is gone (a replay found kitten) ends, and says so.
    std::optional<std::string> fieldChanged(const FieldView& field);
    // What is at the cursor, without moving it.
    std::string here(const FieldView& field) const;

  private:
    bool active_ = false;
    int column_ = 0;
    int row_ = 0;
};

// What lies at a cell, with the cell: "'M' (1 of 2), untouched, column 7, row 13.",
// "Robot, column 3, row 4.", "Empty, column 1, row 1." A glyph is named as where-am-I names it;
// nothing says which thing is kitten.
std::string cellWords(int column, int row, const FieldView& field);

// The upper screen's text rows beneath its top line, each numbered as the field counts rows and
// without the blanks at its end: "Row  1: T    ;", "Row  2:".
std::vector<std::string> numberedRows(const std::vector<std::string>& upperRows);
// The same for what the upper screen shows now, read from the model as it stands.
std::vector<std::string> numberedFieldRows();

} // namespace frontend
