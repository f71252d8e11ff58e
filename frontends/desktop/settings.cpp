#include "settings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "message_text.h"
#include "options.h"
#include "output_file.h"

namespace desktop {

namespace {

constexpr std::size_t maxSettingsBytes = 64 * 1024;

std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string lowered(std::string text) {
    for (char& c : text)
        c = char(std::tolower((unsigned char)c));
    return text;
}

std::optional<int> dsKeyIndex(const std::string& name) {
    for (std::size_t index = 0; index < dsKeyNames.size(); ++index)
        if (lowered(name) == lowered(dsKeyNames[index]))
            return int(index);
    return std::nullopt;
}

// "" when fine, else what is wrong with the line.
std::string takeKeys(const std::string& name, const std::string& value, Settings& settings) {
    std::optional<int> index = dsKeyIndex(name);
    if (!index)
        return "unknown DS key " + frontend::quotedArgument(name) +
               " (A B Select Start Right Left Up Down R L)";
    std::vector<SDL_Keycode> keys;
    std::istringstream list(value);
    std::string keyText;
    while (std::getline(list, keyText, ',')) {
        keyText = trimmed(keyText);
        if (keyText.empty())
            continue;
        SDL_Keycode key = SDL_GetKeyFromName(keyText.c_str());
        if (key == SDLK_UNKNOWN)
            return "unknown keyboard key " + frontend::quotedArgument(keyText);
        if (isWindowKey(key))
            return frontend::quotedArgument(keyText) +
                   " is the window's own key (F1, H, F11, F12, Esc)";
        keys.push_back(key);
    }
    settings.bindings.keys[std::size_t(*index)] = keys;
    return "";
}

std::string takeWindowSetting(const std::string& name, const std::string& value,
                              Settings& settings) {
    std::string setting = lowered(name);
    std::string word = lowered(value);
    if (setting == "repeat") {
        if (word != "on" && word != "off")
            return "repeat is on or off, not " + frontend::quotedArgument(value);
        settings.repeat = word == "on";
    } else if (setting == "hint") {
        if (word != "shown" && word != "hidden")
            return "hint is shown or hidden, not " + frontend::quotedArgument(value);
        settings.hint = word == "shown";
    } else if (setting == "scale") {
        if (word == "auto") {
            settings.scale.reset();
            return "";
        }
        bool digits =
            !word.empty() && word.size() <= 2 &&
            std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
        int scale = digits ? std::stoi(word) : 0;
        if (!digits || scale < minScale || scale > maxScale || word[0] == '0')
            return "scale is auto or a whole number from 1 to 16, not " +
                   frontend::quotedArgument(value);
        settings.scale = scale;
    } else {
        return "unknown setting " + frontend::quotedArgument(name) + " (repeat, hint, scale)";
    }
    return "";
}

} // namespace

std::string settingsPath(const Environment& environment) {
    return configFolder(environment) + "/zovrantequimbles/settings.ini";
}

LoadedSettings parseSettings(const std::string& text, const std::string& path) {
    LoadedSettings loaded;
    loaded.found = true;
    Settings settings;
    enum class Section { none, keys, window } section = Section::none;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto bad = [&](const std::string& what) {
        LoadedSettings refused;
        refused.found = true;
        refused.error = "settings file " + frontend::quotedArgument(path) + " line " +
                        std::to_string(number) + ": " + what + "; using the defaults";
        return refused;
    };
    while (std::getline(lines, line)) {
        ++number;
        line = trimmed(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[') {
            std::string name = lowered(line);
            if (name == "[keys]")
                section = Section::keys;
            else if (name == "[window]")
                section = Section::window;
            else
                return bad("unknown section " + frontend::quotedArgument(line) +
                           " ([keys], [window])");
            continue;
        }
        std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            return bad("expected NAME = VALUE, not " + frontend::quotedArgument(line));
        std::string name = trimmed(line.substr(0, equals));
        std::string value = trimmed(line.substr(equals + 1));
        std::string problem;
        if (section == Section::keys)
            problem = takeKeys(name, value, settings);
        else if (section == Section::window)
            problem = takeWindowSetting(name, value, settings);
        else
            problem = "a setting before any [keys] or [window]";
        if (!problem.empty())
            return bad(problem);
    }
    loaded.settings = settings;
    return loaded;
}

LoadedSettings loadSettings(const std::string& path) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        return {};
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file) {
        text.resize(maxSettingsBytes + 1);
        file.read(text.data(), std::streamsize(text.size()));
        text.resize(std::size_t(file.gcount()));
    }
    if (!file && !file.eof()) {
        LoadedSettings unreadable;
        unreadable.found = true;
        unreadable.error =
            "cannot read settings file " + frontend::quotedArgument(path) + "; using the defaults";
        return unreadable;
    }
    if (text.size() > maxSettingsBytes) {
        LoadedSettings large;
        large.found = true;
        large.error = "settings file " + frontend::quotedArgument(path) +
                      " is larger than 64 KiB; using the defaults";
        return large;
    }
    return parseSettings(text, path);
}

std::string settingsText(const Settings& settings) {
    std::string text =
        "# The zovrantequimbles window's settings. Key names as the window's key list "
        "(F1) shows them,\n# several keys separated by commas.\n[keys]\n";
    for (std::size_t index = 0; index < dsKeyNames.size(); ++index) {
        std::string names;
        for (SDL_Keycode key : settings.bindings.keys[index])
            names += (names.empty() ? "" : ", ") + keyName(key);
        text += std::string(dsKeyNames[index]) + " = " + names + "\n";
    }
    text += "\n[window]\n";
    text += std::string("repeat = ") + (settings.repeat ? "on" : "off") + "\n";
    text += std::string("hint = ") + (settings.hint ? "shown" : "hidden") + "\n";
    text += "scale = " + (settings.scale ? std::to_string(*settings.scale) : "auto") + "\n";
    return text;
}

bool saveSettings(const std::string& path, const Settings& settings, std::string& error) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        error = "cannot make the settings folder " + frontend::quotedArgument(folder.string()) +
                ": " + made.message();
        return false;
    }
    return frontend::writeOutputFile(path, settingsText(settings), error, {.what = "settings"});
}

} // namespace desktop
