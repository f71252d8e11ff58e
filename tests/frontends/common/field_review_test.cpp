// The review of the field: the cursor's moves and edges, the words for each cell, and the field
// as numbered rows.
#include <gtest/gtest.h>

#include "common/ds_keys.h"
#include "common/field_review.h"

namespace {

using frontend::FieldReview;
using frontend::FieldView;

// The robot at column 3, row 2 (from 1), beside the field's left edge.
FieldView smallField() {
    return {true,
            2,
            1,
            {
                {5, 1, 'M'},
                {0, 0, '.', true},
                {1, 3, 'M', true},
                {31, 22, 'k'},
            }};
}

TEST(FieldReview, EachCellIsToldWithWhatLiesThereNamedAsWhereAmINamesIt) {
    FieldView field = smallField();
    struct Case {
        int column, row;
        const char* words;
    } cases[] = {
        {2, 1, "Robot, column 3, row 2."},
        {5, 1, "'M' (1 of 2), untouched, column 6, row 2."},
        {1, 3, "'M' (2 of 2), touched, column 2, row 4."},
        {0, 0, "'.' (dot), touched, column 1, row 1."},
        {31, 22, "'k', untouched, column 32, row 23."}, // kitten or not, no word says
        {4, 4, "Empty, column 5, row 5."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::cellWords(c.column, c.row, field), c.words);
}

TEST(FieldReview, StartsAtTheRobotMovesCellByCellAndHoldsAtTheEdges) {
    FieldView field = smallField();
    FieldReview review;
    EXPECT_FALSE(review.active());
    EXPECT_EQ(review.toggle(field),
              "Review: the arrows move over the field, R or Escape ends. Robot, column 3, row 2.");
    EXPECT_TRUE(review.active());
    struct Step {
        std::uint16_t keys;
        const char* words;
    } steps[] = {
        {frontend::keyRight, "Empty, column 4, row 2."},
        {frontend::keyDown | frontend::keyLeft, "Empty, column 3, row 3."},
        {frontend::keyDown | frontend::keyLeft, "'M' (2 of 2), touched, column 2, row 4."},
        {frontend::keyLeft, "Empty, column 1, row 4."},
        {frontend::keyLeft, "Edge. Empty, column 1, row 4."},
        {frontend::keyUp | frontend::keyLeft, "Edge. Empty, column 1, row 3."},
        {frontend::keyUp, "Empty, column 1, row 2."},
        {frontend::keyUp, "'.' (dot), touched, column 1, row 1."},
        {frontend::keyUp, "Edge. '.' (dot), touched, column 1, row 1."},
        {frontend::keyStart, "'.' (dot), touched, column 1, row 1."}, // no direction: stays
    };
    for (const Step& step : steps)
        EXPECT_EQ(review.move(step.keys, field), step.words);
    EXPECT_EQ(review.column(), 0);
    EXPECT_EQ(review.row(), 0);
    // The far corner holds too.
    FieldReview far;
    far.start({true, 31, 22, {}});
    EXPECT_EQ(far.move(frontend::keyDown | frontend::keyRight, {true, 31, 22, {}}),
              "Edge. Robot, column 32, row 23.");
    EXPECT_EQ(review.toggle(field), "Review ended.");
    EXPECT_FALSE(review.active());
}

TEST(FieldReview, NoReviewWithoutAFieldAndOneEndsWhenItsFieldGoes) {
    FieldReview review;
    EXPECT_EQ(review.toggle(FieldView{}), "Nothing to review until a field is shown.");
    EXPECT_FALSE(review.active());
    review.start(smallField());
    EXPECT_EQ(review.fieldChanged(smallField()), std::nullopt);
    EXPECT_EQ(review.fieldChanged(FieldView{}),
              "Nothing to review until a field is shown. Review ended.");
    EXPECT_EQ(review.fieldChanged(FieldView{}), std::nullopt); // said once
    review.start(smallField());
    EXPECT_EQ(review.move(frontend::keyUp, FieldView{}),
              "Nothing to review until a field is shown. Review ended.");
    EXPECT_FALSE(review.active());
    // Started again, it starts where the robot now is.
    FieldView moved = smallField();
    moved.robotX = 7;
    review.start(moved);
    EXPECT_EQ(review.here(moved), "Robot, column 8, row 2.");
}

TEST(FieldReview, TheFieldRowsAreNumberedAsTheFieldCountsThem) {
    std::vector<std::string> upper(24, std::string(32, ' '));
    upper[0] = "zovrantequimbles for DS.        ";
    upper[1] = "T    ;                   $      ";
    upper[12] = "              K        M        ";
    upper[23] = "/                               ";
    std::vector<std::string> rows = frontend::numberedRows(upper);
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_EQ(rows[0], "Row  1: T    ;                   $");
    EXPECT_EQ(rows[1], "Row  2:");
    EXPECT_EQ(rows[11], "Row 12:               K        M");
    EXPECT_EQ(rows[22], "Row 23: /");
}

} // namespace
