// The window-test main starts each test with the pointer in the middle of the screen, as a
// display of its own would have it, wherever the test before it on the same display left the
// pointer: a later test that needs its window to become the active one (without a window
// manager the keyboard follows the pointer) does not hang on an earlier test's pointer. The two
// tests run in this order in one program, as a shard runs them.
#include <gtest/gtest.h>
#include <wx/utils.h>

#include "support/RealPointer.h"

TEST(GuiTestMain, ATestLeavesThePointerInACorner) {
    ASSERT_TRUE(tlv::test::PointerTo(wxPoint(1, 1)));
}

TEST(GuiTestMain, TheNextTestStartsWithThePointerInTheMiddle) {
    const wxSize screen = wxGetDisplaySize();
    EXPECT_EQ(wxGetMousePosition(), wxPoint(screen.x / 2, screen.y / 2));
}
