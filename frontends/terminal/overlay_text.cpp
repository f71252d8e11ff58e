#include "terminal/overlay_text.h"

#include <algorithm>

namespace terminal {

namespace {

constexpr std::uint16_t white = 0x7FFF, red = 0x0014, slate = 0x2884; // BGR555
// A margin narrower than this holds too little of a notice to be read.
constexpr int narrowestMargin = 6;

char printable(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 32 && byte < 127 ? c : '?';
}

// The lines in `area`, each padded with a blank either side where the area is wide enough,
// every cell of it in `ink` on `paper`.
void fill(TermGrid& grid, const Area& area, const std::vector<std::string>& lines, int pad,
          std::uint16_t paper) {
    int shown = std::min(int(lines.size()), area.rows);
    for (int row = 0; row < shown; ++row)
        for (int column = 0; column < area.columns; ++column) {
            int at = column - pad;
            const std::string& line = lines[std::size_t(row)];
            char c = at >= 0 && at < int(line.size()) ? line[std::size_t(at)] : ' ';
            grid.at(area.column + column, area.row + row) = {char32_t(c), true, white, paper};
        }
}

} // namespace

std::vector<std::string> wrapWords(const std::string& text, int width) {
    std::vector<std::string> lines;
    if (width <= 0)
        return lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == '\n') {
            if (text[at] == '\n') {
                lines.push_back(line);
                line.clear();
            }
            ++at;
            continue;
        }
        std::size_t end = text.find_first_of(" \n", at);
        std::string word = text.substr(at, end == std::string::npos ? end : end - at);
        at += word.size();
        std::transform(word.begin(), word.end(), word.begin(), printable);
        if (!line.empty() && int(line.size() + 1 + word.size()) <= width) {
            line += ' ' + word;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        line.clear();
        while (int(word.size()) > width) {
            lines.push_back(word.substr(0, std::size_t(width)));
            word.erase(0, std::size_t(width));
        }
        line = word;
    }
    if (!line.empty() || lines.empty())
        lines.push_back(line);
    return lines;
}

std::optional<Area> noticeArea(const Placement& placement, int columns, int rows) {
    if (!placement.arrangement || columns < 2)
        return std::nullopt;
    int width = screenColumns * placement.cellWidth;
    int left = placement.upperColumn;
    int right = placement.arrangement == Arrangement::sideBySide ? placement.lowerColumn + width
                                                                 : placement.upperColumn + width;
    int top = placement.upperRow;
    int bottom = placement.lowerRow + screenRows;
    if (bottom < rows)
        return Area{0, bottom, columns - 1, rows - bottom};
    if (top > 0)
        return Area{0, 0, columns - 1, top};
    int rightMargin = columns - 1 - right;
    if (std::max(left, rightMargin) < narrowestMargin)
        return std::nullopt;
    if (left >= rightMargin)
        return Area{0, top, left, bottom - top};
    return Area{right, top, rightMargin, bottom - top};
}

void showNotice(TermGrid& grid, const Placement& placement, const std::string& notice) {
    if (notice.empty())
        return;
    std::optional<Area> area = noticeArea(placement, grid.columns, grid.rows);
    if (!area)
        return;
    int pad = area->columns >= 3 * narrowestMargin ? 1 : 0;
    std::vector<std::string> lines = wrapWords(notice, area->columns - 2 * pad);
    if (int(lines.size()) > area->rows) {
        lines.resize(std::size_t(area->rows));
        std::string& last = lines.back();
        std::size_t keep = std::size_t(std::max(0, area->columns - 2 * pad - 3));
        last.erase(std::min(last.size(), keep));
        last.erase(last.find_last_not_of(' ') + 1);
        last += "...";
    }
    for (int row = 0; row < area->rows; ++row) // the key line gives way
        for (int column = 0; column < area->columns; ++column)
            grid.at(area->column + column, area->row + row) = TermCell{};
    // One line is a line of its own; several, a block as wide as the area.
    if (lines.size() == 1 && area->rows >= 1)
        area->columns = std::min(area->columns, int(lines[0].size()) + 2 * pad);
    fill(grid, *area, lines, pad, red);
}

void showAnswer(TermGrid& grid, const Placement& placement, const std::string& answer) {
    if (answer.empty() || grid.columns < 2 || grid.rows < 1)
        return;
    Area whole{0, 0, grid.columns - 1, grid.rows};
    Area box = whole;
    if (placement.arrangement) {
        box.column = placement.lowerColumn;
        box.row = placement.lowerRow;
        box.columns = std::min(screenColumns * placement.cellWidth, grid.columns - 1 - box.column);
        box.rows = grid.rows - box.row;
    }
    std::vector<std::string> lines = wrapWords(answer, box.columns - 2);
    if (int(lines.size()) > box.rows) {
        box = whole;
        lines = wrapWords(answer, box.columns - 2);
    }
    box.rows = std::min(box.rows, int(lines.size()));
    fill(grid, box, lines, 1, slate);
}

void showReviewCursor(TermGrid& grid, const Placement& placement, int column, int row) {
    if (!placement.arrangement)
        return;
    // The field starts on the upper screen's second row, under its title line.
    int top = placement.upperRow + row + 1;
    for (int part = 0; part < placement.cellWidth; ++part) {
        TermCell& cell = grid.at(placement.upperColumn + column * placement.cellWidth + part, top);
        cell = {cell.character, true, 0, white};
    }
}

} // namespace terminal
