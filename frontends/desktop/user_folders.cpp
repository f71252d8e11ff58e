#include "desktop/user_folders.h"

#include <cstdlib>
#include <sstream>

#include "support/message_text.h"
#include "support/user_file.h"

namespace desktop {

namespace {

// Far more than xdg-user-dirs writes.
constexpr std::size_t maxDirsBytes = 64 * 1024;

std::string homeFolder(const Environment& environment) {
    const char* home = environment("HOME");
    return home != nullptr && home[0] == '/' ? home : "/";
}

// A value as user-dirs.dirs writes it: "$HOME/Pictures" or "/an/absolute/path".
std::optional<std::string> expandFolder(std::string value, const Environment& environment) {
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    // With HOME as "/home/user", "$HOME/Pictures" becomes "/home/user/Pictures". "$HOMEX/Pictures"
    // is left as it is, and then refused for not starting with a slash.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
        value = homeFolder(environment) + value.substr(5);
    if (value.empty() || value[0] != '/')
        return std::nullopt;
    return value;
}

} // namespace

const char* processEnvironment(const char* name) {
    return std::getenv(name);
}

std::string configFolder(const Environment& environment) {
    const char* config = environment("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return config;
    std::string home = homeFolder(environment);
    // A home of "/" is dropped here to give "/.config" and not "//.config".
    return (home == "/" ? "" : home) + "/.config";
}

support::Result<std::string> picturesFolder(const Environment& environment) {
    if (const char* set = environment("XDG_PICTURES_DIR"))
        if (auto folder = expandFolder(set, environment))
            return *folder;
    std::string dirsPath = configFolder(environment) + "/user-dirs.dirs";
    support::UserFile dirs = support::readUserFile(dirsPath, maxDirsBytes);
    if (dirs.outcome == support::UserFile::Outcome::refused)
        return support::failure("cannot read " + support::quotedArgument(dirsPath) + ": " +
                                dirs.reason);
    std::istringstream lines(dirs.text);
    std::string line;
    std::optional<std::string> found;
    while (std::getline(lines, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.rfind(key, 0) == 0)
            found = expandFolder(line.substr(key.size()), environment);
    }
    // A folder that is the home folder itself is what user-dirs writes for "no such folder".
    return found ? *found : homeFolder(environment);
}

} // namespace desktop
