// Test entry point of every test executable that opens windows. It starts the toolkit
// with a running event loop, fails the test on a wx assert (a headless run would hang on
// its dialog) and sends wx logging to stderr. Listing the tests (ctest's discovery at
// build time) needs no display, so the toolkit is started only to run them.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>

#include <cstdio>

#include "support/FixedSession.h"
#include "support/GuiTest.h"

namespace {
void FailOnWxAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assert in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

// The test programs share a display among their tests (a shard runs many): each test starts
// with the pointer where a display of its own would have it.
class PointerAtTheStart : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { tlv::test::PointerToTheStart(); }
};

class GuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
    // Exceptions escaping a handler would otherwise end the process without a report.
    bool OnExceptionInMainLoop() override { throw; }
};

}  // namespace

int main(int argc, char** argv) {
    tlv::test::FixSession();
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit: is there a display?\n");
        return 2;
    }
    wxSetAssertHandler(FailOnWxAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    int status = 2;
    if (wxTheApp->CallOnInit()) {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        tlv::test::RunGuiStartHooks();
        testing::UnitTest::GetInstance()->listeners().Append(new PointerAtTheStart);
        status = RUN_ALL_TESTS();
        tlv::test::DestroyLeftoverWindows();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
