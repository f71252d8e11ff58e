// Terminfo's padding ("$<5>" in vt100's cup) is a delay, never text: every control string the
// program writes, for every terminal type in Debian's terminfo database (ncurses-base and
// ncurses-term) that can place its cursor, comes without the markup.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "terminal/control_strings.h"

#include <curses.h>
#include <term.h>
#undef columns
#undef lines

namespace {

using terminal::ControlStrings;

// Every description file, not its aliases (links to the same description).
std::vector<std::string> terminalTypes() {
    std::set<std::string> names;
    for (const char* folder : {"/lib/terminfo", "/usr/share/terminfo"}) {
        std::error_code missing;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, missing))
            if (entry.is_regular_file() && !entry.is_symlink())
                names.insert(entry.path().filename().string());
    }
    return {names.begin(), names.end()};
}

// Reads a description as the program does; false if it cannot be read.
bool describe(const std::string& name) {
    static int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (cur_term != nullptr)
        del_curterm(cur_term);
    int status = 0;
    return setupterm(name.c_str(), quiet, &status) == OK;
}

bool hasMarkup(const std::string& bytes) {
    std::size_t at = bytes.find("$<");
    return at != std::string::npos && bytes.find('>', at) != std::string::npos;
}

TEST(TerminalPadding, NoTerminalTypeGetsItsPaddingAsText) {
    std::vector<std::string> types = terminalTypes();
    ASSERT_GT(types.size(), 1000u) << "ncurses-term is not installed";
    int checked = 0;
    for (const std::string& name : types) {
        if (!describe(name))
            continue;
        ControlStrings strings = terminal::readControlStrings();
        if (strings.cursorAddress.empty())
            continue; // the program refuses such a terminal
        ++checked;
        SCOPED_TRACE(name);
        for (const std::string& bytes :
             {strings.alternateScreen, strings.mainScreen, strings.hideCursor, strings.showCursor,
              strings.clear, terminal::cursorTo(strings.cursorAddress, 0, 0),
              terminal::cursorTo(strings.cursorAddress, 64, 48)})
            EXPECT_FALSE(hasMarkup(bytes)) << testing::PrintToString(bytes);
    }
    EXPECT_GT(checked, 1000);
}

TEST(TerminalPadding, TheStringsOfTerminalsWithPadding) {
    const struct {
        const char* name;
        std::string clear;
        std::string cursorAt2And3;
    } table[] = {
        // vt100 and vt102 have flow control (xon): the delays go.
        {"vt100", "\033[H\033[J", "\033[4;3H"},
        {"vt102", "\033[H\033[J", "\033[4;3H"},
        {"xterm-256color", "\033[H\033[2J", "\033[4;3H"},
        {"linux", "\033[H\033[J", "\033[4;3H"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(describe(row.name));
        ControlStrings strings = terminal::readControlStrings();
        EXPECT_EQ(strings.clear, row.clear);
        EXPECT_EQ(terminal::cursorTo(strings.cursorAddress, 2, 3), row.cursorAt2And3);
    }
}

} // namespace
