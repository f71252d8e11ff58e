/*
 * Exercises support::Result as a return type: a value is unwrapped, or a failure is handed up to
 * the caller with its text unchanged.
 */
#include "support/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

support::Result<int> half(int number) {
    if (number % 2 != 0)
        return support::failure(std::to_string(number) + " is odd");
    return number / 2;
}

support::Result<void> halfTwice(int number, int& out) {
    auto once = half(number);
    if (!once)
        return once.failure();
    auto twice = half(*once);
    if (!twice)
        return twice.failure();
    out = *twice;
    return {};
}

TEST(Result, CarriesTheValueOrTheReasonThroughCallers) {
    int quarter = 0;
    EXPECT_TRUE(halfTwice(12, quarter));
    EXPECT_EQ(quarter, 3);

    // 6 halves to 3, and halving 3 fails. The inner reason comes out unchanged, and out is not
    // assigned.
    auto failed = halfTwice(6, quarter);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "3 is odd");
}

TEST(Result, HoldsTypesThatOnlyMove) {
    support::Result<std::unique_ptr<int>> made = std::make_unique<int>(7);
    ASSERT_TRUE(made.has_value());
    // unique_ptr cannot be copied, so the Result is moved from to give its pointer up.
    std::unique_ptr<int> taken = std::move(made).value();
    EXPECT_EQ(*taken, 7);
}

} // namespace
