// Screenshot names: date and time, then a number for a second shot in the same second.
#include <gtest/gtest.h>

#include "desktop/screenshot.h"

namespace {

TEST(ScreenshotName, DateTimeThenTryNumber) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 22;
    when.tm_hour = 17;
    when.tm_min = 5;
    when.tm_sec = 9;
    EXPECT_EQ(desktop::screenshotName(when, 1), "zovrantequimbles-20261222-170509.png");
    EXPECT_EQ(desktop::screenshotName(when, 2), "zovrantequimbles-20261222-170509-2.png");
    EXPECT_EQ(desktop::screenshotName(when, 12), "zovrantequimbles-20261222-170509-12.png");
}

} // namespace
