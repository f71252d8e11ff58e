// The window's settings parser with any file: the settings it says, or one line of refusal and
// the defaults; never a crash or a hang. A file it takes reads back the same once written out,
// and after a key's change of its own line (H's) differs in that setting only.
#include <cstdint>
#include <string>

#include "desktop/settings.h"
#include "fuzz_check.h"
#include "support/message_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    desktop::LoadedSettings loaded = desktop::parseSettings(text, "settings.ini");
    FUZZ_CHECK(loaded.found, "a file read as missing");
    if (!loaded.error.empty()) {
        FUZZ_CHECK(loaded.settings == desktop::Settings{}, "a refusal without the defaults");
        FUZZ_CHECK(support::oneLine(loaded.error) == loaded.error,
                   "the refusal is not one clean line: %s", loaded.error.c_str());
        return 0;
    }
    std::string written = desktop::settingsText(loaded.settings);
    desktop::LoadedSettings again = desktop::parseSettings(written, "settings.ini");
    FUZZ_CHECK(again.error.empty(), "what was written is refused: %s", again.error.c_str());
    FUZZ_CHECK(again.settings == loaded.settings, "what was written reads back otherwise");

    for (bool hint : {false, true}) {
        desktop::LoadedSettings changed = desktop::parseSettings(
            desktop::withSetting(text, "window", "hint", hint ? "shown" : "hidden"),
            "settings.ini");
        FUZZ_CHECK(changed.error.empty(), "the file with its hint changed is refused: %s",
                   changed.error.c_str());
        desktop::Settings expected = loaded.settings;
        expected.hint = hint;
        FUZZ_CHECK(changed.settings == expected, "changing the hint changed more");
    }
    return 0;
}
