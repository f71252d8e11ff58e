// W's settings as every program reads and names them.
#include <gtest/gtest.h>

#include "common/where_settings.h"

namespace {

TEST(WhereSettings, CountsFromOneToEveryThingOfAFieldAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<int> count;
    } cases[] = {
        {"1", 1},
        {"5", 5},
        {"21", 21},
        {"0", std::nullopt},
        {"22", std::nullopt},
        {"05", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"5 ", std::nullopt},
        {"five", std::nullopt},
        {"100", std::nullopt},
        {"+5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::parseWhereCount(c.text), c.count) << '"' << c.text << '"';
}

TEST(WhereSettings, UntouchedFirstOrOnlyNamedAsRead) {
    EXPECT_EQ(frontend::parseWhereUntouched("first"), false);
    EXPECT_EQ(frontend::parseWhereUntouched("only"), true);
    for (const char* refused : {"", "First", "all", "only ", "yes"})
        EXPECT_EQ(frontend::parseWhereUntouched(refused), std::nullopt) << '"' << refused << '"';
    for (bool only : {false, true})
        EXPECT_EQ(frontend::parseWhereUntouched(frontend::whereUntouchedName(only)), only);
    EXPECT_EQ(frontend::whereSettingsLine({}), "W lists 5 things, untouched ones first.");
    EXPECT_EQ(frontend::whereSettingsLine({.count = 1, .untouchedOnly = true}),
              "W lists 1 thing, untouched ones only.");
}

} // namespace
