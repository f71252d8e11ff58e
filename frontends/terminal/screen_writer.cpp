/*
 * Turns a grid into the bytes that change the terminal from the last grid to this one. update
 * compares each cell with shown_, moves the cursor and sets colours only where needed, and then
 * keeps the new grid, so its bytes must be written in full and in order.
 */
#include "terminal/screen_writer.h"

namespace terminal {

// U+2580, for example, becomes the three bytes E2 96 80.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string ScreenWriter::update(const TermGrid& next) {
    std::string out;
    // With no earlier grid, or one of another size, there is nothing to compare cell by cell.
    bool everything = !shown_ || shown_->columns != next.columns || shown_->rows != next.rows;
    if (everything)
        out += "\x1b[0m" + clear_;
    // Colours of the text written last in these bytes; unknown at first.
    std::optional<TermCell> pen;
    for (int row = 0; row < next.rows; ++row) {
        int cursor = -1; // the column the cursor is at on this row, if known
        for (int column = 0; column < next.columns; ++column) {
            const TermCell& cell = next.at(column, row);
            // After a clear, default cells are already blank on the terminal and need no bytes.
            if (everything ? cell == TermCell{} : cell == shown_->at(column, row))
                continue;
            if (cursor != column)
                out += moveTo_(column, row);
            bool sameColours =
                pen && pen->coloured == cell.coloured &&
                (!cell.coloured || (pen->ink == cell.ink && pen->paper == cell.paper));
            if (!sameColours) {
                // The leading 0 drops the previous colours, so an uncoloured cell returns to the
                // terminal's own.
                out += "\x1b[0";
                if (cell.coloured) {
                    out += ';';
                    out += sgrColours(depth_, cell.ink, cell.paper);
                }
                out += 'm';
                pen = cell;
            }
            appendUtf8(out, cell.character);
            cursor = column + 1;
        }
    }
    // The next update starts with no known pen, so no colours are left switched on.
    if (pen && pen->coloured)
        out += "\x1b[0m";
    shown_ = next;
    return out;
}

} // namespace terminal
