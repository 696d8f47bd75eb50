// Test entry point of every test executable that opens windows. It starts the toolkit
// with a running event loop, fails the test on a wx assert (a headless run would hang on
// its dialog) and on a warning of GTK's, and sends wx logging to stderr. Listing the tests (ctest's discovery at
// build time) needs no display, so the toolkit is started only to run them.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>

#include <glib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/FixedSession.h"
#include "support/GuiTest.h"

namespace {
void FailOnWxAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assert in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

// GTK's warnings (its g_critical and g_warning: a misuse of it, or a fault) reach a user's
// terminal as "Gtk-CRITICAL **" and "Gtk-WARNING **" lines: each fails the running test, or the
// program where it comes between tests. They are still written where GLib writes them.
std::atomic<int> warningsBetweenTests{0};

GLogWriterOutput FailOnToolkitWarning(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    const GLogWriterOutput written = g_log_writer_default(level, fields, count, nullptr);
    const bool critical = (level & G_LOG_LEVEL_CRITICAL) != 0;
    if (!critical && (level & G_LOG_LEVEL_WARNING) == 0) return written;
    const auto field = [&](const char* key) {
        for (gsize i = 0; i < count; ++i)
            if (std::strcmp(fields[i].key, key) == 0 && fields[i].value) {
                const auto* text = static_cast<const char*>(fields[i].value);
                return fields[i].length < 0 ? std::string(text) : std::string(text, std::size_t(fields[i].length));
            }
        return std::string();
    };
    if (field("GLIB_DOMAIN") != "Gtk") return written;
    const std::string line = std::string(critical ? "Gtk-CRITICAL" : "Gtk-WARNING") + ": " + field("MESSAGE");
    if (testing::UnitTest::GetInstance()->current_test_info()) {
        ADD_FAILURE() << "the toolkit warned: " << line;
    } else {
        ++warningsBetweenTests;
        std::fprintf(stderr, "the toolkit warned between tests: %s\n", line.c_str());
    }
    return written;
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
    g_log_set_writer_func(FailOnToolkitWarning, nullptr, nullptr);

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
    return warningsBetweenTests > 0 ? 1 : status;
}
