// Where the screens go for a given window: whole-factor scales, centred, the gap scaled too; and
// the scale a window opens at on displays from 1024x768 to 3840x2160, high-DPI or not, with a
// scale asked for that is too large.
#include <gtest/gtest.h>

#include <optional>

#include "common/screen_layout.h"

namespace {

using frontend::layoutForWindow;
using frontend::Rect;
using frontend::ScreenLayout;
using frontend::Size;

// Feeds window and display sizes to the layout functions and compares the scales and rectangles
// that come out with literal numbers. The first tests go from a window to its layout and from a
// scale to its window, then check that the two agree. The later ones add the help line, the choice
// between stacked and side by side, and the scale a new window opens at. The tests share only
// constant tables, so they can run in any order.
struct LayoutCase {
    const char* name;
    Size window;
    ScreenLayout expected;
};

// {scale, picture, upper, lower}
const LayoutCase layoutCases[] = {
    {"exact scale 1", {256, 392}, {1, {0, 0, 256, 392}, {0, 0, 256, 192}, {0, 200, 256, 192}}},
    {"default window, scale 2",
     {512, 784},
     {2, {0, 0, 512, 784}, {0, 0, 512, 384}, {0, 400, 512, 384}}},
    {"odd size just short of scale 2: scale 1 centred, odd pixel right and below",
     {511, 783},
     {1, {127, 195, 256, 392}, {127, 195, 256, 192}, {127, 395, 256, 192}}},
    {"wide and odd: the height decides",
     {1001, 800},
     {2, {244, 8, 512, 784}, {244, 8, 512, 384}, {244, 408, 512, 384}}},
    {"tall and odd: the width decides",
     {777, 3001},
     {3, {4, 912, 768, 1176}, {4, 912, 768, 576}, {4, 1512, 768, 576}}},
    {"too small for scale 1: scale 1, cropped evenly",
     {200, 300},
     {1, {-28, -46, 256, 392}, {-28, -46, 256, 192}, {-28, 154, 256, 192}}},
    {"too small by an odd amount: the extra pixel is cropped right and below",
     {255, 391},
     {1, {0, 0, 256, 392}, {0, 0, 256, 192}, {0, 200, 256, 192}}},
    {"empty window",
     {0, 0},
     {1, {-128, -196, 256, 392}, {-128, -196, 256, 192}, {-128, 4, 256, 192}}},
    {"fullscreen 1920x1080",
     {1920, 1080},
     {2, {704, 148, 512, 784}, {704, 148, 512, 384}, {704, 548, 512, 384}}},
    {"fullscreen 1366x768: only scale 1 fits the height",
     {1366, 768},
     {1, {555, 188, 256, 392}, {555, 188, 256, 192}, {555, 388, 256, 192}}},
    {"fullscreen 3840x2160",
     {3840, 2160},
     {5, {1280, 100, 1280, 1960}, {1280, 100, 1280, 960}, {1280, 1100, 1280, 960}}},
};

// One scale of the stacked picture is 256 x 392: two screens of 192 lines and a gap of 8. In 777 x
// 3001 the width holds 3 and the height 7, so the scale is 3 and the picture 768 x 1176. Its
// corner is at (777 - 768) / 2 = 4 and (3001 - 1176) / 2 = 912, and the lower screen starts 200 x
// 3 further down, at 1512. Halves round toward zero: 255 - 256 = -1 gives the offset 0.
TEST(ScreenLayout, PlacesBothScreensInEveryWindow) {
    for (const LayoutCase& c : layoutCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layoutForWindow(c.window), c.expected);
    }
}

