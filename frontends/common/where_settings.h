// How W's answer lists the things of the field: how many, and whether those bumped into are
// listed after the others or left out. Each program sets it by its own means (flags, the
// window's settings file, the page's controls); the values are read and written here, once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "robot/world_facts.h"

namespace frontend {

struct WhereSettings {
    int count = 5;              // things listed at most
    bool untouchedOnly = false; // those bumped into left out, else listed after the others
    bool operator==(const WhereSettings&) const = default;
};

// What a program's flags set of them, for one run: each over what the program would use.
struct WhereFlags {
    std::optional<int> count;
    std::optional<bool> untouchedOnly;
    WhereSettings over(WhereSettings settings) const {
        settings.count = count.value_or(settings.count);
        settings.untouchedOnly = untouchedOnly.value_or(settings.untouchedOnly);
        return settings;
    }
    bool operator==(const WhereFlags&) const = default;
};

// Every thing of a field: its items and kitten.
inline constexpr int maxWhereCount = NUM_BOGUS + 1;

// "1" to "21"; nullopt for anything else.
std::optional<int> parseWhereCount(std::string_view text);
// "first" (untouched things first) or "only"; nullopt for anything else.
std::optional<bool> parseWhereUntouched(std::string_view text);
const char* whereUntouchedName(bool untouchedOnly);
// What a refused value is told: "a whole number from 1 to 21", "first or only".
inline constexpr const char* whereCountExpected = "a whole number from 1 to 21";
inline constexpr const char* whereUntouchedExpected = "first or only";
// "W lists 5 things, untouched ones first." as the settings are.
std::string whereSettingsLine(const WhereSettings& settings);

} // namespace frontend
