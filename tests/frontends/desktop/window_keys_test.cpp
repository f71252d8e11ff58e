// The window's own keys beside a player's bindings, and what the help line and key list say.
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/help_text.h"
#include "desktop/settings.h"
#include "desktop/window_keys.h"

namespace {

using namespace desktop;

bool listSays(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line == text; });
}

TEST(WindowKeys, AKeyTheWindowTookLaterYieldsToABindingInTheSettings) {
    // A file written before the window took F9 binds it to Start: it still loads, F9 starts
    // the game, and the window's F9 stands unbound.
    LoadedSettings loaded = parseSettings("[keys]\nStart = F9, Return\n", "s.ini");
    ASSERT_EQ(settingsProblems(loaded), std::vector<std::string>{});
    const KeyBindings& bindings = loaded.settings.bindings;
    EXPECT_EQ(bindings.dsKeysFor(SDLK_F9), 1u << 3);
    WindowKeys keys(bindings);
    EXPECT_EQ(keys.actionFor(SDLK_F9, 0), std::nullopt);
    EXPECT_FALSE(keys.bound(WindowAction::layout));
    EXPECT_TRUE(listSays(keys.listLines(), "F9: unbound (a game key in settings.ini)"));

    WindowKeys unchanged(KeyBindings::defaults());
    EXPECT_EQ(unchanged.actionFor(SDLK_F9, 0), WindowAction::layout);
    EXPECT_TRUE(listSays(unchanged.listLines(), "F9: stacked or side by side"));
}

TEST(WindowKeys, WhereAmIAndSpeechYieldToBindingsToo) {
    // Players could bind W, F5, R and F before the window took them: their files keep working.
    LoadedSettings loaded = parseSettings("[keys]\nUp = W\nA = F5\nB = R\nL = F\n", "s.ini");
    ASSERT_EQ(settingsProblems(loaded), std::vector<std::string>{});
    WindowKeys keys(loaded.settings.bindings);
    for (SDL_Keycode key : {SDLK_w, SDLK_F5, SDLK_r, SDLK_f})
        EXPECT_EQ(keys.actionFor(key, 0), std::nullopt) << key;
    EXPECT_TRUE(listSays(keys.listLines(), "W: unbound (a game key in settings.ini)"));
    EXPECT_TRUE(listSays(keys.listLines(), "R: unbound (a game key in settings.ini)"));
    WindowKeys unchanged(KeyBindings::defaults());
    EXPECT_EQ(unchanged.actionFor(SDLK_w, 0), WindowAction::whereAmI);
    EXPECT_EQ(unchanged.actionFor(SDLK_F5, 0), WindowAction::speech);
    EXPECT_EQ(unchanged.actionFor(SDLK_r, 0), WindowAction::review);
    EXPECT_EQ(unchanged.actionFor(SDLK_f, 0), WindowAction::fieldRows);
}

TEST(DiagonalKeys, ABindingInTheSettingsWinsAndTheKeyListSaysWhatIsLeft) {
    // Players could bind Home and Keypad 9 before they stepped diagonally: the bindings win.
    LoadedSettings loaded = parseSettings("[keys]\nStart = Return, Home\nA = Keypad 9\n", "s.ini");
    ASSERT_EQ(settingsProblems(loaded), std::vector<std::string>{});
    const KeyBindings& bindings = loaded.settings.bindings;
    EXPECT_EQ(bindings.pressedBy(SDLK_HOME), frontend::keyStart);
    EXPECT_EQ(bindings.pressedBy(SDLK_KP_9), frontend::keyA);
    EXPECT_EQ(bindings.pressedBy(SDLK_KP_7), frontend::keyUp | frontend::keyLeft);
    EXPECT_EQ(bindings.pressedBy(SDLK_PAGEUP), frontend::keyUp | frontend::keyRight);
    std::vector<std::string> lines =
        keyListLines(bindings, true, WindowKeys(bindings).listLines(), {});
    for (const char* line : {"Up-left: Keypad 7", "Up-right: PageUp", "Down-left: End, Keypad 1",
                             "Down-right: PageDown, Keypad 3"})
        EXPECT_TRUE(listSays(lines, line)) << line;
    LoadedSettings both = parseSettings("[keys]\nB = Home, Keypad 7\n", "s.ini");
    ASSERT_EQ(settingsProblems(both), std::vector<std::string>{});
    EXPECT_TRUE(listSays(keyListLines(both.settings.bindings, true, {}, {}), "Up-left: none"));
}

TEST(WindowKeys, TheKeysPlayersCouldNeverBindStayTheWindows) {
    for (const char* key : {"F1", "H", "F11", "F12", "Escape"}) {
        SCOPED_TRACE(key);
        LoadedSettings loaded = parseSettings(std::string("[keys]\nA = ") + key + "\n", "s.ini");
        ASSERT_EQ(loaded.skipped.size(), 1u);
        EXPECT_NE(loaded.skipped[0].reason.find("is the window's own key"), std::string::npos)
            << loaded.skipped[0].reason;
    }
    WindowKeys keys(KeyBindings::defaults());
    const struct {
        SDL_Keycode key;
        Uint16 modifiers;
        std::optional<WindowAction> action;
    } table[] = {
        {SDLK_F1, 0, WindowAction::keyList},
        {SDLK_h, 0, WindowAction::hideHelpLine},
        {SDLK_h, KMOD_LCTRL, std::nullopt},
        {SDLK_F11, 0, WindowAction::fullscreen},
        {SDLK_RETURN, KMOD_LALT, WindowAction::fullscreen},
        {SDLK_RETURN, 0, std::nullopt},
        {SDLK_F12, 0, WindowAction::screenshot},
        {SDLK_ESCAPE, 0, WindowAction::quit},
        {SDLK_LEFT, 0, std::nullopt},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(SDL_GetKeyName(row.key));
        EXPECT_EQ(keys.actionFor(row.key, row.modifiers), row.action);
    }
}

