#include "common/game_words.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/text_view.h"
#include "ds_services.h"
#include "ds_services_state.h"
#include "messages/messages.h"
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

} // namespace

const char* markName(char glyph) {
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
        {'(', "left parenthesis"},
        {')', "right parenthesis"},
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
        {'{', "left brace"},
        {'}', "right brace"},
        {'|', "vertical bar"},
        {'~', "tilde"},
    };
    for (const auto& mark : marks)
        if (mark.glyph == glyph)
            return mark.name;
    return nullptr;
}

namespace {

// "7 left, 8 up": each axis that is off, across first.
std::string offsetWords(int dx, int dy) {
    std::string out;
    if (dx != 0)
        out += std::to_string(std::abs(dx)) + (dx < 0 ? " left" : " right");
    if (dy != 0)
        out +=
            (out.empty() ? "" : ", ") + std::to_string(std::abs(dy)) + (dy < 0 ? " up" : " down");
    return out.empty() ? "here" : out;
}

// A text without its blanks, so that the console's line breaks do not count.
std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n')
            out += c;
    return out;
}

std::vector<FieldThing> fieldNow() {
    std::vector<FieldThing> things;
    things.push_back({kitten.x, kitten.y, char(kitten.character)});
    for (int k = 0; k < NUM_BOGUS; ++k)
        things.push_back({bogus[k].x, bogus[k].y, char(bogus[k].character)});
    return things;
}

bool sameField(const std::vector<FieldThing>& a, const std::vector<FieldThing>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& p, auto& q) {
               return p.x == q.x && p.y == q.y && p.glyph == q.glyph;
           });
}

bool playing() {
    return robot.character == ROBOT_GLYPH && !kittenFound && !lowerScreenShowsPicture();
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
    if (clears != clears_)
        cleared_ = true;
    clears_ = clears;
    changes_ = changes;
    std::string text = joinScreenRows(consoleRows());
    if (!text.empty() && (cleared_ || text != consoleText_)) {
        told.push_back(text);
        cleared_ = false;
    }
    if (playing() && !text.empty() && text != consoleText_)
        noteBump(text);
    consoleText_ = text;
    return told;
}

// A description on the console during play is the bumped item's: one beside the robot whose
// description it is. A text still being written is a part of it and waits for the rest, unless
// it fills the panel, which cuts a long one short.
void GameWords::noteBump(const std::string& text) {
    std::vector<FieldThing> now = fieldNow();
    if (!sameField(now, field_))
        field_ = std::move(now);
    std::string shown = withoutBlanks(text);
    bool full = text.size() >= std::size_t(ds::consoleColumns * 3);
    for (int k = 0; k < NUM_BOGUS; ++k) {
        FieldThing& item = field_[k + 1];
        bool beside = std::max(std::abs(item.x - robot.x), std::abs(item.y - robot.y)) == 1;
        std::string description = withoutBlanks(messages[bogus_messages[k]]);
        if (beside && (description == shown || (full && description.starts_with(shown)))) {
            item.touched = true;
            return;
        }
    }
}

std::string describeSurroundings(int robotX, int robotY, std::vector<FieldThing> things,
                                 const WhereSettings& settings) {
    // Equal glyphs are numbered in reading order, which stays put while the robot moves.
    std::vector<FieldThing> reading = things;
    std::stable_sort(reading.begin(), reading.end(), [](const FieldThing& a, const FieldThing& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    auto numberOf = [&](const FieldThing& thing) {
        std::pair<int, int> place{0, 0}; // its number and how many share its glyph
        for (const FieldThing& other : reading)
            if (other.glyph == thing.glyph) {
                ++place.second;
                if (other.y < thing.y || (other.y == thing.y && other.x <= thing.x))
                    ++place.first;
            }
        return place;
    };
    auto distance = [&](const FieldThing& t) {
        return std::max(std::abs(t.x - robotX), std::abs(t.y - robotY));
    };
    std::stable_sort(things.begin(), things.end(), [&](const FieldThing& a, const FieldThing& b) {
        if (a.touched != b.touched)
            return b.touched;
        int da = distance(a), db = distance(b);
        if (da != db)
            return da < db;
        if (a.y != b.y)
            return a.y < b.y;
        return a.x < b.x;
    });
    std::string out = "Robot at column " + std::to_string(robotX + 1) + ", row " +
                      std::to_string(robotY + 1) + ".";
    std::string named; // the marks already named
    int listed = 0;
    for (const FieldThing& thing : things) {
        if (listed == settings.count || (settings.untouchedOnly && thing.touched))
            break;
        bool firstOfGroup = listed == 0 || thing.touched != things[listed - 1].touched;
        if (firstOfGroup)
            out += std::string(listed ? ". " : " ") + (thing.touched ? "Touched:" : "Untouched:");
        out += std::string(firstOfGroup ? " " : "; ") + "'" + thing.glyph + "'";
        std::string aside;
        if (const char* name = markName(thing.glyph);
            name != nullptr && named.find(thing.glyph) == std::string::npos) {
            aside = name;
            named += thing.glyph;
        }
        if (auto [number, of] = numberOf(thing); of > 1)
            aside +=
                (aside.empty() ? "" : ", ") + std::to_string(number) + " of " + std::to_string(of);
        if (!aside.empty())
            out += " (" + aside + ")";
        out += ": " + offsetWords(thing.x - robotX, thing.y - robotY);
        ++listed;
    }
    return out + (listed ? "." : "");
}

FieldView GameWords::fieldView() const {
    if (!playing() || kittenFound)
        return {};
    FieldView view{true, robot.x, robot.y, fieldNow()};
    if (sameField(view.things, field_))
        view.things = field_;
    return view;
}

std::string GameWords::whereAmI(const WhereSettings& settings) const {
    // The found-kitten animation reads no keys: a Start pressed before the picture is dropped.
    if (kittenFound && !lowerScreenShowsPicture())
        return "Robot at kitten. Start works once the picture shows.";
    if (lowerScreenShowsPicture() || kittenFound)
        return "Robot at kitten. Press Start for a new field.";
    if (robot.character != ROBOT_GLYPH)
        return "Robot at the title. Press Start to play.";
    std::vector<FieldThing> things = fieldNow();
    if (sameField(things, field_))
        things = field_;
    return describeSurroundings(robot.x, robot.y, std::move(things), settings);
}

} // namespace frontend
