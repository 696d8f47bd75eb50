// OK, Cancel and every other way of closing: what each writes to the settings, that an
// end under way ignores a second OK or Cancel, that a close waits for a filter job in
// flight and never happens under an open dialog; the settings dialog's OK relabels the
// tabs; files that failed to load are reported in one message.
#include "IPMHost/ImageReading.h"
#include "MainWindowScene.h"

#include "IPMHost/SettingsDialog.h"
#include "IPMHost/windows/ModalDriver.h"
#include "controls/FoldPanel.h"
#include "controls/Notebook.h"
#include "controls/RoundEdgeControls.h"
#include "dialogs/DialogButtonPanel.h"
#include "dialogs/MessageText.h"
#include "dialogs/QuickSaveSlotPanel.h"
#include "dialogs/WindowGeometry.h"
#include "preview/FilterThreadManager.h"
#include "preview/Navigator.h"
#include "support/HangGuard.h"
#include "support/NamedInText.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>

using mainwindow::Scene;
using mainwindow::SceneOptions;

namespace {

std::set<std::string> Keys(wxConfigBase& config) {
    std::set<std::string> keys;
    wxString name;
    long cookie = 0;
    config.SetPath("/");
    for (bool more = config.GetFirstEntry(name, cookie); more; more = config.GetNextEntry(name, cookie))
        keys.insert(name.ToStdString());
    return keys;
}

const std::set<std::string> kGeometry = {"DialogX", "DialogY", "DialogWidth", "DialogHeight", "DisplayWidth",
                                         "DisplayHeight"};

// The layouts the toolkit makes of text, counted with the bytes of text laid out: every measure
// of a piece of text and every label's layout passes its text to Pango's entry below, which this
// program stands in for.
std::atomic<size_t> layouts{0}, laidOut{0};

}  // namespace

struct _PangoLayout;
extern "C" void pango_layout_set_text(_PangoLayout* layout, const char* text, int length) {
    using Entry = void (*)(_PangoLayout*, const char*, int);
    static const Entry pango = reinterpret_cast<Entry>(::dlsym(RTLD_NEXT, "pango_layout_set_text"));
    ++layouts;
    laidOut += length < 0 ? std::strlen(text) : size_t(length);
    pango(layout, text, length);
}

TEST(MainWindowClosing, CancelKeepsOnlyTheGeometry) {
    Scene scene;
    scene.Show();
    scene.Window()->GetSidePanel()->OpenSection(scene.Window()->GetQuickSavePanel(), true);
    scene.Settings().DeleteAll();
    mainwindow::Press(scene.Window(), kIdCancel);
    EXPECT_EQ(Keys(scene.Settings()), kGeometry);
    tlv::test::PumpUntil([&] { return scene.Closed(); });
    EXPECT_TRUE(scene.Closed());
}

TEST(MainWindowClosing, OkStoresTheViewTheSectionsAndTheFavourites) {
    SceneOptions o;
    // A stored text without its last comma: the last piece is an id too.
    o.settings = [](wxConfigBase& c) { c.Write("FavoriteFilters", "tlv3::Ink,tlv3::Fog"); };
    Scene scene(o);
    scene.Show();
    IPMHostDialog* w = scene.Window();
    ASSERT_EQ(w->GetFavorites().size(), 2u);
    w->GetSidePanel()->OpenSection(w->GetQuickSavePanel(), true);
    w->GetNavigatorSection()->OpenSection(w->GetNavigator(), false);
    scene.Settings().DeleteAll();
    mainwindow::Press(w, kIdOK);
    EXPECT_EQ(w->GetPendingEndCode(), 5100);
    std::set<std::string> keys = Keys(scene.Settings());
    for (const char* key : {"ShowQSS", "ShowLoupe", "FavoriteFilters", "Zoom", "PreviewMode", "Tool",
                            "ShowFilterbrowser", "DialogWidth"})
        EXPECT_EQ(keys.count(key), 1u) << key;
    EXPECT_EQ(scene.Settings().ReadLong("ShowQSS", -1), 1);
    EXPECT_EQ(scene.Settings().ReadLong("ShowLoupe", -1), 0);
    EXPECT_EQ(scene.Settings().Read("FavoriteFilters"), "tlv3::Ink,tlv3::Fog,");

    // The end is under way: a second OK, a Cancel and the window manager do nothing, not
    // even write.
    scene.Settings().DeleteAll();
    mainwindow::Press(w, kIdOK);
    mainwindow::Press(w, kIdCancel);
    EXPECT_TRUE(mainwindow::WindowManagerClose(w));
    EXPECT_FALSE(scene.Closed());
    EXPECT_TRUE(Keys(scene.Settings()).empty());
    EXPECT_EQ(w->GetPendingEndCode(), 5100);
    // The OK run then writes the image and closes the window.
    EXPECT_TRUE(tlv::test::PumpUntil([&] { return scene.Closed(); }));
}

