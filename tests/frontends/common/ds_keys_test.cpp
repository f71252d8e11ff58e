// The frontends' key table against the game's names for the key register's bits.
#include <gtest/gtest.h>

#include <map>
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
        EXPECT_EQ(keyIndex(dsKeys[i].bit), i) << dsKeys[i].name;
        every |= dsKeys[i].bit;
    }
    EXPECT_EQ(every, allKeys);
}

} // namespace
