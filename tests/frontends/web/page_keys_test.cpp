// The page's keyboard keys, which its script takes from the game's code, against the keys the
// desktop window binds by default.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string_view>

#include "desktop/key_bindings.h"
#include "web/page_keys.h"

namespace {

// The page binds keys by position, the window by the key's name: the same keys on a US layout.
TEST(PageKeys, AreTheWindowsDefaultKeys) {
    const std::map<std::string_view, SDL_Keycode> sameKey{
        {"ArrowUp", SDLK_UP},       {"ArrowDown", SDLK_DOWN}, {"ArrowLeft", SDLK_LEFT},
        {"ArrowRight", SDLK_RIGHT}, {"Enter", SDLK_RETURN},   {"NumpadEnter", SDLK_KP_ENTER},
        {"Space", SDLK_SPACE},      {"KeyX", SDLK_x},         {"KeyZ", SDLK_z},
        {"KeyA", SDLK_a},           {"KeyS", SDLK_s},         {"Backspace", SDLK_BACKSPACE}};
    const desktop::KeyBindings window = desktop::KeyBindings::defaults();
    std::set<SDL_Keycode> onPage;
    for (const web::PageKey& key : web::pageKeys) {
        ASSERT_TRUE(sameKey.contains(key.code)) << key.code << " has no window key here";
        SDL_Keycode same = sameKey.at(key.code);
        EXPECT_EQ(key.dsKeys, window.dsKeysFor(same)) << key.code;
        onPage.insert(same);
    }
    for (const auto& bound : window.keys)
        for (SDL_Keycode key : bound)
            EXPECT_TRUE(onPage.contains(key)) << desktop::keyName(key) << " is not on the page";
}

} // namespace