// The help line names every key that moves and starts as bound, in whole words that fit the
// narrowest picture (stacked, at any scale); where they cannot all fit, words that stay true.
TEST(HelpText, TheHelpLineNamesTheKeysAsBoundInWholeWords) {
    const struct {
        const char* settings;
        std::vector<std::string> lines;
    } table[] = {
        {"", {"Start: Return or Space", "Move: arrows  F1: keys  H: hide"}},
        // A key beside an arrow is named too.
        {"[keys]\nUp = Up, W\n", {"Start: Return or Space  H: hide", "Move: arrows, W  F1: keys"}},
        {"[keys]\nUp = Up, W\nLeft = Left, A\nDown = Down, S\nRight = Right, D\nR = none\n"
         "L = none\n",
         {"Start: Return or Space  F1: keys", "Move: arrows, W, A, S, D"}},
        // An arrow that no longer moves its way: every key is named, up, left, down, right.
        {"[keys]\nUp = W\n", {"Start: Return or Space  F1: keys", "Move: W, Left, Down, Right"}},
        {"[keys]\nUp = W\nLeft = Q\nDown = S\nRight = D\nR = none\nL = none\n",
         {"Start: Return or Space  H: hide", "Move: W, Q, S, D  F1: keys"}},
        // Arrows swapped: each is named, in the order of the way it moves.
        {"[keys]\nUp = Down\nDown = Up\n",
         {"Start: Return or Space  F1: keys", "Move: Down, Left, Up, Right"}},
        // Too many to name: the line says so and sends to the list.
        {"[keys]\nUp = Keypad 8\nLeft = Keypad 4\nDown = Keypad 2\nRight = Keypad 6\n",
         {"Start: Return or Space  H: hide", "Move: keys as F1 lists  F1: keys"}},
        {"[keys]\nUp = Up, Keypad 8\nLeft = Left, Keypad 4\nDown = Down, Keypad 2\n",
         {"Start: Return or Space  F1: keys", "Move: arrows and more, see F1"}},
        // A second Start key only where it fits whole.
        {"[keys]\nStart = Keypad Enter, Keypad Backspace\n",
         {"Start: Keypad Enter", "Move: arrows  F1: keys  H: hide"}},
        {"[keys]\nStart = none\nUp = none\nLeft = none\nDown = none\nRight = none\n",
         {"Start: none", "Move: none  F1: keys  H: hide"}},
    };
    // The stacked picture is the narrowest the line is drawn under, at every scale.
    ASSERT_EQ(helpColumns * 8, frontend::pictureSize(frontend::Arrangement::stacked).width);
    ASSERT_LE(helpColumns * 8, frontend::pictureSize(frontend::Arrangement::sideBySide).width);
    for (const auto& row : table) {
        SCOPED_TRACE(row.settings);
        LoadedSettings loaded = parseSettings(row.settings, "s.ini");
        ASSERT_EQ(settingsProblems(loaded), std::vector<std::string>{});
        std::vector<std::string> lines = helpLineRows(loaded.settings.bindings);
        EXPECT_EQ(lines, row.lines);
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), std::size_t(helpColumns));
    }
}

TEST(HelpText, TheKeyListSaysWhatOfTheSettingsWasSkippedWithNothingCut) {
    const std::string path = "/home/a-rather-long-name/.config/zovrantequimbles/settings.ini";
    std::vector<std::string> lines =
        keyListLines(KeyBindings::defaults(), true, WindowKeys(KeyBindings::defaults()).listLines(),
                     {"Skipped in settings file '" + path + "':", "line 2: unknown DS key 'Q'",
                      "line 7: unknown keyboard key 'Bogus Key'"});
    EXPECT_EQ(lines[0], "Keys (Esc, F1 or a click closes)");
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), std::size_t(helpColumns));
        joined += line.substr(std::min(line.size(), line.find_first_not_of(' '))) + "\n";
    }
    // The path runs on over lines, every character of it there.
    std::string unbroken;
    for (char c : joined.substr(0, joined.find("line 2")))
        if (c != '\n')
            unbroken += c;
    EXPECT_NE(unbroken.find(path), std::string::npos) << joined;
    EXPECT_NE(joined.find("line 2: unknown DS key 'Q'"), std::string::npos) << joined;
    EXPECT_NE(joined.find("line 7: unknown keyboard key\n'Bogus Key'"), std::string::npos)
        << joined;
}

TEST(HelpText, WrappingBreaksAtSpacesAndInsideLongWordsOnly) {
    const struct {
        std::string text;
        std::size_t indent;
        std::vector<std::string> lines;
    } rows[] = {
        {"one two three", 0, {"one two", "three"}},
        {"one two three", 2, {"one two", "  three"}},
        {"abcdefghijklmnop", 2, {"abcdefghij", "  klmnop"}},
        {"a abcdefghijklmnopqrstu", 0, {"a", "abcdefghij", "klmnopqrst", "u"}},
        {"   ", 0, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(wrapped(row.text, 10, row.indent), row.lines) << row.text;
}

} // namespace
