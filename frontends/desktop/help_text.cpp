#include "desktop/help_text.h"

#include <algorithm>
#include <sstream>

#include <cstring>

#include "common/colour_scheme.h"
#include "font/font.h"

namespace desktop {

namespace {

using frontend::keyA;
using frontend::keyB;
using frontend::keyDown;
using frontend::keyIndex;
using frontend::keyL;
using frontend::keyLeft;
using frontend::keyR;
using frontend::keyRight;
using frontend::keySelect;
using frontend::keyStart;
using frontend::keyUp;

// The keyboard keys bound to a DS key.
const std::vector<SDL_Keycode>& boundTo(const KeyBindings& bindings, std::uint16_t key) {
    return bindings.keys[keyIndex(key)];
}

bool isArrow(SDL_Keycode key) {
    return key == SDLK_UP || key == SDLK_DOWN || key == SDLK_LEFT || key == SDLK_RIGHT;
}

// Each arrow still moves its way, whatever other keys do too.
bool arrowsMove(const KeyBindings& bindings) {
    const KeyBindings defaults = KeyBindings::defaults();
    for (std::uint16_t direction : {keyRight, keyLeft, keyUp, keyDown}) {
        const std::vector<SDL_Keycode>& keys = boundTo(bindings, direction);
        SDL_Keycode arrow = boundTo(defaults, direction).front();
        if (std::find(keys.begin(), keys.end(), arrow) == keys.end())
            return false;
    }
    return true;
}

// Every key that moves the robot, as the settings file and the key list name them: "arrows"
// for the four while each moves its own way, then the others, each once.
std::string moveKeys(const KeyBindings& bindings) {
    bool arrows = arrowsMove(bindings);
    std::vector<std::string> names;
    if (arrows)
        names.push_back("arrows");
    for (std::uint16_t direction : {keyUp, keyLeft, keyDown, keyRight})
        for (SDL_Keycode key : boundTo(bindings, direction)) {
            std::string name = keyName(key);
            if (!(arrows && isArrow(key)) &&
                std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}

// "Start: Return, Space, Keypad Enter".
std::string boundLine(const KeyBindings& bindings, std::uint16_t key) {
    return std::string(frontend::dsKeys[keyIndex(key)].title) + ": " +
           bindings.namesFor(int(keyIndex(key)));
}

// "Name: text", wrapped at word boundaries, later lines indented.
void addWrapped(std::vector<std::string>& lines, const std::string& text) {
    for (std::string& line : wrapped(text, helpColumns, 3))
        lines.push_back(std::move(line));
}

} // namespace

std::vector<std::string> wrapped(const std::string& text, std::size_t columns, std::size_t indent) {
    std::vector<std::string> lines;
    std::string line;
    auto room = [&] { return std::max<std::size_t>(1, columns - (lines.empty() ? 0 : indent)); };
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() <= room()) {
            line += " " + word;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(std::string(lines.empty() ? 0 : indent, ' ') + line);
            line.clear();
        }
        // A word longer than a line (a path, say) goes on over as many as it needs.
        while (word.size() > room()) {
            std::size_t fits = room();
            lines.push_back(std::string(lines.empty() ? 0 : indent, ' ') + word.substr(0, fits));
            word.erase(0, fits);
        }
        line = word;
    }
    if (!line.empty())
        lines.push_back(std::string(lines.empty() ? 0 : indent, ' ') + line);
    return lines;
}

std::vector<std::string> helpLineRows(const KeyBindings& bindings) {
    const std::size_t columns = helpColumns;
    // As many keys for Start as the line has room for, two at most.
    const std::vector<SDL_Keycode>& start = boundTo(bindings, keyStart);
    std::string first = "Start: " + (start.empty() ? std::string("none") : keyName(start[0]));
    if (start.size() > 1 && first.size() + 4 + keyName(start[1]).size() <= columns)
        first += " or " + keyName(start[1]);
    // Every key that moves, or, where they do not fit, words that stay true and send to F1.
    std::string second = "Move: " + moveKeys(bindings);
    if (second.size() > columns)
        second = arrowsMove(bindings) ? "Move: arrows and more, see F1" : "Move: keys as F1 lists";
    // Whole words only: what does not fit moves up a line, or goes (the list has it all).
    for (const char* more : {"  F1: keys", "  H: hide"}) {
        if (second.size() + std::strlen(more) <= columns)
            second += more;
        else if (first.size() + std::strlen(more) <= columns)
            first += more;
    }
    return {first, second};
}

std::vector<std::string> keyListLines(const KeyBindings& bindings, bool repeat,
                                      const std::vector<std::string>& windowKeys,
                                      const std::vector<std::string>& settingsNotes,
                                      const frontend::WhereSettings& where) {
    std::vector<std::string> lines = {"Keys (Esc, F1 or a click closes)", ""};
    for (const std::string& note : settingsNotes)
        addWrapped(lines, note);
    if (!settingsNotes.empty())
        lines.push_back("");
    for (std::uint16_t key : {keyStart, keyUp, keyDown, keyLeft, keyRight})
        addWrapped(lines, boundLine(bindings, key));
    const struct {
        const char* title;
        std::uint16_t directions;
    } diagonals[] = {{"Up-left", keyUp | keyLeft},
                     {"Up-right", keyUp | keyRight},
                     {"Down-left", keyDown | keyLeft},
                     {"Down-right", keyDown | keyRight}};
    for (const auto& diagonal : diagonals)
        addWrapped(lines, std::string(diagonal.title) + ": " +
                              bindings.diagonalNames(diagonal.directions));
    addWrapped(lines, repeat ? "Hold a direction to walk." : "One step a press.");
    lines.push_back("");
    lines.push_back("Not used by the game:");
    for (std::uint16_t key : {keyA, keyB, keyL, keyR, keySelect})
        addWrapped(lines, boundLine(bindings, key));
    lines.push_back("");
    lines.push_back("The window:");
    for (const std::string& line : windowKeys)
        addWrapped(lines, line);
    addWrapped(lines, frontend::whereSettingsLine(where) +
                          " (where-count, where-untouched in settings.ini)");
    lines.push_back("");
    addWrapped(lines, "A gamepad: d-pad or left stick moves; Start, A, B, L, R; Back is Select.");
    lines.push_back("");
    addWrapped(lines, "colours = high-contrast in settings.ini shows:");
    for (const std::string& phrase : frontend::highContrastPhrases())
        addWrapped(lines, phrase);
    return lines;
}

std::string spokenLines(const std::vector<std::string>& lines) {
    std::string spoken;
    auto endEntry = [&spoken] {
        if (!spoken.empty() && std::strchr(".:;!?", spoken.back()) == nullptr)
            spoken += '.';
    };
    for (const std::string& line : lines) {
        std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        if (start == 0)
            endEntry(); // a line of its own starts an entry; an indented one goes on with it
        if (!spoken.empty())
            spoken += ' ';
        spoken += line.substr(start);
    }
    endEntry();
    return spoken;
}

void drawText(std::uint32_t* pixels, int pitch, int x, int y, int scale, const std::string& text,
              std::uint32_t colour, int columns, int advance) {
    for (std::size_t column = 0; column < text.size() && column < std::size_t(columns); ++column) {
        unsigned char code = static_cast<unsigned char>(text[column]);
        if (code <= ' ' || code >= 127)
            continue;
        const unsigned char* glyph = font + code * 8;
        for (int row = 0; row < 8; ++row)
            for (int bit = 0; bit < 8; ++bit) {
                if ((glyph[row] & (0x80 >> bit)) == 0)
                    continue;
                int left = x + (int(column) * advance + bit) * scale;
                int top = y + row * scale;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        pixels[std::size_t(top + dy) * std::size_t(pitch) +
                               std::size_t(left + dx)] = colour;
            }
    }
}

} // namespace desktop