// With no image to write (the sample copies failed, say), OK is greyed: Return, which is OK
// from a settled field, and the OK command do nothing, and the window stays.
TEST(MainWindowClosing, WithNoImageReturnAndOkDoNothing) {
    SceneOptions o;
    o.images = 0;
    Scene scene(o);
    scene.Show();
    IPMHostDialog* w = scene.Window();
    ASSERT_FALSE(wxWindow::FindWindowByName("OK", w->GetButtonRow())->IsEnabled());
    ASSERT_FALSE(w->GetCurrentFilterId().empty());
    for (const int code : {WXK_RETURN, WXK_NUMPAD_ENTER}) {
        wxKeyEvent enter(wxEVT_CHAR_HOOK);
        enter.m_keyCode = code;
        enter.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(enter);
    }
    mainwindow::Press(w, kIdOK);
    tlv::test::PumpPending();
    EXPECT_EQ(w->GetPendingEndCode(), 0) << "no OK run began";
    EXPECT_FALSE(scene.Closed());
}

TEST(MainWindowClosing, TheWindowManagersCloseGoesTheWayOfCancel) {
    Scene scene;
    scene.Show();
    scene.Settings().DeleteAll();
    EXPECT_TRUE(mainwindow::WindowManagerClose(scene.Window()));  // vetoed: the window closes itself
    EXPECT_EQ(Keys(scene.Settings()), kGeometry);
    tlv::test::PumpUntil([&] { return scene.Closed(); });
    EXPECT_TRUE(scene.Closed());
}

// A close while the preview's job runs waits for it; OK, Cancel and the window manager
// meanwhile change nothing; the job's end closes the window.
TEST(MainWindowClosing, ACloseWaitsForTheJobInFlight) {
    SceneOptions o;
    o.width = 3000;
    o.height = 2000;
    o.parameters = [](DynamicParameters& p) { p.SetString("SelectedFilter", "tlv3::GlamourGlow", false); };
    Scene scene(o);
    scene.Show();
    IPMHostDialog* w = scene.Window();
    FilterThreadManager* jobs = w->GetJobManager();
    if (!jobs->IsBusy()) {
        w->Invalidate(true);
        tlv::test::PumpUntil([&] { return jobs->IsBusy(); });
    }
    ASSERT_TRUE(jobs->IsBusy());
    mainwindow::Press(w, kIdCancel);
    EXPECT_EQ(w->GetPendingEndCode(), 5101);
    mainwindow::Press(w, kIdOK);
    mainwindow::Press(w, kIdCancel);
    EXPECT_TRUE(mainwindow::WindowManagerClose(w));
    EXPECT_EQ(w->GetPendingEndCode(), 5101);
    EXPECT_FALSE(scene.Closed());
    tlv::test::PumpUntil([&] { return scene.Closed(); });
    EXPECT_TRUE(scene.Closed());
}

TEST(MainWindowClosing, NoCloseUnderAnOpenDialog) {
    Scene scene;
    scene.Show();
    IPMHostDialog* w = scene.Window();
    int pendingInside = -1;
    bool vetoedInside = false;
    hosttest::ModalDriverOf<SettingsDialog> driver({[&](SettingsDialog* d) {
        mainwindow::Press(w, kIdCancel);
        w->CloseDialog();
        vetoedInside = mainwindow::WindowManagerClose(w);
        pendingInside = w->GetPendingEndCode();
        d->EndModal(kIdCancel);
    }});
    mainwindow::Press(w, kIdSettingsButton);
    EXPECT_EQ(driver.Met(), 1);
    EXPECT_EQ(pendingInside, 0);
    EXPECT_TRUE(vetoedInside);
    tlv::test::PumpPending();
    EXPECT_FALSE(scene.Closed());
    // Once the dialog is gone, Cancel closes.
    mainwindow::Press(w, kIdCancel);
    tlv::test::PumpUntil([&] { return scene.Closed(); });
    EXPECT_TRUE(scene.Closed());
}