// Side by side a scale is 520 x 192 (256 + 8 + 256), and the help line adds 20 to the height of
// either arrangement. Scale 3 stacked with the line is 3 x (392 + 20) = 1236 high, scale 4 side by
// side 4 x (192 + 20) = 848.
TEST(ScreenLayout, AWindowAtAScaleIsItsArrangementsPictureAndHelpLineThatManyTimes) {
    using frontend::Arrangement;
    const struct {
        int scale;
        bool hint;
        Arrangement arrangement;
        Size expected;
    } table[] = {
        {1, false, Arrangement::stacked, {256, 392}},
        {2, false, Arrangement::stacked, {512, 784}},
        {3, true, Arrangement::stacked, {768, 1236}},
        {1, false, Arrangement::sideBySide, {520, 192}},
        {2, true, Arrangement::sideBySide, {1040, 424}},
        {4, true, Arrangement::sideBySide, {2080, 848}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << row.scale << (row.hint ? ", help" : "")
                     << (row.arrangement == Arrangement::stacked ? ", stacked" : ", side by side"));
        EXPECT_EQ(frontend::windowSizeForScale(row.scale, row.hint, row.arrangement), row.expected);
    }
}

// Holds windowSizeForScale and layoutForWindow to the same sizes: a window made for a scale must
// give that scale back, with no border left around the picture.
TEST(ScreenLayout, EveryScaleFillsItsOwnWindowExactly) {
    for (int scale = 1; scale <= 16; ++scale) {
        Size window = frontend::windowSizeForScale(scale);
        ScreenLayout layout = layoutForWindow(window);
        EXPECT_EQ(layout.scale, scale);
        EXPECT_EQ(layout.picture, (Rect{0, 0, window.width, window.height}));
        // The gap, scaled, separates the screens and nothing else does.
        EXPECT_EQ(layout.lower.y - (layout.upper.y + layout.upper.height),
                  frontend::screenGap * scale);
        // One pixel less either way and the scale drops.
        EXPECT_EQ(frontend::scaleForWindow({window.width - 1, window.height}),
                  std::max(1, scale - 1));
        EXPECT_EQ(frontend::scaleForWindow({window.width, window.height - 1}),
                  std::max(1, scale - 1));
    }
}

// In 1920 x 1080 the height holds 412 twice, so picture and line take 824 together and start at
// (1080 - 824) / 2 = 128, against 148 without the line. The line follows at 128 + 784 = 912, 20 x
// 2 high.
TEST(ScreenLayout, TheHelpLineGoesUnderThePictureAndCountsInTheScale) {
    // 256 x 412 per scale with the line: 2 fits 512 x 824 exactly, one pixel less and it is 1.
    EXPECT_EQ(frontend::windowSizeForScale(2, true), (Size{512, 824}));
    EXPECT_EQ(layoutForWindow({512, 824}, true),
              (ScreenLayout{
                  2, {0, 0, 512, 784}, {0, 0, 512, 384}, {0, 400, 512, 384}, {0, 784, 512, 40}}));
    EXPECT_EQ(layoutForWindow({512, 823}, true).scale, 1);
    // Centred together: the picture sits higher than it would alone.
    EXPECT_EQ(layoutForWindow({1920, 1080}, true), (ScreenLayout{2,
                                                                 {704, 128, 512, 784},
                                                                 {704, 128, 512, 384},
                                                                 {704, 528, 512, 384},
                                                                 {704, 912, 512, 40}}));
}

