// The settings file and the folders the window keeps the user's things in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "desktop/settings.h"
#include "desktop/user_folders.h"

namespace {

using namespace desktop;

// Reads, changes and saves the settings file and finds the folders for settings and screenshots.
// The parsing tests work on text in memory; the ones for loading and saving use real files, each
// in a fresh folder, and compare the bytes left on disk. Two rules run through them: a file with
// an error in it yields the defaults as a whole, and a change touches one setting while the rest
// of the text stays. The folder tests pass in a lookup function in place of the process
// environment.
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
    // Removes what an earlier run with the same process number may have left, so that files in the
    // folder come from this test alone.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(Settings, AGoodFileSetsEveryPart) {
    LoadedSettings loaded = parseSettings("# mine\n"
                                          "[keys]\n"
                                          "start = p, Return\n"
                                          "UP = w\n"
                                          "  Left=a  \n"
                                          "L = none\n"
                                          "[Window]\n"
                                          "repeat = off\n"
                                          "hint = hidden\n"
                                          "scale = 3\n"
                                          "layout = Side-by-Side\n"
                                          "speak = Yes\n"
                                          "sounds = Off\n"
                                          "colours = High-Contrast\n"
                                          "Where-Count = 12\n"
                                          "where-untouched = Only\n",
                                          "s.ini");
    ASSERT_EQ(settingsProblems(loaded), std::vector<std::string>{});
    const Settings& settings = loaded.settings;
    EXPECT_EQ(settings.bindings.keys[3], (std::vector<SDL_Keycode>{SDLK_p, SDLK_RETURN}));
    EXPECT_EQ(settings.bindings.keys[6], std::vector<SDL_Keycode>{SDLK_w});
    EXPECT_EQ(settings.bindings.keys[5], std::vector<SDL_Keycode>{SDLK_a});
    EXPECT_TRUE(settings.bindings.keys[9].empty()) << "L pressed by no key";
    EXPECT_EQ(settings.bindings.keys[4], KeyBindings::defaults().keys[4]) << "Right unchanged";
    EXPECT_FALSE(settings.repeat);
    EXPECT_FALSE(settings.hint);
    EXPECT_EQ(settings.scale, 3);
    EXPECT_EQ(settings.layout, frontend::LayoutChoice::sideBySide);
    EXPECT_TRUE(settings.speak);
    EXPECT_EQ(settings.sounds, false);
    EXPECT_EQ(settings.colours, frontend::ColourScheme::highContrast);
    EXPECT_EQ(settings.where, (frontend::WhereSettings{.count = 12, .untouchedOnly = true}));
    // Not said: as speech is.
    EXPECT_EQ(parseSettings("[window]\nspeak = yes\n", "s.ini").settings.sounds, std::nullopt);
}

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
    Settings settings;
    settings.bindings.keys[3] = {SDLK_KP_ENTER, SDLK_F5, SDLK_KP_COMMA};
    settings.bindings.keys[9] = {};
    settings.hint = false;
    settings.scale = 5;
    settings.layout = frontend::LayoutChoice::stacked;
    settings.speak = true;
    settings.sounds = true;
    settings.colours = frontend::ColourScheme::highContrast;
    settings.where = {.count = 21, .untouchedOnly = true};
    LoadedSettings loaded = parseSettings(settingsText(settings), "s.ini");
    EXPECT_EQ(settingsProblems(loaded), std::vector<std::string>{});
    EXPECT_EQ(loaded.settings, settings);
    settings.scale.reset();
    settings.fit = true;
    loaded = parseSettings(settingsText(settings), "s.ini");
    ASSERT_EQ(settingsProblems(loaded), std::vector<std::string>{});
    EXPECT_EQ(loaded.settings, settings);
    EXPECT_EQ(parseSettings(settingsText(Settings{}), "s.ini").settings, Settings{});
}

