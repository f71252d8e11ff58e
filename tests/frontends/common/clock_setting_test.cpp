// The clock setting every frontend takes: --clock of the runner and the window, and ?clock=
// of the web page, which hands its value to the same parser.
#include "common/clock_setting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ClockSetting, RefusesEverythingButHhMmSs) {
    const char* const refused[] = {
        "",         "24:00:00", "12:60:00",  "12:00:60", "99:99:99",     "1:02:03",
        "01:2:03",  "12-34-56", "12:34:56 ", " 12:34:5", "12:34:56:00",  "12:34",
        "aa:bb:cc", "-1:00:00", "12:34:5\n", "+1:02:03", "12%3A34%3A56",
    };
    for (const char* text : refused)
        EXPECT_FALSE(frontend::parseClock(text).has_value()) << "'" << text << "'";
    EXPECT_FALSE(frontend::parseClock(std::string("12:34:5\0", 8)).has_value()) << "a NUL";
    EXPECT_FALSE(frontend::parseClock(std::string("12:34:56\0garbage", 16)).has_value())
        << "text after a NUL";
}

TEST(ClockSetting, TakesEveryTimeOfDayFromMidnightToItsLastSecond) {
    const struct {
        const char* text;
        int hours, minutes, seconds;
    } taken[] = {{"00:00:00", 0, 0, 0}, {"23:59:59", 23, 59, 59}, {"12:34:56", 12, 34, 56}};
    for (const auto& each : taken) {
        std::optional<host::ClockTime> clock = frontend::parseClock(each.text);
        ASSERT_TRUE(clock.has_value()) << each.text;
        EXPECT_EQ(clock->hours, each.hours);
        EXPECT_EQ(clock->minutes, each.minutes);
        EXPECT_EQ(clock->seconds, each.seconds);
    }
}

} // namespace
