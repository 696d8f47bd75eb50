// Help opens the guide shipped in the program folder; when no browser takes it, a message
// gives the page's path.
#include "IPMHost/HelpPage.h"
#include "ModalDriver.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/stattext.h>

using hosttest::ModalDriver;
using hosttest::Press;

TEST(HelpPage, TheShippedGuideGoesToTheBrowser) {
    std::vector<wxString> opened;
    EXPECT_TRUE(ShowHelp(nullptr, TLV_PROGRAM_FOLDER, [&](const wxString& url) {
        opened.push_back(url);
        return true;
    }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].StartsWith("file:///"));
    EXPECT_TRUE(opened[0].EndsWith("/Help/index.html"));
}

namespace {
// Counts the messages that reach the log (the toolkit shows each error in a box of its own).
class CountingLog : public wxLog {
public:
    int errors = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Warning) ++errors;
    }
};
}  // namespace

TEST(HelpPage, WithoutABrowserAMessageGivesThePath) {
    wxString message;
    ModalDriver driver({[&](MessageDialog* d) {
        message = d->GetMessage()->GetLabel();
        tlv::test::SaveScreenshot(d, "help-not-opened");
        Press(d, wxID_OK);
    }});
    // The toolkit's launcher logs its own failure, which would be a second box: ours alone shows.
    CountingLog counting;
    wxLog* before = wxLog::SetActiveTarget(&counting);
    EXPECT_FALSE(ShowHelp(nullptr, TLV_PROGRAM_FOLDER, [](const wxString& url) {
        wxLogError("Failed to open URL \"%s\" in default browser.", url);
        return false;
    }));
    wxLog::FlushActive();
    wxLog::SetActiveTarget(before);
    EXPECT_EQ(counting.errors, 0);
    EXPECT_EQ(driver.Met(), 1);
    EXPECT_TRUE(message.Contains(wxString(TLV_PROGRAM_FOLDER) + "/Help/index.html")) << message;
    // No guide at all: the same message, no browser asked.
    bool asked = false;
    ModalDriver again({[](MessageDialog* d) { Press(d, wxID_OK); }});
    EXPECT_FALSE(ShowHelp(nullptr, "/nonexistent", [&](const wxString&) { return asked = true; }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(again.Met(), 1);
}