// The settings dialog's OK relabels the tabs from the order it stored; Cancel leaves them.
TEST(MainWindowClosing, SettingsOkRelabelsTheTabs) {
    Scene scene;
    scene.Show();
    IPMHostDialog* w = scene.Window();
    for (int result : {kIdCancel, kIdOK}) {
        hosttest::ModalDriverOf<SettingsDialog> driver({[&](SettingsDialog* d) {
            scene.Settings().Write("CategoryTabs", "3120456");
            d->EndModal(result);
        }});
        mainwindow::Press(w, kIdSettingsButton);
        EXPECT_EQ(driver.Met(), 1);
        EXPECT_EQ(w->GetCategoryTabs()->GetTab(1)->GetLabel(), result == kIdOK ? "Portrait" : "Traditional");
    }
}

TEST(MainWindowClosing, LoadFailuresAreReportedInOneMessageEachWithItsReason) {
    struct Case {
        std::vector<std::pair<const char*, int>> files;  // as reported: a path and its LoadResult
        std::string expected;
        const char* screenshot;
    };
    using tlv::test::NamedUtf8;
    const Case cases[] = {
        {{{"/photos/a.jpg", LoadMemory}},
         "The file " + NamedUtf8("a.jpg") +
             " could not be opened because the file is too big or there was not enough memory to process the file.",
         "mainwindow-load-failed"},
        {{{"/photos/a.gif", LoadFileFormat}, {"/photos/b.tif", LoadPages}, {"/photos/c.png", LoadTransparency}},
         "The following files could not be opened:\n" + NamedUtf8("a.gif") + ": its file format is not supported\n" +
             NamedUtf8("b.tif") + ": it holds several pages, and only a single picture can be written back\n" +
             NamedUtf8("c.png") + ": it contains transparency information",
         "mainwindow-load-failed-multi"},
        // Names in Latin-1, in a folder named so too: each byte that is no UTF-8 shows as U+FFFD.
        {{{"/f\xf6to/caf\xe9.jpg", LoadFileFormat}, {"/f\xf6to/r\xe9sum\xe9.png", LoadTransparency}},
         "The following files could not be opened:\n" + NamedUtf8("caf\xEF\xBF\xBD.jpg") +
             ": its file format is not supported\n" + NamedUtf8("r\xEF\xBF\xBDsum\xEF\xBF\xBD.png") +
             ": it contains transparency information",
         nullptr},
        {{{"a.jpg", LoadAccess}, {"b.tif", LoadNoImagingComponent}},
         "The image could not be loaded because the program's image reader could not be started. Please reinstall the "
         "program and try again.",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Scene scene;
        scene.Show();
        wxString shown;
        hosttest::ModalDriver driver({[&](MessageDialog* d) {
            shown = d->GetMessage()->GetLabel();
            if (c.screenshot) tlv::test::SaveScreenshot(d, c.screenshot);
        }});
        for (std::size_t i = 0; i < c.files.size(); ++i)
            scene.Window()->ReportLoadFailure(c.files[i].first, c.files[i].second, i + 1 == c.files.size());
        tlv::test::PumpUntil([&] { return driver.Met() > 0 && !shown.empty(); });
        tlv::test::PumpPending();
        EXPECT_EQ(driver.Met(), 1);
        // The dialog wraps long lines at spaces; each file keeps a line of its own.
        wxString flat = shown, expected = wxString::FromUTF8(c.expected);
        flat.Replace("\n", " ");
        expected.Replace("\n", " ");
        EXPECT_EQ(flat.utf8_string(), expected.utf8_string());
        if (c.files.size() == 3) {
            EXPECT_TRUE(shown.Contains("\n" + tlv::test::Named("a.gif") + ": ") &&
                        shown.Contains("\n" + tlv::test::Named("c.png") + ": "))
                << shown;
        }
    }
}

// Counts and ends the messages that come up over `under` while it lives, from a timer of its
// own: the modal driver's does not tick while its action runs.
struct MessagesOver {
    explicit MessagesOver(const MessageDialog* under) {
        timer.Bind(wxEVT_TIMER, [this, under](wxTimerEvent&) {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* m = dynamic_cast<MessageDialog*>(top); m && m != under && m->IsModal()) {
                    ++count;
                    m->EndModal(wxID_OK);
                }
        });
        timer.Start(10);
    }
    wxTimer timer;
    int count = 0;
};

