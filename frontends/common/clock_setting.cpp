/*
 * Turns a typed time or the host's own clock into a host::ClockTime.
 */
#include "common/clock_setting.h"

#include <ctime>

namespace frontend {

std::optional<host::ClockTime> parseClock(std::string_view text) {
    // With the length fixed at 8, the digit pairs start at 0, 3 and 6, so the loop below reads no
    // further than text[7].
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    int fields[3];
    for (int i = 0; i < 3; ++i) {
        char high = text[i * 3];
        char low = text[i * 3 + 1];
        if (high < '0' || high > '9' || low < '0' || low > '9')
            return std::nullopt;
        // The pair "07" gives 0 * 10 + 7 = 7.
        fields[i] = (high - '0') * 10 + (low - '0');
    }
    if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59)
        return std::nullopt;
    return host::ClockTime{fields[0], fields[1], fields[2]};
}

host::ClockTime localClock() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now); // the libretro core's Windows build
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

} // namespace frontend
