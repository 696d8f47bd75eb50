// The test mains (support/TestMain.cpp, support/GuiTestMain.cpp) fail the test on a failed check
// of the toolkit's: without that, the check would go by unseen, or a window test would hang on
// the toolkit's box. Built into a program of each main, the suite named after it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/debug.h>

#include <thread>

// Failed on a thread of its own: the toolkit's own handler, in place of the main's, says the
// check on the terminal there and goes on (it puts up no box off the GUI thread), so that a
// main without its handler fails here at once rather than hang.
TEST(TLV_TEST_MAIN_SUITE, AFailedCheckOfTheToolkitFailsTheTest) {
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([] { wxFAIL_MSG("a check that fails"); }).join(),
                                           "a check that fails");
}
