// The bytes that bring the terminal from what it shows to a new picture: only the cells that
// changed, with as few cursor moves and colour changes as the rows allow.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "terminal/colours.h"
#include "terminal/screen_picture.h"

namespace terminal {

class ScreenWriter {
  public:
    // moveTo gives the terminal's control string that puts the cursor at a column and row
    // (from 0).
    ScreenWriter(ColourDepth depth, std::function<std::string(int column, int row)> moveTo)
        : depth_(depth), moveTo_(std::move(moveTo)) {}

    // Forgets what the terminal shows: the next update draws every cell, after `clear`.
    void forget(std::string clear) {
        shown_.reset();
        clear_ = std::move(clear);
    }
    // Whether the next update draws every cell.
    bool forgotten() const { return !shown_; }
    // What to write to show `next`.
    std::string update(const TermGrid& next);

  private:
    ColourDepth depth_;
    std::function<std::string(int, int)> moveTo_;
    std::optional<TermGrid> shown_;
    std::string clear_;
};

// A character in UTF-8.
void appendUtf8(std::string& out, char32_t character);

} // namespace terminal