TEST(Settings, ABadLineIsSkippedAndNamedAndTheRestIsKept) {
    const struct {
        std::string text;
        const char* message;
    } table[] = {
        {"[keys]\nStart = Return\nJump = j\n", "line 3: unknown DS key 'Jump'"},
        {"[keys]\nStart = Retrun\n", "line 2: unknown keyboard key 'Retrun'"},
        {"[keys]\nA = F12\n", "line 2: 'F12' is the window's own key"},
        {"[keys]\nB = h\n", "line 2: 'h' is the window's own key"},
        {"\n\n[window]\nrepeat = yes\n", "line 4: repeat is on or off, not 'yes'"},
        {"[window]\nhint = gone\n", "line 2: hint is shown or hidden, not 'gone'"},
        {"[window]\nspeak = on\n", "line 2: speak is yes or no, not 'on'"},
        {"[window]\nsounds = loud\n", "line 2: sounds is on or off, not 'loud'"},
        {"[window]\ncolours = bright\n", "line 2: colours is ds or high-contrast, not 'bright'"},
        {"[window]\nscale = 17\n", "line 2: scale is auto, fit or a whole number from 1 to 16"},
        {"[window]\nscale = 02\n", "line 2: scale is auto"},
        {"[window]\nvolume = 3\n", "line 2: unknown setting 'volume'"},
        {"[window]\nwhere-count = 0\n",
         "line 2: where-count is a whole number from 1 to 21, not '0'"},
        {"[window]\nwhere-count = 22\n", "line 2: where-count is a whole number from 1 to 21"},
        {"[window]\nwhere-untouched = all\n", "line 2: where-untouched is first or only, not"},
        {"[sound]\n", "line 1: unknown section '[sound]'"},
        {"[keys]\nStart Return\n", "line 2: expected NAME = VALUE"},
        {"hint = shown\n", "line 1: a setting before any [keys] or [window]"},
        {"[keys]\nA = ,\n", "line 2: 'A = ,' leaves a key name out"},
        {"[keys]\nL =\n", "line 2: 'L =' leaves a key name out"},
        {"[keys]\nStart = Return,,Space\n", "line 2: 'Start = Return,,Space' leaves a key"},
        {"[keys]\nStart = Return,\n", "line 2: 'Start = Return,' leaves a key name out"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF[keys]\n", "line 1: expected NAME = VALUE"},
        {"[keys]\nStart = \xC2\x9B"
         "2J\n",
         "line 2: unknown keyboard key '?2J'"},
        // Malformed UTF-8 that SDL would decode as ',' or '/', and a name cut by a NUL.
        {"[keys]\nStart = Return, \xC0\xEC\n", "line 2: unknown keyboard key '\?\?'"},
        {"[keys]\nStart = \xC0\xAF\n", "line 2: unknown keyboard key '\?\?'"},
        {std::string("[keys]\nStart = x\0yz\n", 20), "line 2: unknown keyboard key 'x?yz'"},
    };
    for (const auto& row : table) {
        // A good line after the bad one still counts.
        LoadedSettings loaded =
            parseSettings(row.text + "[window]\nscale = 3\n", "/home/me/settings.ini");
        EXPECT_EQ(loaded.settings.scale, 3) << row.text;
        EXPECT_EQ(loaded.error, "");
        ASSERT_EQ(loaded.skipped.size(), 1u) << row.text;
        std::vector<std::string> problems = settingsProblems(loaded);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind("settings file '/home/me/settings.ini' line ", 0), 0u)
            << problems[0];
        EXPECT_NE(problems[0].find(row.message), std::string::npos) << problems[0];
        EXPECT_TRUE(problems[0].ends_with("; line skipped")) << problems[0];
        EXPECT_EQ(problems[0].find('\n'), std::string::npos);
    }
}

