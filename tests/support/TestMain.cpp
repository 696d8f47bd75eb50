// Test entry point shared by every non-GUI test executable.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include "support/FixedSession.h"

namespace {
// Reports a failure at the assert's own file and line; the test then runs on.
void FailOnWxAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assert in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}
}  // namespace

int main(int argc, char** argv) {
    tlv::test::FixSession();
    testing::InitGoogleTest(&argc, argv);
    // Lives until main returns, so wxWidgets stays initialized through every test.
    wxInitializer wx;
    if (!wx.IsOk()) return 2;
    wxSetAssertHandler(FailOnWxAssert);
    // SetActiveTarget hands back the previous target, which is then the caller's to delete.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return RUN_ALL_TESTS();
}
