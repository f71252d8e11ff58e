#include "common/where_settings.h"

namespace frontend {

std::optional<int> parseWhereCount(std::string_view text) {
    if (text.empty() || text.size() > 2 || text[0] == '0')
        return std::nullopt;
    int value = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    if (value > maxWhereCount)
        return std::nullopt;
    return value;
}

std::optional<bool> parseWhereUntouched(std::string_view text) {
    if (text == "first")
        return false;
    if (text == "only")
        return true;
    return std::nullopt;
}

const char* whereUntouchedName(bool untouchedOnly) {
    return untouchedOnly ? "only" : "first";
}

std::string whereSettingsLine(const WhereSettings& settings) {
    std::string things =
        std::to_string(settings.count) + (settings.count == 1 ? " thing" : " things");
    return "W lists " + things +
           (settings.untouchedOnly ? ", untouched ones only." : ", untouched ones first.");
}

} // namespace frontend