// One message at a time: files that fail while the message is up (later starts' photos) join
// it, told as one start's files are; it grows about its middle and, longer than the screen's
// work area, scrolls with its button on the screen. Once it is answered, the next failure has a
// message of its own.
TEST(MainWindowClosing, FailuresWhileTheLoadFailureMessageIsUpJoinIt) {
    using tlv::test::NamedUtf8;
    Scene scene;
    scene.Show();
    IPMHostDialog* w = scene.Window();
    const auto shownMessages = [] {
        int shown = 0;
        for (const wxWindow* top : wxTopLevelWindows) shown += dynamic_cast<const MessageDialog*>(top) && top->IsShown();
        return shown;
    };
    const auto flat = [](MessageDialog* d) {
        wxString text = d->GetMessage()->GetLabel();
        text.Replace("\n", " ");
        return text.utf8_string();
    };
    // The failures' notifications are handled here, inside the message's loop: each joins it.
    // A message that came up over it instead is counted and ended.
    const auto joined = [&](MessageDialog* d) {
        ASSERT_EQ(w->GetLoadFailureMessage(), d);
        const MessagesOver stray(d);
        const int& over = stray.count;
        const wxRect first = d->GetScreenRect();
        w->ReportLoadFailure("/photos/b.gif", LoadFileFormat, true);
        w->GetEventHandler()->ProcessPendingEvents();
        ASSERT_EQ(over, 0) << "a second message came up over the first";
        ASSERT_EQ(flat(d), "The following files could not be opened: " + NamedUtf8("a.jpg") +
                               ": it holds several pages, and only a single picture can be written back " +
                               NamedUtf8("b.gif") + ": its file format is not supported");
        const wxRect grown = d->GetScreenRect();
        EXPECT_GT(grown.height, first.height);
        EXPECT_NEAR(grown.y + grown.height / 2.0, first.y + first.height / 2.0, 1.0);
        // Many more: the list names as many as the screen shows whole, then how many more; the
        // dialog stays on the screen.
        for (int i = 0; i < 150; ++i)
            w->ReportLoadFailure("/photos/holiday-" + std::to_string(i) + ".gif", LoadFileFormat, true);
        w->GetEventHandler()->ProcessPendingEvents();
        EXPECT_EQ(over, 0);
        EXPECT_EQ(shownMessages(), 1);
        const std::string text = flat(d);
        EXPECT_NE(text.find(NamedUtf8("holiday-0.gif")), std::string::npos);
        EXPECT_EQ(text.find(NamedUtf8("holiday-149.gif")), std::string::npos);
        // a.jpg, b.gif and the holiday photos: each named ends with its isolate's end.
        const std::string nameEnd = ".gif\xe2\x81\xa9";
        int named = 1;
        for (size_t at = text.find(nameEnd); at != std::string::npos; at = text.find(nameEnd, at + 1)) ++named;
        const size_t more = text.rfind(" and ");
        ASSERT_NE(more, std::string::npos) << text;
        EXPECT_EQ(text.substr(more), " and " + std::to_string(152 - named) + " more files") << text;
        EXPECT_FALSE(d->GetMessageArea()->Scrolls());
        EXPECT_TRUE(geometry::WorkArea(d).Contains(d->GetScreenRect())) << d->GetScreenRect().height;
        tlv::test::SaveScreenshot(d, "mainwindow-load-failed-joined");
    };
    std::string second;
    hosttest::ModalDriver driver({joined, [&](MessageDialog* d) { second = flat(d); }});
    w->ReportLoadFailure("/photos/a.jpg", LoadPages, true);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return driver.Met() >= 1 && !w->GetLoadFailureMessage(); }));
    w->ReportLoadFailure("/photos/c.png", LoadTransparency, true);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return !second.empty() && !w->GetLoadFailureMessage(); }));
    EXPECT_EQ(driver.Met(), 2);
    EXPECT_EQ(second,
              "The file " + NamedUtf8("c.png") + " could not be opened because it contains transparency information.");
}