// Every line that cannot be used is named; every other one plays, keys bound beside it too.
TEST(Settings, EveryBadLineIsNamedAndEveryGoodOneKept) {
    LoadedSettings loaded = parseSettings("[keys]\n"
                                          "Start = J, Bogus Key\n"
                                          "Up = Up, W\n"
                                          "repeat = off\n"
                                          "[window]\n"
                                          "repeat = sometimes\n"
                                          "line of garbage\n"
                                          "scale = 2\n"
                                          "[sound]\n"
                                          "volume = 3\n"
                                          "[window]\n"
                                          "hint = hidden\n",
                                          "s.ini");
    EXPECT_EQ(loaded.skipped,
              (std::vector<SkippedLine>{
                  {2, "unknown keyboard key 'Bogus Key'"},
                  {4, "unknown DS key 'repeat' (A B Select Start Right Left Up Down R L)"},
                  {6, "repeat is on or off, not 'sometimes'"},
                  {7, "expected NAME = VALUE, not 'line of garbage'"},
                  {9, "unknown section '[sound]' ([keys], [window])"},
                  {10, "in the unknown section '[sound]'"},
              }));
    Settings expected;
    expected.bindings.keys[6] = {SDLK_UP, SDLK_w};
    expected.scale = 2;
    expected.hint = false;
    EXPECT_EQ(loaded.settings, expected) << "Start keeps its default keys, repeat stays on";
}

TEST(Settings, ByteOrderMarkAndKeypadComma) {
    LoadedSettings loaded =
        parseSettings("\xEF\xBB\xBF[keys]\nStart = Keypad ,, Return\nA = keypad ,\n", "s.ini");
    ASSERT_EQ(settingsProblems(loaded), std::vector<std::string>{});
    EXPECT_EQ(loaded.settings.bindings.keys[3],
              (std::vector<SDL_Keycode>{SDLK_KP_COMMA, SDLK_RETURN}));
    EXPECT_EQ(loaded.settings.bindings.keys[0], std::vector<SDL_Keycode>{SDLK_KP_COMMA});
}

// A key's change in the file's text: its own line, and nothing else.
TEST(Settings, AChangeRewritesOnlyItsOwnLine) {
    const struct {
        const char* what;
        std::string before;
        std::string after;
    } rows[] = {
        {"the line changed in place, comments and odd spacing kept",
         "# mine\n[keys]\nStart = p\n\n[window]\n  HINT=shown   \nscale = 2\n",
         "# mine\n[keys]\nStart = p\n\n[window]\n  HINT= hidden\nscale = 2\n"},
        {"a commented line is not the setting",
         "[window]\n# hint = shown\nrepeat = off\n\n[keys]\n",
         "[window]\n# hint = shown\nrepeat = off\nhint = hidden\n\n[keys]\n"},
        {"no window section yet", "[keys]\nStart = p\n",
         "[keys]\nStart = p\n\n[window]\nhint = hidden\n"},
        {"no last line break", "[window]\nrepeat = off", "[window]\nrepeat = off\nhint = hidden\n"},
        {"Windows line breaks", "[window]\r\nhint = shown\r\nscale = 3\r\n",
         "[window]\r\nhint = hidden\r\nscale = 3\r\n"},
        {"the byte order mark kept", "\xEF\xBB\xBF[window]\nhint = shown\n",
         "\xEF\xBB\xBF[window]\nhint = hidden\n"},
        {"every copy of the line", "[window]\nhint = shown\nhint = shown\n",
         "[window]\nhint = hidden\nhint = hidden\n"},
        {"an empty file", "", "[window]\nhint = hidden\n"},
    };
    for (const auto& row : rows) {
        std::string after = withSetting(row.before, "window", "hint", "hidden");
        EXPECT_EQ(after, row.after) << row.what;
        LoadedSettings loaded = parseSettings(after, "s.ini");
        EXPECT_EQ(settingsProblems(loaded), std::vector<std::string>{}) << row.what;
        EXPECT_FALSE(loaded.settings.hint) << row.what;
    }
}

