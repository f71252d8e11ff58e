#include "common/field_review.h"

#include <algorithm>

#include "common/ds_keys.h"
#include "common/text_view.h"
#include "host_model.h"
#include "robot/world_facts.h"

namespace frontend {

namespace {

constexpr const char* nothingToReview = "Nothing to review until a field is shown.";

std::string cellName(int column, int row) {
    return "column " + std::to_string(column + 1) + ", row " + std::to_string(row + 1);
}

// "'M' (1 of 2)", "'.' (dot)": as where-am-I names a thing, equal glyphs numbered in reading
// order among the field's things.
std::string thingName(const FieldThing& thing, const std::vector<FieldThing>& things) {
    int number = 0, sharing = 0;
    for (const FieldThing& other : things)
        if (other.glyph == thing.glyph) {
            ++sharing;
            if (other.y < thing.y || (other.y == thing.y && other.x <= thing.x))
                ++number;
        }
    std::string aside;
    if (const char* name = markName(thing.glyph))
        aside = name;
    if (sharing > 1)
        aside +=
            (aside.empty() ? "" : ", ") + std::to_string(number) + " of " + std::to_string(sharing);
    std::string name = std::string("'") + thing.glyph + "'";
    return aside.empty() ? name : name + " (" + aside + ")";
}

} // namespace

std::string cellWords(int column, int row, const FieldView& field) {
    std::string where = cellName(column, row) + ".";
    if (column == field.robotX && row == field.robotY)
        return "Robot, " + where;
    for (const FieldThing& thing : field.things)
        if (thing.x == column && thing.y == row)
            return thingName(thing, field.things) +
                   (thing.touched ? ", touched, " : ", untouched, ") + where;
    return "Empty, " + where;
}

std::string FieldReview::toggle(const FieldView& field) {
    return active_ ? leave() : start(field);
}

std::string FieldReview::start(const FieldView& field) {
    if (!field.shown)
        return nothingToReview;
    active_ = true;
    column_ = field.robotX;
    row_ = field.robotY;
    return "Review: the arrows move over the field, R or Escape ends. " +
           cellWords(column_, row_, field);
}

std::string FieldReview::leave() {
    active_ = false;
    return "Review ended.";
}

std::string FieldReview::move(std::uint16_t directions, const FieldView& field) {
    if (!field.shown) {
        active_ = false;
        return std::string(nothingToReview) + " Review ended.";
    }
    int dx = ((directions & keyRight) ? 1 : 0) - ((directions & keyLeft) ? 1 : 0);
    int dy = ((directions & keyDown) ? 1 : 0) - ((directions & keyUp) ? 1 : 0);
    int column = std::clamp(column_ + dx, 0, FIELD_WIDTH - 1);
    int row = std::clamp(row_ + dy, 0, FIELD_HEIGHT - 1);
    bool edge = column != column_ + dx || row != row_ + dy;
    column_ = column;
    row_ = row;
    return (edge ? "Edge. " : "") + cellWords(column_, row_, field);
}

std::optional<std::string> FieldReview::fieldChanged(const FieldView& field) {
    if (!active_ || field.shown)
        return std::nullopt;
    return move(0, field);
}

std::string FieldReview::here(const FieldView& field) const {
    return cellWords(column_, row_, field);
}

std::vector<std::string> numberedRows(const std::vector<std::string>& upperRows) {
    std::vector<std::string> rows;
    for (std::size_t index = 1; index < upperRows.size() && index <= FIELD_HEIGHT; ++index) {
        std::string text = upperRows[index];
        text.erase(text.find_last_not_of(' ') + 1);
        std::string number = std::to_string(index);
        rows.push_back("Row " + std::string(2 - number.size(), ' ') + number + ":" +
                       (text.empty() ? "" : " " + text));
    }
    return rows;
}

std::vector<std::string> numberedFieldRows() {
    std::string text = readText(host::screensNow().upper, screenFonts().upper);
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        rows.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return numberedRows(rows);
}

} // namespace frontend
