// The settings file and the folders the window keeps the user's things in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include "settings.h"
#include "user_folders.h"

namespace {

using namespace desktop;

// The file's bytes, unchanged by any newline translation. A file that cannot be opened gives an
// empty string, so a comparison with some text also shows that the file is there.
std::string slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A fresh folder under the test's temporary folder.
std::string freshFolder(const std::string& name) {
    // The process number keeps runs of the test in other build trees out of the way.
    std::string folder =
        testing::TempDir() + "zq-settings-" + std::to_string(::getpid()) + "-" + name;
    // A process number can come round again, so a folder of the same name may be left from an
    // earlier run; its files would upset the tests that count entries or expect none.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// One text with all the freedom the format gives: a comment, names in any case, spaces around
// names and values, several keys for one DS key, and a value left empty.
TEST(Settings, AGoodFileSetsEveryPart) {
    LoadedSettings loaded = parseSettings("# mine\n"
                                          "[keys]\n"
                                          "start = p, Return\n"
                                          "UP = w\n"
                                          "  Left=a  \n"
                                          "L =\n"
                                          "[Window]\n"
                                          "repeat = off\n"
                                          "hint = hidden\n"
                                          "scale = 3\n",
                                          "s.ini");
    // A refused text gives the defaults, so without this stop the checks below would fail one by
    // one and hide the reason.
    ASSERT_EQ(loaded.error, "");
    const Settings& settings = loaded.settings;
    // The indexes are the bit numbers of the DS key register: 3 is Start, 4 Right, 5 Left, 6 Up
    // and 9 L.
    EXPECT_EQ(settings.bindings.keys[3], (std::vector<SDL_Keycode>{SDLK_p, SDLK_RETURN}));
    EXPECT_EQ(settings.bindings.keys[6], std::vector<SDL_Keycode>{SDLK_w});
    EXPECT_EQ(settings.bindings.keys[5], std::vector<SDL_Keycode>{SDLK_a});
    // An empty value takes the default keys away, while a DS key that is not named keeps them, as
    // Right does below.
    EXPECT_TRUE(settings.bindings.keys[9].empty()) << "L pressed by no key";
    EXPECT_EQ(settings.bindings.keys[4], KeyBindings::defaults().keys[4]) << "Right unchanged";
    EXPECT_FALSE(settings.repeat);
    EXPECT_FALSE(settings.hint);
    EXPECT_EQ(settings.scale, 3);
}

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
    Settings settings;
    // Two keys on one DS key, so that the written list has to be split again on reading.
    settings.bindings.keys[3] = {SDLK_KP_ENTER, SDLK_F5};
    settings.hint = false;
    settings.scale = 5;
    LoadedSettings loaded = parseSettings(settingsText(settings), "s.ini");
    ASSERT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.settings, settings);
    EXPECT_EQ(parseSettings(settingsText(Settings{}), "s.ini").settings, Settings{});
}

TEST(Settings, ABadLineIsNamedAndTheDefaultsPlay) {
    const struct {
        const char* text;
        const char* message;
    } table[] = {
        {"[keys]\nStart = Return\nJump = j\n", "line 3: unknown DS key 'Jump'"},
        {"[keys]\nStart = Retrun\n", "line 2: unknown keyboard key 'Retrun'"},
        {"[keys]\nA = F12\n", "line 2: 'F12' is the window's own key"},
        {"[keys]\nB = h\n", "line 2: 'h' is the window's own key"},
        {"\n\n[window]\nrepeat = yes\n", "line 4: repeat is on or off, not 'yes'"},
        {"[window]\nhint = gone\n", "line 2: hint is shown or hidden, not 'gone'"},
        {"[window]\nscale = 17\n", "line 2: scale is auto or a whole number from 1 to 16"},
        {"[window]\nscale = 02\n", "line 2: scale is auto"},
        {"[window]\nvolume = 3\n", "line 2: unknown setting 'volume'"},
        {"[sound]\n", "line 1: unknown section '[sound]'"},
        {"[keys]\nStart Return\n", "line 2: expected NAME = VALUE"},
        {"hint = shown\n", "line 1: a setting before any [keys] or [window]"},
    };
    for (const auto& row : table) {
        // The path only names the file in the message; the text parsed is the row's.
        LoadedSettings loaded = parseSettings(row.text, "/home/me/settings.ini");
        // One bad line gives up the whole file: the result equals the defaults, whatever the other
        // lines say.
        EXPECT_EQ(loaded.settings, Settings{}) << row.text;
        EXPECT_NE(loaded.error.find("settings file '/home/me/settings.ini' "), std::string::npos)
            << loaded.error;
        // Searched for rather than compared, since the path and the closing words stand around it
        // and some rows give only the start of the message.
        EXPECT_NE(loaded.error.find(row.message), std::string::npos) << loaded.error;
        EXPECT_NE(loaded.error.find("using the defaults"), std::string::npos) << loaded.error;
        EXPECT_EQ(loaded.error.find('\n'), std::string::npos);
    }
}