// H, after the file was edited while the window ran: the edit stays, only the hint changes.
TEST(Settings, AChangeKeepsAnEditMadeMeanwhile) {
    std::string path = freshFolder("meanwhile") + "/settings.ini";
    std::ofstream(path) << "[window]\nhint = shown\n";
    LoadedSettings atStart = loadSettings(path);
    ASSERT_EQ(settingsProblems(atStart), std::vector<std::string>{});
    std::ofstream(path) << "# edited\n[keys]\nStart = p\n[window]\nhint = shown\nscale = 4\n";
    support::Result<void> changed = changeSetting(path, "window", "hint", "hidden");
    ASSERT_TRUE(changed) << changed.error();
    EXPECT_EQ(slurp(path), "# edited\n[keys]\nStart = p\n[window]\nhint = hidden\nscale = 4\n");
    // The lines skipped stay as written, the setting's own bad line too.
    std::ofstream(path) << "[window]\nhint = gone\nStart = J, Bogus Key\n[sound]\n";
    changed = changeSetting(path, "window", "hint", "shown");
    ASSERT_TRUE(changed) << changed.error();
    EXPECT_EQ(slurp(path), "[window]\nhint = gone\nStart = J, Bogus Key\nhint = shown\n[sound]\n");
}

// What is not a readable regular file is refused at once, with the system's reason: a FIFO
// must not hang the window at the start, on H or on F12.
TEST(Settings, WhatCannotBeReadIsRefusedAtOnceWithTheReason) {
    std::string folder = freshFolder("unreadable");
    // Nothing writes to this FIFO, so a plain open for reading would block for good. The kind of
    // file has to be checked without waiting on it.
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(folder + "/folder");
    std::ofstream(folder + "/file") << "[window]\n";
    const struct {
        std::string path;
        const char* reason;
    } rows[] = {
        {folder + "/fifo", ": it is a FIFO, not a regular file"},
        {folder + "/folder", ": it is a folder, not a regular file"},
        {folder + "/file/settings.ini", ": Not a directory"},
        {"/dev/null", ": it is a device, not a regular file"},
    };
    for (const auto& row : rows) {
        LoadedSettings loaded = loadSettings(row.path);
        // Something is there but cannot be read, which differs from a missing file: that one has
        // found false and no error.
        EXPECT_TRUE(loaded.found) << row.path;
        EXPECT_EQ(loaded.settings, Settings{}) << row.path;
        EXPECT_NE(loaded.error.find("cannot read settings file '" + row.path + "'" + row.reason),
                  std::string::npos)
            << loaded.error;
        // Saving goes through the same check. Without it the change would put a regular file in
        // the place of whatever stands at the path.
        support::Result<void> changed = changeSetting(row.path, "window", "hint", "hidden");
        ASSERT_FALSE(changed) << row.path;
        EXPECT_NE(changed.error().find(row.reason), std::string::npos) << changed.error();
    }
    EXPECT_TRUE(std::filesystem::is_fifo(folder + "/fifo"));

    // user-dirs.dirs as a FIFO: F12 says why it takes no picture.
    std::filesystem::create_directories(folder + "/cfg");
    ASSERT_EQ(::mkfifo((folder + "/cfg/user-dirs.dirs").c_str(), 0600), 0);
    std::string configHome = folder + "/cfg";
    // Returns a pointer into configHome, which is captured by reference and has to outlive the
    // lookups. A null pointer stands for a variable that is not set.
    Environment environment = [&](const char* name) -> const char* {
        return std::string(name) == "XDG_CONFIG_HOME" ? configHome.c_str() : nullptr;
    };
    support::Result<std::string> pictures = picturesFolder(environment);
    ASSERT_FALSE(pictures);
    EXPECT_EQ(pictures.error(),
              "cannot read '" + configHome + "/user-dirs.dirs': it is a FIFO, not a regular file");
}

TEST(Settings, AMissingFileIsTheDefaultsWithoutAWord) {
    LoadedSettings loaded = loadSettings(freshFolder("missing") + "/settings.ini");
    EXPECT_FALSE(loaded.found);
    EXPECT_EQ(settingsProblems(loaded), std::vector<std::string>{});
    EXPECT_EQ(loaded.settings, Settings{});
}