// 1366x768 leaves room of about 1229 x 691. Stacked with the help line fits once (691 / 412), side
// by side twice (1229 / 520), so side by side wins. In 520 x 212 stacked does not fit at all, yet
// its scale would be reported as 1 too; the choice must see that difference before the minimum of
// 1 hides it. In 100 x 100 neither fits, which is a tie.
TEST(ScreenLayout, SideBySideWhereItGivesTheLargerScaleStackedOnATie) {
    using frontend::Arrangement;
    using frontend::LayoutChoice;
    const struct {
        const char* name;
        Size area;
        bool hint;
        Arrangement expected;
        int scale;
    } table[] = {
        // The room a new window may take on common displays (nine tenths of each side).
        {"1366x768", frontend::roomForWindow({1366, 768}, 1), true, Arrangement::sideBySide, 2},
        {"1280x720", frontend::roomForWindow({1280, 720}, 1), true, Arrangement::sideBySide, 2},
        {"1920x1080", frontend::roomForWindow({1920, 1080}, 1), true, Arrangement::sideBySide, 3},
        {"1280x1024: 2 either way", frontend::roomForWindow({1280, 1024}, 1), true,
         Arrangement::stacked, 2},
        {"2560x1440", frontend::roomForWindow({2560, 1440}, 1), true, Arrangement::sideBySide, 4},
        // Fullscreen takes the whole display.
        {"fullscreen 1920x1080", {1920, 1080}, true, Arrangement::sideBySide, 3},
        {"fullscreen 1366x768", {1366, 768}, false, Arrangement::sideBySide, 2},
        {"a phone upright", {1080, 2340}, false, Arrangement::stacked, 4},
        {"too small for either: a tie at 1", {100, 100}, true, Arrangement::stacked, 1},
        // A window opened side by side at scale 1, where stacked would be cropped.
        {"a window side by side at 1", {520, 212}, true, Arrangement::sideBySide, 1},
        {"a window stacked at 1", {256, 412}, true, Arrangement::stacked, 1},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        Arrangement chosen = frontend::arrangementFor(LayoutChoice::automatic, row.area, row.hint);
        EXPECT_EQ(chosen, row.expected);
        EXPECT_EQ(frontend::scaleForWindow(row.area, row.hint, chosen), row.scale);
        // A fixed choice ignores the area, also in the rows where automatic picks the other
        // arrangement.
        EXPECT_EQ(frontend::arrangementFor(LayoutChoice::stacked, row.area, row.hint),
                  Arrangement::stacked);
        EXPECT_EQ(frontend::arrangementFor(LayoutChoice::sideBySide, row.area, row.hint),
                  Arrangement::sideBySide);
    }
    // Side by side the lower screen stands right of the upper, a gap between.
    EXPECT_EQ(layoutForWindow({1040, 424}, true, Arrangement::sideBySide),
              (ScreenLayout{2,
                            {0, 0, 1040, 384},
                            {0, 0, 512, 384},
                            {528, 0, 512, 384},
                            {0, 384, 1040, 40},
                            Arrangement::sideBySide}));
}

