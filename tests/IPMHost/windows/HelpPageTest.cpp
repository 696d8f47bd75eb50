// Help opens the guide shipped in the program folder; when no browser takes it, a message
// gives the page's path, also when the desktop's opener starts and then finds no browser.
#include "IPMHost/HelpPage.h"
#include "ModalDriver.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

using hosttest::ModalDriver;
using hosttest::Press;

TEST(HelpPage, TheShippedGuideGoesToTheBrowser) {
    std::vector<wxString> opened;
    EXPECT_TRUE(ShowHelp(nullptr, TLV_PROGRAM_FOLDER, [&](const wxString& url, const BrowserEnded&) {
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
    EXPECT_FALSE(ShowHelp(nullptr, TLV_PROGRAM_FOLDER, [](const wxString& url, const BrowserEnded&) {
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
    EXPECT_FALSE(ShowHelp(nullptr, "/nonexistent", [&](const wxString&, const BrowserEnded&) { return asked = true; }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(again.Met(), 1);
}

namespace {
// An xdg-open of the test's own, first on PATH while it lives: it notes the page it was asked
// to open and exits with `status` (xdg-open's 3: no program takes the page).
class FakeOpener {
public:
    explicit FakeOpener(int status) {
        char folder[] = "/tmp/tlv-opener-XXXXXX";
        dir_ = ::mkdtemp(folder);
        std::ofstream(dir_ + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << dir_ << "/asked'\nexit "
                                          << status << "\n";
        ::chmod((dir_ + "/xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        path_ = path ? path : "";
        ::setenv("PATH", (dir_ + ":" + path_).c_str(), 1);
    }
    ~FakeOpener() {
        ::setenv("PATH", path_.c_str(), 1);
        std::remove((dir_ + "/asked").c_str());
        std::remove((dir_ + "/xdg-open").c_str());
        ::rmdir(dir_.c_str());
    }
    std::string Asked() const {
        std::ostringstream text;
        text << std::ifstream(dir_ + "/asked").rdbuf();
        return text.str();
    }

private:
    std::string dir_, path_;
};
}  // namespace

// The opener's exit status, awaited while the window goes on, tells whether it opened the page.
TEST(HelpPage, TheDesktopsOpenerIsAskedAndItsExitStatusTellsWhetherItOpenedThePage) {
    for (const int status : {0, 3, 4}) {
        SCOPED_TRACE(status);
        FakeOpener fake(status);
        std::optional<bool> opened;
        ASSERT_TRUE(LaunchBrowser("file:///the%20guide/index.html", [&](bool o) { opened = o; }));
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return opened.has_value(); })) << "the opener's end was not told";
        EXPECT_EQ(*opened, status == 0);
        EXPECT_EQ(fake.Asked(), "/the guide/index.html") << "a page of this machine goes by its path";
    }
}

// xdg-open is there but finds no browser: it starts, then ends with an error, and the message
// with the page's path follows, as where there is no opener at all.
TEST(HelpPage, AnOpenerThatFindsNoBrowserBringsTheMessageWithThePath) {
    FakeOpener fake(3);
    wxString message;
    ModalDriver driver({[&](MessageDialog* d) {
        message = d->GetMessage()->GetLabel();
        Press(d, wxID_OK);
    }});
    EXPECT_TRUE(ShowHelp(nullptr, TLV_PROGRAM_FOLDER)) << "the opener started";
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return driver.Met() == 1; })) << "Help did nothing";
    EXPECT_TRUE(message.Contains(wxString(TLV_PROGRAM_FOLDER) + "/Help/index.html")) << message;
    EXPECT_TRUE(fake.Asked().find("/Help/index.html") != std::string::npos) << fake.Asked();
}