// The two missing folder levels are made on the way. The first change starts from the defaults and
// writes them out in full; the second edits that text and must end at exactly the defaults' text
// again.
TEST(Settings, SavingMakesTheFolderAndReplacesTheFileWhole) {
    std::string path = freshFolder("save") + "/config/zovrantequimbles/settings.ini";
    support::Result<void> changed = changeSetting(path, "window", "hint", "hidden");
    ASSERT_TRUE(changed) << changed.error();
    Settings hidden;
    hidden.hint = false;
    EXPECT_EQ(slurp(path), settingsText(hidden)) << "a missing file becomes the defaults' text";
    changed = changeSetting(path, "window", "hint", "shown");
    ASSERT_TRUE(changed) << changed.error();
    EXPECT_EQ(slurp(path), settingsText(Settings{}));
    // Counts the entries of the folder; a default-made directory_iterator is the end. More than
    // one would be a leftover of the saving.
    auto entries = std::distance(
        std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
        std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1) << "no temporary left beside it";
}

TEST(Settings, AnUnwritableFolderIsOneLineAndNoFile) {
    // A file where the folder should be: refused even to root.
    std::string folder = freshFolder("unwritable");
    std::ofstream(folder + "/config") << "not a folder";
    std::string path = folder + "/config/zovrantequimbles/settings.ini";
    support::Result<void> changed = changeSetting(path, "window", "hint", "hidden");
    ASSERT_FALSE(changed);
    EXPECT_NE(changed.error().find("Not a directory"), std::string::npos) << changed.error();
    EXPECT_EQ(changed.error().find('\n'), std::string::npos);
    // The file that stood in the way must survive the failed save.
    EXPECT_EQ(slurp(folder + "/config"), "not a folder");
}

// H in one window and F9 in another at the same moment: each reads, changes and writes the
// file as one step, so both changes stay.
TEST(Settings, TwoProgramsChangingAtOnceKeepBothChanges) {
    std::string path = freshFolder("two-writers") + "/settings.ini";
    constexpr int changes = 200;
    const struct {
        const char* name;
        const char* values[2];
    } writers[] = {{"hint", {"shown", "hidden"}}, {"layout", {"stacked", "side-by-side"}}};
    std::vector<pid_t> children;
    for (const auto& writer : writers) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each change must still be there when the writer makes its next.
            int lost = 0;
            for (int change = 0; change < changes; ++change) {
                std::string mine =
                    std::string(writer.name) + " = " + writer.values[(change + 1) % 2];
                lost += change > 0 && slurp(path).find(mine + "\n") == std::string::npos;
                if (!changeSetting(path, "window", writer.name, writer.values[change % 2]))
                    ::_exit(2);
            }
            ::_exit(lost > 0 ? 1 : 0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WEXITSTATUS(status) == 1 ? "a change was lost" : "a change failed");
    }
    std::string text = slurp(path);
    EXPECT_NE(text.find("hint = hidden\n"), std::string::npos) << text;
    EXPECT_NE(text.find("layout = side-by-side\n"), std::string::npos) << text;
}

// A relative path in a variable is ignored. XDG_CONFIG_HOME then falls back to .config under HOME,
// XDG_PICTURES_DIR to the line in user-dirs.dirs, and without that to HOME itself. So "pics" with
// the written file gives /home/me/Bilder, where $HOME comes from the lookup, not from the process.
// With no HOME the root folder takes its place.
TEST(UserFolders, ConfigurationAndPicturesByTheXdgRules) {
    std::string folder = freshFolder("dirs");
    std::filesystem::create_directories(folder + "/cfg");
    std::ofstream(folder + "/cfg/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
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
        // An absent name must give null, not an empty text. The pointer for a found one stays
        // valid as long as the row's map is left unchanged.
        Environment environment = [&](const char* name) -> const char* {
            auto found = row.variables.find(name);
            return found == row.variables.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(configFolder(environment), row.config);
        support::Result<std::string> pictures = picturesFolder(environment);
        ASSERT_TRUE(pictures) << pictures.error();
        EXPECT_EQ(*pictures, row.pictures) << row.config;
        EXPECT_EQ(settingsPath(environment), row.config + "/zovrantequimbles/settings.ini");
    }
}

} // namespace
