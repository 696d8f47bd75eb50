// The effective tool of each tool under the modifier keys, display modes and buttons.
#include <gtest/gtest.h>

#include "preview/PreviewTools.h"

namespace T = PreviewTools;

// Calls the function directly, so each row is one complete input. In the rows with a button held,
// the expected tool equals the current one whatever the keys say; the other rows pass 0 as
// current.
TEST(PreviewTools, EffectiveToolTable) {
    const int S = T::kSpace, C = T::kControl, A = T::kAlt, Sh = T::kShift;
    // Mode and keys act together: Space turns the custom tool into the hand in mode 0 but leaves
    // it in mode 1, while the loupe gives way to the hand even there.
    struct Case {
        int tool, displayMode, modifiers;
        bool held;
        int current, expected;
    } cases[] = {
        {T::kNone, 1, 0, false, 0, T::kArrow},  // the navigator's preview: arrow when fitted
        {T::kNone, 0, 0, false, 0, T::kHand},
        {T::kNone, 0, S | C, false, 0, T::kHand},
        {T::kArrow, 0, 0, false, 0, T::kArrow},
        {T::kArrow, 0, S, false, 0, T::kHand},
        {T::kArrow, 0, C, false, 0, T::kArrow},
        {T::kArrow, 0, S | C, false, 0, T::kLoupe},
        {T::kHand, 0, C, false, 0, T::kArrow},
        {T::kHand, 0, A | Sh, false, 0, T::kHand},  // Alt and Shift do not switch
        {T::kLoupe, 0, 0, false, 0, T::kLoupe},
        {T::kLoupe, 1, S, false, 0, T::kHand},
        {T::kArrow, 0, S, true, T::kArrow, T::kArrow},  // Space while a button is held waits for the release
        {T::kArrow, 0, 0, true, T::kHand, T::kHand},    // and letting it go too
        {T::kCustom, 0, 0, false, 0, T::kCustom},
        {T::kCustom, 0, S, false, 0, T::kHand},
        {T::kCustom, 1, S, false, 0, T::kCustom},
        {T::kCustom, 0, S, true, T::kCustom, T::kCustom},
        {T::kNavigatorCustom, 1, 0, false, 0, T::kArrow},
        {T::kNavigatorCustom, 0, 0, false, 0, T::kCustom},
        {T::kNavigatorCustom, 0, S, false, 0, T::kHand},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the message prints the inputs
    // because the failing line is the same for all rows.
    for (const Case& c : cases)
        EXPECT_EQ(T::EffectiveTool(c.tool, c.displayMode, c.modifiers, c.held, c.current), c.expected)
            << "tool " << c.tool << " mode " << c.displayMode << " keys " << c.modifiers << " held " << c.held;
}

TEST(PreviewTools, RubberBandCursorAndThreshold) {
    EXPECT_EQ(T::RubberBandCursor({10, 10}, {20, 20}), T::kCursorDiagonalDown);
    // Dragging up and left gives offsets of -10 and -10, the same diagonal as +10 and +10.
    EXPECT_EQ(T::RubberBandCursor({10, 10}, {0, 0}), T::kCursorDiagonalDown);
    EXPECT_EQ(T::RubberBandCursor({10, 10}, {20, 0}), T::kCursorDiagonalUp);
    // With no horizontal offset neither diagonal fits, and the upward one is expected.
    EXPECT_EQ(T::RubberBandCursor({10, 10}, {10, 20}), T::kCursorDiagonalUp);
    // Exactly four pixels gives 16, which must still count as a click.
    EXPECT_FALSE(T::BeyondBandThreshold({0, 0}, {4, 0}));
    EXPECT_FALSE(T::BeyondBandThreshold({0, 0}, {0, -4}));
    EXPECT_TRUE(T::BeyondBandThreshold({0, 0}, {3, 3}));  // 18 > 16
}
