#include "desktop/settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "desktop/options.h"
#include "support/message_text.h"
#include "support/output_file.h"
#include "support/user_file.h"

namespace desktop {

namespace {

// Both loadSettings and changeSetting pass this limit, 65536 bytes, so they agree on which files
// can be read.
constexpr std::size_t maxSettingsBytes = 64 * 1024;
// What a binding says for a DS key no keyboard key presses.
constexpr const char* noKeyName = "none";
// Matched before the first line is looked at: left in place, it would keep a "[keys]" on that line
// from being seen as a section.
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// The carriage return counts as blank, which is how files with "\r\n" line ends read the same as
// others. A line feed is not removed, so callers cut it off first.
std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The cast matters: tolower is undefined for a negative char, which a byte of UTF-8 text can be.
std::string lowered(std::string text) {
    for (char& c : text)
        c = char(std::tolower((unsigned char)c));
    return text;
}

std::optional<int> dsKeyIndex(const std::string& name) {
    for (std::size_t index = 0; index < frontend::dsKeys.size(); ++index)
        if (lowered(name) == lowered(std::string(frontend::dsKeys[index].title)))
            return int(index);
    return std::nullopt;
}

// The key names of a binding, split at its commas; a comma right after "Keypad" is part of
// the name ("Keypad ,").
std::vector<std::string> keyNames(const std::string& value) {
    // Starts with one empty name, so an empty value yields one empty name and not an empty list;
    // takeKeys then reports it as left out.
    std::vector<std::string> names{""};
    for (char c : value) {
        // "Return, Space" splits into "Return" and "Space". In "Keypad ,, A" the first comma joins
        // the name, which is then "Keypad ,", and so the second one splits.
        if (c == ',' && lowered(trimmed(names.back())) != "keypad")
            names.emplace_back();
        else
            names.back() += c;
    }
    for (std::string& name : names)
        name = trimmed(name);
    return names;
}

// "" when fine, else what is wrong with the line.
std::string takeKeys(const std::string& name, const std::string& value, const std::string& line,
                     Settings& settings) {
    std::optional<int> index = dsKeyIndex(name);
    if (!index)
        return "unknown DS key " + support::quotedArgument(name) +
               " (A B Select Start Right Left Up Down R L)";
    std::vector<SDL_Keycode> keys;
    if (lowered(value) == noKeyName) {
        settings.bindings.keys[std::size_t(*index)] = keys;
        return "";
    }
    for (const std::string& keyText : keyNames(value)) {
        if (keyText.empty())
            return support::quotedArgument(line) +
                   " leaves a key name out (names separated by commas, or none for no key)";
        // SDL reads a name only up to a NUL and decodes malformed UTF-8 leniently ("\xC0\xAC"
        // is ','), so a name must be clean text to mean the key it reads as.
        SDL_Keycode key = support::oneLine(keyText) == keyText ? SDL_GetKeyFromName(keyText.c_str())
                                                               : SDLK_UNKNOWN;
        // Only a key that its own name gives back, so that the file written reads the same.
        if (key == SDLK_UNKNOWN || SDL_GetKeyFromName(keyName(key).c_str()) != key)
            return "unknown keyboard key " + support::quotedArgument(keyText);
        if (isWindowKey(key))
            return support::quotedArgument(keyText) +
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
            return "repeat is on or off, not " + support::quotedArgument(value);
        settings.repeat = word == "on";
    } else if (setting == "hint") {
        if (word != "shown" && word != "hidden")
            return "hint is shown or hidden, not " + support::quotedArgument(value);
        settings.hint = word == "shown";
    } else if (setting == "speak") {
        if (word != "yes" && word != "no")
            return "speak is yes or no, not " + support::quotedArgument(value);
        settings.speak = word == "yes";
    } else if (setting == "sounds") {
        if (word != "on" && word != "off")
            return "sounds is on or off, not " + support::quotedArgument(value);
        settings.sounds = word == "on";
    } else if (setting == "scale") {
        if (word == "auto" || word == "fit") {
            settings.scale.reset();
            settings.fit = word == "fit";
            return "";
        }
        bool digits =
            !word.empty() && word.size() <= 2 &&
            std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
        int scale = digits ? std::stoi(word) : 0;
        if (!digits || scale < minScale || scale > maxScale || word[0] == '0')
            return "scale is auto, fit or a whole number from 1 to 16, not " +
                   support::quotedArgument(value);
        settings.scale = scale;
        settings.fit = false;
    } else if (setting == "layout") {
        const frontend::LayoutChoice choices[] = {frontend::LayoutChoice::automatic,
                                                  frontend::LayoutChoice::stacked,
                                                  frontend::LayoutChoice::sideBySide};
        const frontend::LayoutChoice* chosen =
            std::find_if(std::begin(choices), std::end(choices),
                         [&](frontend::LayoutChoice choice) { return word == layoutName(choice); });
        if (chosen == std::end(choices))
            return "layout is auto, stacked or side-by-side, not " + support::quotedArgument(value);
        settings.layout = *chosen;
    } else if (setting == "colours") {
        std::optional<frontend::ColourScheme> scheme = frontend::colourSchemeNamed(word);
        if (!scheme)
            return "colours is ds or high-contrast, not " + support::quotedArgument(value);
        settings.colours = *scheme;
    } else if (setting == "where-count") {
        std::optional<int> count = frontend::parseWhereCount(word);
        if (!count)
            return std::string("where-count is ") + frontend::whereCountExpected + ", not " +
                   support::quotedArgument(value);
        settings.where.count = *count;
    } else if (setting == "where-untouched") {
        std::optional<bool> only = frontend::parseWhereUntouched(word);
        if (!only)
            return std::string("where-untouched is ") + frontend::whereUntouchedExpected +
                   ", not " + support::quotedArgument(value);
        settings.where.untouchedOnly = *only;
    } else {
        return "unknown setting " + support::quotedArgument(name) +
               " (repeat, hint, scale, layout, speak, sounds, colours, where-count, "
               "where-untouched)";
    }
    return "";
}

} // namespace

std::string settingsPath(const Environment& environment) {
    return configFolder(environment) + "/zovrantequimbles/settings.ini";
}

namespace {

// The settings in the text, and each line that could not be used, with why.
std::vector<SkippedLine> readSettingsText(const std::string& text, Settings& settings) {
    settings = Settings{};
    std::vector<SkippedLine> skipped;
    enum class Section { none, keys, window, unknown } section = Section::none;
    std::string unknownSection;
    // An editor may put a byte order mark first.
    std::istringstream lines(text.starts_with(byteOrderMark) ? text.substr(byteOrderMark.size())
                                                             : text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        line = trimmed(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[') {
            std::string name = lowered(line);
            if (name == "[keys]") {
                section = Section::keys;
            } else if (name == "[window]") {
                section = Section::window;
            } else {
                section = Section::unknown;
                unknownSection = support::quotedArgument(line);
                skipped.push_back(
                    {number, "unknown section " + unknownSection + " ([keys], [window])"});
            }
            continue;
        }
        std::size_t equals = line.find('=');
        std::string problem;
        if (equals == std::string::npos) {
            problem = "expected NAME = VALUE, not " + support::quotedArgument(line);
        } else {
            std::string name = trimmed(line.substr(0, equals));
            std::string value = trimmed(line.substr(equals + 1));
            // A line that cannot be used leaves the setting as it was.
            Settings taken = settings;
            if (section == Section::keys)
                problem = takeKeys(name, value, line, taken);
            else if (section == Section::window)
                problem = takeWindowSetting(name, value, taken);
            else if (section == Section::unknown)
                problem = "in the unknown section " + unknownSection;
            else
                problem = "a setting before any [keys] or [window]";
            if (problem.empty())
                settings = taken;
        }
        if (!problem.empty())
            skipped.push_back({number, problem});
    }
    return skipped;
}

// The lines of a text, each with its line break ("\n", "\r\n", or none for the last).
std::vector<std::string> linesOf(std::string_view text) {
    // Joining the pieces gives the text back byte for byte, which withSetting relies on. "a\r\nb"
    // becomes "a\r\n" and "b"; an empty text gives no lines.
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // The missing line feed is tested before adding one: npos + 1 wraps to 0, which would
        // remove nothing and loop forever.
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

} // namespace

LoadedSettings parseSettings(const std::string& text, const std::string& path) {
    LoadedSettings loaded;
    loaded.found = true;
    loaded.path = path;
    loaded.skipped = readSettingsText(text, loaded.settings);
    return loaded;
}

std::vector<std::string> settingsProblems(const LoadedSettings& loaded) {
    if (!loaded.error.empty())
        return {loaded.error};
    std::vector<std::string> problems;
    for (const SkippedLine& line : loaded.skipped)
        problems.push_back("settings file " + support::quotedArgument(loaded.path) + " line " +
                           std::to_string(line.number) + ": " + line.reason + "; line skipped");
    return problems;
}

std::string withSetting(const std::string& text, const std::string& section,
                        const std::string& name, const std::string& value,
                        const std::vector<int>& kept) {
    std::string_view body = text;
    std::string out;
    if (body.starts_with(byteOrderMark)) {
        out = byteOrderMark;
        body.remove_prefix(byteOrderMark.size());
    }
    std::vector<std::string> lines = linesOf(body);
    const std::string header = "[" + lowered(section) + "]";
    bool inSection = false;
    bool changed = false;
    std::optional<std::size_t> sectionEnd; // after the section's last line that is not blank
    for (std::size_t index = 0; index < lines.size(); ++index) {
        std::string& line = lines[index];
        std::string content = trimmed(line.substr(0, line.find('\n')));
        if (content.empty() || content[0] == '#' || content[0] == ';')
            continue;
        if (content[0] == '[') {
            inSection = lowered(content) == header;
            if (inSection)
                sectionEnd = index + 1;
            continue;
        }
        if (!inSection)
            continue;
        sectionEnd = index + 1;
        std::size_t equals = line.find('=');
        if (std::find(kept.begin(), kept.end(), int(index) + 1) != kept.end() ||
            equals == std::string::npos ||
            lowered(trimmed(line.substr(0, equals))) != lowered(name))
            continue;
        // The name as written, with its indentation; the value and nothing else is new.
        std::string lineBreak = line.ends_with("\r\n") ? "\r\n" : line.ends_with('\n') ? "\n" : "";
        line = line.substr(0, equals + 1) + " " + value + lineBreak;
        changed = true;
    }
    if (!changed && sectionEnd) {
        std::string& last = lines[*sectionEnd - 1];
        std::string lineBreak = last.ends_with("\r\n") ? "\r\n" : "\n";
        if (!last.ends_with('\n'))
            last += lineBreak;
        lines.insert(lines.begin() + std::ptrdiff_t(*sectionEnd), name + " = " + value + lineBreak);
    } else if (!changed) {
        if (!lines.empty() && !lines.back().ends_with('\n'))
            lines.back() += "\n";
        lines.push_back((lines.empty() ? "" : "\n") + header + "\n" + name + " = " + value + "\n");
    }
    for (const std::string& line : lines)
        out += line;
    return out;
}

LoadedSettings loadSettings(const std::string& path) {
    support::UserFile file = support::readUserFile(path, maxSettingsBytes);
    if (file.outcome == support::UserFile::Outcome::missing)
        return {};
    if (file.outcome == support::UserFile::Outcome::refused) {
        LoadedSettings unreadable;
        unreadable.found = true;
        unreadable.error = "cannot read settings file " + support::quotedArgument(path) + ": " +
                           file.reason + "; using the defaults";
        return unreadable;
    }
    return parseSettings(file.text, path);
}

std::string settingsText(const Settings& settings) {
    std::string text =
        "# The zovrantequimbles window's settings. Key names as the window's key list "
        "(F1) shows them,\n# several keys separated by commas, or none.\n[keys]\n";
    for (std::size_t index = 0; index < frontend::dsKeys.size(); ++index) {
        std::string names;
        for (SDL_Keycode key : settings.bindings.keys[index])
            names += (names.empty() ? "" : ", ") + keyName(key);
        text += std::string(frontend::dsKeys[index].title) + " = " +
                (names.empty() ? noKeyName : names) + "\n";
    }
    text += "\n[window]\n";
    text += std::string("repeat = ") + (settings.repeat ? "on" : "off") + "\n";
    text += std::string("hint = ") + (settings.hint ? "shown" : "hidden") + "\n";
    text += "scale = " +
            (settings.scale ? std::to_string(*settings.scale)
             : settings.fit ? "fit"
                            : "auto") +
            "\n";
    text += std::string("layout = ") + layoutName(settings.layout) + "\n";
    text += std::string("speak = ") + (settings.speak ? "yes" : "no") + "\n";
    if (settings.sounds)
        text += std::string("sounds = ") + (*settings.sounds ? "on" : "off") + "\n";
    text += std::string("colours = ") + frontend::colourSchemeName(settings.colours) + "\n";
    text += "where-count = " + std::to_string(settings.where.count) + "\n";
    text += std::string("where-untouched = ") +
            frontend::whereUntouchedName(settings.where.untouchedOnly) + "\n";
    return text;
}

const char* layoutName(frontend::LayoutChoice layout) {
    switch (layout) {
    case frontend::LayoutChoice::stacked:
        return "stacked";
    case frontend::LayoutChoice::sideBySide:
        return "side-by-side";
    // Leaves the switch for the return below, which also covers a value outside the enumeration.
    case frontend::LayoutChoice::automatic:
        break;
    }
    return "auto";
}

namespace {

// How long a change waits for another program's change of the same file.
constexpr std::chrono::seconds settingsLockPatience{2};

// The settings folder locked while its file is read, changed and written, so that two
// programs changing it at once both keep their change. The folder, not the file: the file is
// replaced by each write.
class SettingsLock {
  public:
    explicit SettingsLock(const std::filesystem::path& folder)
        : descriptor_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    ~SettingsLock() {
        if (descriptor_ >= 0)
            ::close(descriptor_); // the lock with it
    }
    // 0 once locked, else the reason.
    int take() {
        if (descriptor_ < 0)
            return errno;
        auto giveUp = std::chrono::steady_clock::now() + settingsLockPatience;
        while (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return errno;
            if (std::chrono::steady_clock::now() >= giveUp)
                return EWOULDBLOCK;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }

  private:
    int descriptor_;
};

} // namespace

support::Result<void> changeSetting(const std::string& path, const std::string& section,
                                    const std::string& name, const std::string& value) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made)
        return support::failure("cannot make the settings folder " +
                                support::quotedArgument(folder.string()) + ": " + made.message());
    SettingsLock lock(folder.empty() ? "." : folder);
    if (int reason = lock.take())
        return support::failure(
            "cannot lock the settings folder " + support::quotedArgument(folder.string()) + ": " +
            (reason == EWOULDBLOCK ? "another program holds it" : std::strerror(reason)) +
            "; not changed");
    support::UserFile file = support::readUserFile(path, maxSettingsBytes);
    if (file.outcome == support::UserFile::Outcome::refused)
        return support::failure("cannot read settings file " + support::quotedArgument(path) +
                                ": " + file.reason + "; not changed");
    std::string text =
        file.outcome == support::UserFile::Outcome::missing ? settingsText(Settings{}) : file.text;
    Settings ignored;
    std::vector<int> skipped;
    for (const SkippedLine& line : readSettingsText(text, ignored))
        skipped.push_back(line.number);
    return support::writeOutputFile(path, withSetting(text, section, name, value, skipped),
                                    {.what = "settings"});
}

} // namespace desktop