// A thousand photos whose names run to thousands of letters (paths that do not exist) fail one
// after another while the message is up. Each joins it at the same cost, however many came
// before: the toolkit lays out no more text for the thousandth than for the ones that filled the
// list. The message names as many as the screen shows whole, each name shortened in its middle
// to a line, then how many more; the photo handed over again is named once.
TEST(MainWindowClosing, AThousandLongNamesEachJoinTheMessageAtTheSameCost) {
    Scene scene;
    scene.Show();
    IPMHostDialog* w = scene.Window();
    const size_t before = layouts;
    w->GetTextExtent("a measure");
    ASSERT_GT(layouts, before) << "the toolkit's layouts are not counted here";
    const auto path = [](int i) {
        return "/gone/" + std::to_string(i) + "-" + std::string(3000, char('a' + i % 26)) + "-" + std::to_string(i) +
               ".jpg";
    };
    // The layouts each failure took, and the text they laid out.
    std::vector<std::pair<size_t, size_t>> cost;
    std::string text;
    bool scrolls = true, inside = false;
    hosttest::ModalDriver driver({[&](MessageDialog* d) {
        // A message whose cost grows with its list would take hours: it fails within the guard.
        const auto guard = std::chrono::steady_clock::now() + tlv::test::kHangGuard;
        for (int i = 1; i < 1000 && std::chrono::steady_clock::now() < guard; ++i) {
            const size_t start = layouts, bytes = laidOut;
            w->ReportLoadFailure(path(i), LoadAccess, true);
            w->GetEventHandler()->ProcessPendingEvents();
            cost.emplace_back(layouts - start, laidOut - bytes);
        }
        w->ReportLoadFailure(path(0), LoadAccess, true);
        w->GetEventHandler()->ProcessPendingEvents();
        text = d->GetMessage()->GetLabel().utf8_string();
        scrolls = d->GetMessageArea()->Scrolls();
        inside = geometry::WorkArea(d).Contains(d->GetScreenRect());
        tlv::test::SaveScreenshot(d, "mainwindow-load-failed-thousand");
    }});
    w->ReportLoadFailure(path(0), LoadAccess, true);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return driver.Met() >= 1 && !w->GetLoadFailureMessage(); }));
    ASSERT_EQ(cost.size(), 999u) << "the failures took longer than the guard";
    // Failures 200 to 299 and the last hundred: the list is full by the 200th on any screen, and
    // the count at its end has three digits in both.
    const auto most = [&](size_t from, size_t to) {
        std::pair<size_t, size_t> m{0, 0};
        for (size_t i = from; i < to; ++i) m = {std::max(m.first, cost[i].first), std::max(m.second, cost[i].second)};
        return m;
    };
    const auto [middle, middleBytes] = most(199, 299);
    const auto [last, lastBytes] = most(899, 999);
    EXPECT_LE(last, middle) << "layouts for each of the 200th to the 300th: " << middle << ", of the last: " << last;
    EXPECT_LE(lastBytes, middleBytes) << "bytes for each of the 200th to the 300th: " << middleBytes
                                      << ", of the last: " << lastBytes;
    EXPECT_GT(middle, 0u);
    // Each name it names keeps its beginning and its end, shortened between them.
    int named = 0;
    for (size_t at = text.find(".jpg\xe2\x81\xa9:"); at != std::string::npos; at = text.find(".jpg\xe2\x81\xa9:", at + 1))
        ++named;
    EXPECT_GT(named, 1);
    EXPECT_EQ(text.find(std::string(100, 'b')), std::string::npos) << "a name was not shortened";
    const size_t begins = text.find("\xe2\x81\xa8" "1-bbb"), ends = text.find("bbb-1.jpg\xe2\x81\xa9");
    ASSERT_TRUE(begins != std::string::npos && ends != std::string::npos && begins < ends) << text.substr(0, 400);
    EXPECT_NE(text.substr(begins, ends - begins).find("\xe2\x80\xa6"), std::string::npos) << text.substr(0, 400);
    std::string flat = text;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    const std::string end = " and " + std::to_string(1000 - named) + " more files";
    EXPECT_EQ(flat.substr(flat.size() - std::min(flat.size(), end.size())), end) << "the photo handed over twice counted twice";
    EXPECT_FALSE(scrolls);
    EXPECT_TRUE(inside);
}

// A failure that comes while another of the window's dialogs is up (a question, a note) waits
// for it: one message at a time. It comes up once that one is answered.
TEST(MainWindowClosing, AFailureWhileAnotherMessageIsUpWaitsForIt) {
    Scene scene;
    scene.Show();
    IPMHostDialog* w = scene.Window();
    MessageDialog other(w, "Note", "Another message of the window's", 0);
    int over = 0;  // messages that came up over the other
    wxString failure;
    hosttest::ModalDriver driver({[&](MessageDialog* d) {
                                      ASSERT_EQ(d, &other);
                                      const MessagesOver stray(d);
                                      w->ReportLoadFailure("/photos/a.jpg", LoadPages, true);
                                      // Its notification is handled here, inside this message's loop.
                                      w->GetEventHandler()->ProcessPendingEvents();
                                      over = stray.count;
                                      d->EndModal(wxID_OK);
                                  },
                                  [&](MessageDialog* d) { failure = d->GetMessage()->GetLabel(); }});
    other.ShowModal();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return over > 0 || (!failure.empty() && !w->GetLoadFailureMessage()); }));
    EXPECT_EQ(over, 0) << "the failure's message came up over the other";
    EXPECT_EQ(driver.Met(), 2);
    EXPECT_NE(failure.Find("a.jpg"), wxNOT_FOUND) << failure;
}