// On 3840x2160 unscaled, 2130 usable lines would hold 412 five times, but nine tenths of them,
// 1917, hold it 4 times. That margin is why the expected scale is 4.
TEST(ScreenLayout, ANewWindowTakesTheLargestScaleThatFitsWithRoomToSpare) {
    const struct {
        const char* name;
        Size usable; // in window coordinates
        // Real pixels in one unit of window coordinates. Scales count real pixels, so at 2 pixels
        // per point scale 3 is 768 x 1236 pixels and a window of 384 x 618.
        int pixelsPerPoint;
        // Empty when no scale was asked for, and the largest that fits is taken. An asked scale
        // that fits is kept even where a larger one would fit.
        std::optional<int> asked;
        bool hint;
        // The flag is true only where an asked scale had to give way. A display too small for
        // scale 1 leaves it false when nothing was asked.
        frontend::ScaleChoice expected;
        Size window; // in window coordinates
    } table[] = {
        {"1024x768", {1024, 740}, 1, {}, true, {1, false}, {256, 412}},
        {"1280x1024", {1280, 996}, 1, {}, true, {2, false}, {512, 824}},
        {"1366x768", {1366, 740}, 1, {}, true, {1, false}, {256, 412}},
        {"1920x1080", {1920, 1050}, 1, {}, true, {2, false}, {512, 824}},
        {"1920x1080 without the help line", {1920, 1050}, 1, {}, false, {2, false}, {512, 784}},
        {"2560x1440", {2560, 1410}, 1, {}, true, {3, false}, {768, 1236}},
        {"3840x2160, 192 dpi, unscaled", {3840, 2130}, 1, {}, true, {4, false}, {1024, 1648}},
        {"3840x2160 scaled by 2: whole factors of real pixels",
         {1920, 1065},
         2,
         {},
         true,
         {4, false},
         {512, 824}},
        {"3840x2160 scaled by 2, scale 3 asked: an odd factor of real pixels",
         {1920, 1065},
         2,
         3,
         true,
         {3, false},
         {384, 618}},
        {"1280x1024, scale 4 asked: lowered", {1280, 996}, 1, 4, true, {2, true}, {512, 824}},
        {"1280x1024, scale 1 asked: kept", {1280, 996}, 1, 1, true, {1, false}, {256, 412}},
        {"1024x768, scale 16 asked: lowered to 1",
         {1024, 740},
         1,
         16,
         false,
         {1, true},
         {256, 392}},
        {"a display smaller than scale 1: still 1",
         {200, 200},
         1,
         {},
         true,
         {1, false},
         {256, 412}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        frontend::ScaleChoice choice =
            frontend::chooseScale(row.usable, row.pixelsPerPoint, row.asked, row.hint);
        EXPECT_EQ(choice.scale, row.expected.scale);
        EXPECT_EQ(choice.lowered, row.expected.lowered);
        Size window = frontend::windowPointsForScale(choice.scale, row.pixelsPerPoint, row.hint);
        EXPECT_EQ(window, row.window);
        // The window's real pixels show the picture at the chosen scale.
        Size pixels{window.width * row.pixelsPerPoint, window.height * row.pixelsPerPoint};
        EXPECT_EQ(frontend::scaleForWindow(pixels, row.hint), choice.scale);
    }
}

// Fitted: the largest size with the picture's shape, whatever the whole factors leave.
TEST(ScreenLayout, FittedThePictureTakesTheLimitingSideWhole) {
    using frontend::Arrangement;
    using frontend::Rect;
    using frontend::Sizing;
    const struct {
        const char* name;
        Size window;
        bool hint;
        Arrangement arrangement;
        int scale;
        bool fitted;
        Rect picture;
        Rect lower;
        Rect hintLine;
    } table[] = {
        {"1366x768 side by side, help line: the width whole",
         {1366, 768},
         true,
         Arrangement::sideBySide,
         2,
         true,
         {0, 106, 1366, 504},
         {693, 106, 672, 504},
         {0, 610, 1366, 52}},
        {"1920x1080 side by side",
         {1920, 1080},
         false,
         Arrangement::sideBySide,
         3,
         true,
         {0, 186, 1920, 708},
         {974, 186, 945, 708},
         {}},
        {"a phone upright, stacked: the width whole",
         {1080, 1920},
         true,
         Arrangement::stacked,
         4,
         true,
         {0, 91, 1080, 1653},
         {0, 934, 1080, 810},
         {0, 1744, 1080, 85}},
        {"an exact factor is the whole layout",
         {768, 1236},
         true,
         Arrangement::stacked,
         3,
         false,
         {0, 0, 768, 1176},
         {0, 600, 768, 576},
         {0, 1176, 768, 60}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        frontend::ScreenLayout layout =
            frontend::layoutForWindow(row.window, row.hint, row.arrangement, Sizing::fit);
        EXPECT_EQ(layout.scale, row.scale);
        EXPECT_EQ(layout.fitted, row.fitted);
        EXPECT_EQ(layout.picture, row.picture);
        EXPECT_EQ(layout.lower, row.lower);
        EXPECT_EQ(layout.helpLine, row.hintLine);
        Size content{layout.picture.width, layout.picture.height + layout.helpLine.height};
        EXPECT_EQ(frontend::fittedSize(row.window, row.hint, row.arrangement), content);
        if (!row.fitted) {
            EXPECT_EQ(layout, frontend::layoutForWindow(row.window, row.hint, row.arrangement));
        }
    }
    // Smaller than scale 1, it is cropped as with whole factors.
    EXPECT_EQ(frontend::layoutForWindow({200, 200}, false, Arrangement::stacked, Sizing::fit),
              frontend::layoutForWindow({200, 200}, false, Arrangement::stacked));
}

TEST(ScreenLayout, FittedTheArrangementIsTheOneThatShowsTheScreensLarger) {
    using frontend::Arrangement;
    using frontend::LayoutChoice;
    using frontend::Sizing;
    // 1366x768: 2.6 side by side against 1.9 stacked; whole, 2 against 1 alike. 1280x1024
    // without the help line: 2.46 side by side, 2.61 stacked, where whole factors tie at 2.
    EXPECT_EQ(frontend::arrangementFor(LayoutChoice::automatic, {1366, 768}, true, Sizing::fit),
              Arrangement::sideBySide);
    EXPECT_EQ(frontend::arrangementFor(LayoutChoice::automatic, {1280, 1024}, false, Sizing::fit),
              Arrangement::stacked);
    EXPECT_EQ(frontend::arrangementFor(LayoutChoice::sideBySide, {1280, 1024}, false, Sizing::fit),
              Arrangement::sideBySide);
}

} // namespace

// Every shape a frontend draws, at a scale from an origin: the rectangles it draws at, the gap
// it fills between the screens, and the whole it takes (the window's texture, the core's frame).
TEST(ScreenLayout, EveryShapeAtAScalePlacesTheScreensTheGapAndTheHelpLine) {
    using frontend::Arrangement;
    using frontend::PictureShape;
    const struct {
        const char* name;
        PictureShape shape;
        int scale;
        int left, top;
        ScreenLayout expected;
        Rect gap;
        Size content;
    } table[] = {
        {"stacked, no gap: the runner's PNG",
         {Arrangement::stacked, false, false},
         1,
         0,
         0,
         {1, {0, 0, 256, 384}, {0, 0, 256, 192}, {0, 192, 256, 192}},
         {0, 192, 256, 0},
         {256, 384}},
        {"stacked with the gap",
         {Arrangement::stacked, true, false},
         1,
         0,
         0,
         {1, {0, 0, 256, 392}, {0, 0, 256, 192}, {0, 200, 256, 192}},
         {0, 192, 256, 8},
         {256, 392}},
        {"side by side, no gap: the core's",
         {Arrangement::sideBySide, false, false},
         1,
         0,
         0,
         {1, {0, 0, 512, 192}, {0, 0, 256, 192}, {256, 0, 256, 192}, {}, Arrangement::sideBySide},
         {256, 0, 0, 192},
         {512, 192}},
        {"side by side with the gap and the help line, at 3 from (10, 20)",
         {Arrangement::sideBySide, true, true},
         3,
         10,
         20,
         {3,
          {10, 20, 1560, 576},
          {10, 20, 768, 576},
          {802, 20, 768, 576},
          {10, 596, 1560, 60},
          Arrangement::sideBySide},
         {778, 20, 24, 576},
         {1560, 636}},
        {"stacked with the gap and the help line, at 2",
         {Arrangement::stacked, true, true},
         2,
         0,
         0,
         {2, {0, 0, 512, 784}, {0, 0, 512, 384}, {0, 400, 512, 384}, {0, 784, 512, 40}},
         {0, 384, 512, 16},
         {512, 824}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        ScreenLayout layout = frontend::layoutAtScale(row.scale, row.shape, row.left, row.top);
        EXPECT_EQ(layout, row.expected);
        EXPECT_EQ(layout.gap(), row.gap);
        EXPECT_EQ((Size{layout.content().width, layout.content().height}), row.content);
        EXPECT_EQ(frontend::contentSize(row.shape),
                  (Size{row.content.width / row.scale, row.content.height / row.scale}));
    }
}
