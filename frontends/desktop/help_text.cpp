#include "desktop/help_text.h"

#include <algorithm>
#include <sstream>

#include <cstring>

#include "common/colour_scheme.h"
#include "font/font.h"

namespace desktop {

namespace {

// Indexes into KeyBindings::keys, in the key register's bit order.
enum DsKeyIndex : int {
    indexA,
    indexB,
    indexSelect,
    indexStart,
    indexRight,
    indexLeft,
    indexUp,
    indexDown,
    indexR,
    indexL
};

bool isArrow(SDL_Keycode key) {
    return key == SDLK_UP || key == SDLK_DOWN || key == SDLK_LEFT || key == SDLK_RIGHT;
}

// Each arrow still moves its way, whatever other keys do too.
bool arrowsMove(const KeyBindings& bindings) {
    const KeyBindings defaults = KeyBindings::defaults();
    for (DsKeyIndex index : {indexRight, indexLeft, indexUp, indexDown}) {
        const std::vector<SDL_Keycode>& keys = bindings.keys[std::size_t(index)];
        SDL_Keycode arrow = defaults.keys[std::size_t(index)].front();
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
    for (DsKeyIndex index : {indexUp, indexLeft, indexDown, indexRight})
        for (SDL_Keycode key : bindings.keys[std::size_t(index)]) {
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

// "Name: text", wrapped at word boundaries, later lines indented.
void addWrapped(std::vector<std::string>& lines, const std::string& text) {
    std::istringstream words(text);
    std::string word;
    std::string line;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > std::size_t(helpColumns)) {
            lines.push_back(line);
            line = "   ";
        }
        line += (line.empty() || line == "   " ? "" : " ") + word;
    }
    if (!line.empty())
        lines.push_back(line.substr(0, std::size_t(helpColumns)));
}

} // namespace

std::vector<std::string> hintLines(const KeyBindings& bindings) {
    const std::size_t columns = helpColumns;
    // As many keys for Start as the line has room for, two at most.
    const std::vector<SDL_Keycode>& start = bindings.keys[indexStart];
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
                                      const std::string& settingsProblem) {
    std::vector<std::string> lines = {"Keys (Esc, F1 or a click closes)", ""};
    if (!settingsProblem.empty()) {
        addWrapped(lines, settingsProblem);
        lines.push_back("");
    }
    for (DsKeyIndex index : {indexStart, indexUp, indexDown, indexLeft, indexRight})
        addWrapped(lines,
                   std::string(dsKeyNames[std::size_t(index)]) + ": " + bindings.namesFor(index));
    addWrapped(lines, repeat ? "Hold a direction to walk." : "One step a press.");
    lines.push_back("");
    lines.push_back("Not used by the game:");
    for (DsKeyIndex index : {indexA, indexB, indexL, indexR, indexSelect})
        addWrapped(lines,
                   std::string(dsKeyNames[std::size_t(index)]) + ": " + bindings.namesFor(index));
    lines.push_back("");
    lines.push_back("The window:");
    for (const std::string& line : windowKeys)
        addWrapped(lines, line);
    lines.push_back("");
    addWrapped(lines, "A gamepad: d-pad or left stick moves; Start, A, B, L, R; Back is Select.");
    lines.push_back("");
    addWrapped(lines, "colours = high-contrast in settings.ini shows:");
    for (const std::string& phrase : frontend::highContrastPhrases())
        addWrapped(lines, phrase);
    return lines;
}

void drawText(std::uint32_t* pixels, int pitch, int x, int y, int scale, const std::string& text,
              std::uint32_t colour, int columns) {
    for (std::size_t column = 0; column < text.size() && column < std::size_t(columns); ++column) {
        unsigned char code = static_cast<unsigned char>(text[column]);
        if (code <= ' ' || code >= 127)
            continue;
        const unsigned char* glyph = font + code * 8;
        for (int row = 0; row < 8; ++row)
            for (int bit = 0; bit < 8; ++bit) {
                if ((glyph[row] & (0x80 >> bit)) == 0)
                    continue;
                int left = x + (int(column) * 8 + bit) * scale;
                int top = y + row * scale;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        pixels[std::size_t(top + dy) * std::size_t(pitch) +
                               std::size_t(left + dx)] = colour;
            }
    }
}

} // namespace desktop
