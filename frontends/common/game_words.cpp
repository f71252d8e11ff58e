/*
 * Turns what the game shows into text to be read out, and describes where the robot stands.
 * frameDone hands back what the call before it found and has seenNow look again. seenNow reads the
 * console's characters while the lower screen is in mode 0, and the drawn upper screen once the
 * ending picture is up; counters and the last text, kept in the object, tell it what is new.
 * whereAmI works apart from this, from the game's own variables.
 */
#include "common/game_words.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/text_view.h"
#include "ds_services.h"
#include "ds_services_state.h"
#include "robot/robot.h"

namespace frontend {

namespace {

// The console's rows, a blank for anything that is no printable character.
std::vector<std::string> consoleRows() {
    // Rows keep their full width, blanks included, so that joinScreenRows can tell a row filled to
    // its last column from one that ends earlier.
    std::vector<std::string> rows(ds::consoleRows);
    for (int row = 0; row < ds::consoleRows; ++row)
        for (int column = 0; column < ds::consoleColumns; ++column) {
            char c = ds::consoleCharacter(row, column);
            rows[row] += (c >= 33 && c <= 126) ? c : ' ';
        }
    return rows;
}

// An empty line in the middle is kept, but a newline at the very end adds no further line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The sub engine shows the console in mode 0, the ending picture as a bitmap.
bool lowerScreenShowsPicture() {
    // The low three bits of the display control register hold the background mode.
    return (std::uint32_t(SUB_DISPLAY_CR) & 7) != 0;
}

// Two letters side by side make a word: "up" passes, while scattered glyphs such as "# k %" do
// not.
bool hasWord(const std::string& row) {
    int letters = 0;
    for (char c : row) {
        letters = std::isalpha(static_cast<unsigned char>(c)) ? letters + 1 : 0;
        if (letters >= 2)
            return true;
    }
    return false;
}

// Runs of blanks shrink to one, across calls too, since the test looks at what out already ends
// with. Blanks at the very start are dropped.
void appendWords(std::string& out, const std::string& text) {
    for (char c : text) {
        if (c == ' ') {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    }
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// A thing's glyph as a screen reader should hear it: letters and digits as they are, a mark
// with its name too, since speech leaves most marks out.
std::string glyphWords(char glyph) {
    static const struct {
        char glyph;
        const char* name;
    } marks[] = {
        {'!', "exclamation mark"},
        {'"', "quotation mark"},
        {'$', "dollar"},
        {'%', "percent"},
        {'&', "ampersand"},
        {'\'', "apostrophe"},
        {'(', "left bracket"},
        {')', "right bracket"},
        {'*', "star"},
        {'+', "plus"},
        {',', "comma"},
        {'-', "dash"},
        {'.', "dot"},
        {'/', "slash"},
        {':', "colon"},
        {';', "semicolon"},
        {'<', "less than"},
        {'=', "equals"},
        {'>', "greater than"},
        {'?', "question mark"},
        {'@', "at"},
        {'[', "left square bracket"},
        {'\\', "backslash"},
        {']', "right square bracket"},
        {'^', "caret"},
        {'_', "underscore"},
        {'`', "backtick"},
        {'#', "number sign"},
    };
    for (const auto& mark : marks)
        if (mark.glyph == glyph)
            return std::string(1, glyph) + " (" + mark.name + ")";
    return std::string(1, glyph);
}

const char* directionName(int dx, int dy) {
    static const char* const names[3][3] = {
        {"up-left", "up", "up-right"},
        {"left", "here", "right"},
        {"down-left", "down", "down-right"},
    };
    // Each sign becomes an index: negative 0, zero 1, positive 2, with y growing downwards. dx =
    // 5, dy = -2 picks names[0][2], "up-right".
    return names[(dy > 0) - (dy < 0) + 1][(dx > 0) - (dx < 0) + 1];
}

} // namespace

std::string joinScreenRows(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows) {
        appendWords(out, row);
        // A row filled to its last column may break off inside a word, so it joins the next
        // without a blank: a row ending in "kit" and one starting with "ten" give "kitten".
        bool runsOn =
            !row.empty() && row.back() != ' ' && row.size() >= std::size_t(ds::consoleColumns);
        if (!runsOn && !out.empty() && out.back() != ' ')
            out += ' ';
    }
    return trimmed(out);
}

std::string wordsOfRows(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows)
        if (hasWord(row)) {
            appendWords(out, row);
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        }
    return trimmed(out);
}

std::vector<std::string> GameWords::frameDone() {
    // Text found at this call is told at the next one, so the caller hears it one frame late.
    std::vector<std::string> told = std::move(seen_);
    seen_ = seenNow();
    return told;
}

std::vector<std::string> GameWords::seenNow() {
    std::vector<std::string> told;
    if (lowerScreenShowsPicture()) {
        // The picture stays up over many frames; the flag has it told once, until the console's
        // return resets it.
        if (!endingShown_) {
            endingShown_ = true;
            host::Screens now = host::screensNow();
            std::string upper = wordsOfRows(linesOf(readText(now.upper, screenFonts().upper)));
            if (!upper.empty())
                told.push_back(upper);
            told.push_back(endingPictureWords);
        }
        return told;
    }
    endingShown_ = false;
    // The game writes its panel again at every pass; most frames change nothing.
    unsigned long clears = ds::consoleClears();
    unsigned long changes = ds::consoleChanges();
    if (clears == clears_ && changes == changes_)
        return told;
    // The clear is remembered, not told at once, because the console may still be blank. The flag
    // waits for the next text, so that the same words written again after a clear are told again.
    if (clears != clears_)
        cleared_ = true;
    clears_ = clears;
    changes_ = changes;
    std::string text = joinScreenRows(consoleRows());
    if (!text.empty() && (cleared_ || text != consoleText_)) {
        told.push_back(text);
        cleared_ = false;
    }
    // Stored even when empty, so that a text which vanishes and comes back counts as new.
    consoleText_ = text;
    return told;
}

std::string describeSurroundings(int robotX, int robotY, std::vector<FieldThing> things,
                                 int count) {
    auto distance = [&](const FieldThing& t) {
        // The larger of the two offsets: a thing 3 columns and 2 rows away is 3 steps off.
        return std::max(std::abs(t.x - robotX), std::abs(t.y - robotY));
    };
    // Equal distances are ordered by row, then by column, so the list does not depend on the order
    // in which the things were passed in.
    std::stable_sort(things.begin(), things.end(), [&](const FieldThing& a, const FieldThing& b) {
        int da = distance(a), db = distance(b);
        if (da != db)
            return da < db;
        if (a.y != b.y)
            return a.y < b.y;
        return a.x < b.x;
    });
    // Positions count from 0 in the game and from 1 in the text.
    std::string out = "Robot at column " + std::to_string(robotX + 1) + ", row " +
                      std::to_string(robotY + 1) + ".";
    if (things.empty())
        return out;
    out += " Nearest:";
    int listed = 0;
    for (const FieldThing& thing : things) {
        if (listed == count)
            break;
        int steps = distance(thing);
        out += std::string(listed ? "; " : " ") + glyphWords(thing.glyph) + " " +
               std::to_string(steps) + (steps == 1 ? " step " : " steps ") +
               directionName(thing.x - robotX, thing.y - robotY);
        ++listed;
    }
    return out + ".";
}

std::string whereAmI() {
    if (lowerScreenShowsPicture() || kittenFound)
        return "Robot at kitten. Press Start for a new field.";
    // Until the robot carries its glyph, its position is not reported.
    if (robot.character != ROBOT_GLYPH)
        return "Robot at the title. Press Start to play.";
    std::vector<FieldThing> things;
    // The kitten joins the list with nothing but its place and glyph, so the description does not
    // tell which thing it is.
    things.push_back({kitten.x, kitten.y, char(kitten.character)});
    for (int k = 0; k < NUM_BOGUS; ++k)
        things.push_back({bogus[k].x, bogus[k].y, char(bogus[k].character)});
    return describeSurroundings(robot.x, robot.y, std::move(things));
}

} // namespace frontend
