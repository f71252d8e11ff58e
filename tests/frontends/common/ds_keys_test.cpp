// The frontends' key table against the game's names for the key register's bits and against
// the page script's copy of it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "common/ds_keys.h"
#include "ds_services.h"

namespace {

using namespace frontend;

TEST(DsKeys, BitsAreTheKeyRegistersAsTheGameNamesThem) {
    const std::map<std::string, unsigned> game{
        {"a", KEY_A},         {"b", KEY_B},       {"select", KEY_SELECT}, {"start", KEY_START},
        {"right", KEY_RIGHT}, {"left", KEY_LEFT}, {"up", KEY_UP},         {"down", KEY_DOWN},
        {"r", KEY_R},         {"l", KEY_L}};
    std::uint16_t every = 0;
    for (std::size_t i = 0; i < dsKeys.size(); ++i) {
        EXPECT_EQ(dsKeys[i].bit, 1u << i) << dsKeys[i].name << " out of bit order";
        EXPECT_EQ(game.at(std::string(dsKeys[i].name)), dsKeys[i].bit) << dsKeys[i].name;
        every |= dsKeys[i].bit;
    }
    EXPECT_EQ(every, allKeys);
}

TEST(DsKeys, ThePageScriptHasTheSameTable) {
    std::ifstream file(ZQ_CONTROLS_JS);
    ASSERT_TRUE(file) << ZQ_CONTROLS_JS;
    std::stringstream text;
    text << file.rdbuf();
    std::smatch table;
    std::string script = text.str();
    ASSERT_TRUE(std::regex_search(script, table,
                                  std::regex(R"(const dsKeys = Object\.freeze\(\{([^}]*)\}\))")))
        << "no dsKeys table in " << ZQ_CONTROLS_JS;
    std::map<std::string, unsigned> page;
    std::string entries = table[1];
    std::regex entry(R"((\w+):\s*1\s*<<\s*(\d+)\s*,)");
    for (std::sregex_iterator it(entries.begin(), entries.end(), entry), end; it != end; ++it)
        page[(*it)[1]] = 1u << std::stoi((*it)[2]);
    std::map<std::string, unsigned> ours;
    for (const NamedKey& key : dsKeys)
        ours[std::string(key.name)] = key.bit;
    EXPECT_EQ(page, ours);
}

} // namespace
