// Help opens the guide shipped in the program folder; when no browser takes it, a message
// gives the page's path.
#include "IPMHost/HelpPage.h"
#include "ModalDriver.h"

#include <gtest/gtest.h>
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

TEST(HelpPage, WithoutABrowserAMessageGivesThePath) {
    wxString message;
    ModalDriver driver({[&](MessageDialog* d) {
        message = d->GetMessage()->GetLabel();
        tlv::test::SaveScreenshot(d, "help-not-opened");
        Press(d, wxID_OK);
    }});
    EXPECT_FALSE(ShowHelp(nullptr, TLV_PROGRAM_FOLDER, [](const wxString&) { return false; }));
    EXPECT_EQ(driver.Met(), 1);
    EXPECT_TRUE(message.Contains(wxString(TLV_PROGRAM_FOLDER) + "/Help/index.html")) << message;
    // No guide at all: the same message, no browser asked.
    bool asked = false;
    ModalDriver again({[](MessageDialog* d) { Press(d, wxID_OK); }});
    EXPECT_FALSE(ShowHelp(nullptr, "/nonexistent", [&](const wxString&) { return asked = true; }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(again.Met(), 1);
}
