// Tests that drive the game's functions directly, on a freshly powered-on host model whose
// keys the test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "host_model.h"

namespace test {

class ModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        keys_ = 0;
        host::setKeySource([this](std::uint64_t) { return keys_; });
        host::setFrameHook(nullptr);
        host::setVBlankWaitHook(nullptr);
        host::powerOn({12, 34, 56});
    }
    void TearDown() override { host::setKeySource(nullptr); }

    // Keys down from now on, in the key register's bit order.
    void press(std::uint16_t keys) { keys_ = keys; }

    std::uint16_t keys_ = 0;
};

} // namespace test