// The folder exists but the file does not. `found` is what tells this from a file that sets the
// defaults, as there is no error to go by.
TEST(Settings, AMissingFileIsTheDefaultsWithoutAWord) {
    LoadedSettings loaded = loadSettings(freshFolder("missing") + "/settings.ini");
    EXPECT_FALSE(loaded.found);
    EXPECT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.settings, Settings{});
}

TEST(Settings, SavingMakesTheFolderAndReplacesTheFileWhole) {
    // Neither config nor the folder in it exists yet, so saving has to make two levels.
    std::string path = freshFolder("save") + "/config/zovrantequimbles/settings.ini";
    Settings settings;
    settings.hint = false;
    std::string error;
    ASSERT_TRUE(saveSettings(path, settings, error)) << error;
    EXPECT_EQ(loadSettings(path).settings, settings);
    settings.hint = true;
    // The second save meets the file of the first and must replace it without being asked.
    ASSERT_TRUE(saveSettings(path, settings, error)) << error;
    // The comparison is of the whole text, so a tail left from the earlier save would show.
    EXPECT_EQ(slurp(path), settingsText(settings));
    auto entries = std::distance(
        std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
        std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1) << "no temporary left beside it";
}

TEST(Settings, AnUnwritableFolderIsOneLineAndNoFile) {
    // A file where the folder should be: refused even to root.
    std::string folder = freshFolder("unwritable");
    // The unnamed stream is closed at the end of this statement, so the text is on the disk before
    // saving is tried.
    std::ofstream(folder + "/config") << "not a folder";
    std::string path = folder + "/config/zovrantequimbles/settings.ini";
    std::string error;
    EXPECT_FALSE(saveSettings(path, Settings{}, error));
    EXPECT_NE(error.find("cannot make the settings folder"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // The file in the way must be neither replaced nor emptied by the failed save.
    EXPECT_EQ(slurp(folder + "/config"), "not a folder");
}

TEST(UserFolders, ConfigurationAndPicturesByTheXdgRules) {
    std::string folder = freshFolder("dirs");
    std::filesystem::create_directories(folder + "/cfg");
    std::ofstream(folder + "/cfg/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // For pictures, an absolute XDG_PICTURES_DIR wins, then the entry in user-dirs.dirs of the
    // configuration folder, then the home folder. Relative values are passed over: with "pics"
    // set, the file's $HOME/Bilder is used and becomes /home/me/Bilder. A relative XDG_CONFIG_HOME
    // likewise falls back to .config under the home folder, where no entry is found. The last row
    // has no HOME, and the root stands in for it.
    const struct {
        std::map<std::string, std::string> variables;
        std::string config;
        std::string pictures;
    } table[] = {
        {{{"HOME", "/home/me"}}, "/home/me/.config", "/home/me"},
        {{{"HOME", "/home/me"}, {"XDG_CONFIG_HOME", folder + "/cfg"}},
         folder + "/cfg",
         "/home/me/Bilder"},
        {{{"HOME", "/home/me"}, {"XDG_CONFIG_HOME", "relative/cfg"}},
         "/home/me/.config",
         "/home/me"},
        {{{"HOME", "/home/me"}, {"XDG_PICTURES_DIR", "/data/shots"}},
         "/home/me/.config",
         "/data/shots"},
        {{{"HOME", "/home/me"}, {"XDG_CONFIG_HOME", folder + "/cfg"}, {"XDG_PICTURES_DIR", "pics"}},
         folder + "/cfg",
         "/home/me/Bilder"},
        {{}, "/.config", "/"},
    };
    for (const auto& row : table) {
        Environment environment = [&](const char* name) -> const char* {
            // An unset variable is a null pointer, as with getenv. The text returned belongs to
            // the row's map, which outlives the calls below.
            auto found = row.variables.find(name);
            return found == row.variables.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(configFolder(environment), row.config);
        EXPECT_EQ(picturesFolder(environment), row.pictures) << row.config;
        EXPECT_EQ(settingsPath(environment), row.config + "/zovrantequimbles/settings.ini");
    }
}

} // namespace
