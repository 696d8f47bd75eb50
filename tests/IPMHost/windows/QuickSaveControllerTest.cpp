// Quick-save slots on their panel: storing under a name (a taken one is named in the error
// and asked again with it in the field), Cancel writing nothing, loading a slot and the
// default's reset; after its dialogs, the strip's look of where the pointer is.
#include "IPMHost/QuickSaveController.h"
#include "ModalDriver.h"
#include "core/DynamicParameters.h"
#include "dialogs/QuickSaveSlotPanel.h"
#include "filter_interface/FilterInterface.h"
#include "platform/ImageFixtures.h"
#include "support/NamedInText.h"
#include "support/RealPointer.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <sys/stat.h>

using hosttest::ModalDriver;
using hosttest::Press;

namespace {

std::vector<std::string> g_notified;
int RecordNotify(FilterInterface*, void* request) {
    auto* r = static_cast<NotifyRequest*>(request);
    g_notified.push_back(std::string(r->name) + (r->oldValue || r->newValue ? " with values" : ""));
    return 0;
}

struct Slots {
    fixtures::TempDir dir;
    std::string folder = dir.File("talvane/quicksave");
    DynamicParametersHostIPM params;
    FilterInterface filter{};
    int invalidated = 0;
    wxFrame* frame;
    QuickSaveSlotPanel* panel;
    std::unique_ptr<QuickSaveController> slots;

    Slots() {
        filter.notify = RecordNotify;
        g_notified.clear();
        params.SetInt("tlv3::Sunshine.slider1val", 30, false);
        params.SetInt("tlv3::Fog.slider1val", 5, false);
        frame = new wxFrame(nullptr, wxID_ANY, "slots", wxPoint(60, 60), wxSize(260, 120));
        frame->SetBackgroundColour(wxColour(53, 53, 53));
        panel = new QuickSaveSlotPanel(frame, 77, 4, true, wxPoint(10, 10), wxDefaultSize, 0, "QuickSaveSlotPanel", true,
                                       "Default Settings", "empty", "Save");
        QuickSaveController::Context c;
        c.window = frame;
        c.parameters = &params;
        c.currentFilter = [] { return wxString("tlv3::Sunshine"); };
        c.instanceOf = [this](const wxString& id) { return id == "tlv3::Sunshine" ? &filter : nullptr; };
        c.invalidate = [this] { ++invalidated; };
        c.folder = folder;
        slots = std::make_unique<QuickSaveController>(c);
        frame->Show();
        tlv::test::PumpUntil([&] { return panel->IsShownOnScreen(); });
    }
    ~Slots() {
        frame->Destroy();
        tlv::test::PumpPending();
    }
    bool FileExists() const {
        struct stat st;
        return ::stat((folder + "/Sunshine.qss").c_str(), &st) == 0;
    }
};

}  // namespace

TEST(QuickSaveController, ATakenNameIsAskedAgainThenTheSlotIsWritten) {
    Slots s;
    s.panel->SetSlotName(1, "Cool");
    std::vector<wxString> seen;
    ModalDriver driver({
        [&](MessageDialog* d) {  // the name dialog proposes the slot's name; "Cool" is taken
            seen.push_back(d->GetText());
            d->SetText("Cool");
            Press(d, wxID_YES);
        },
        [&](MessageDialog* d) {
            wxString message = d->GetMessage()->GetLabel();
            message.Replace("\n", " ");  // the lines it was wrapped into
            seen.push_back(message);
            tlv::test::SaveScreenshot(d, "quicksave-name-taken");
            Press(d, wxID_OK);
        },
        [&](MessageDialog* d) {  // asked again with the refused name, to mend or type over
            seen.push_back(d->GetText());
            d->SetText("Warm");
            tlv::test::PumpPending();
            tlv::test::SaveScreenshot(d, "quicksave-slot-name");
            Press(d, wxID_YES);
        },
    });
    s.slots->Store(*s.panel, 2);
    EXPECT_EQ(driver.Met(), 3);
    const std::vector<wxString> expected = {
        "",
        "The name \"" + tlv::test::Named("Cool") +
            "\" cannot be used: slot 1 already has that name. Please choose a different name.",
        "Cool"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(s.panel->GetSlotName(2), "Warm");
    EXPECT_EQ(s.panel->GetSelectedSlot(), 2);
    ASSERT_TRUE(s.FileExists());
    wxFileConfig file("", "", wxString::FromUTF8(s.folder + "/Sunshine.qss"), "", wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(file.Read("__SLOTNAME2", ""), "Warm");
    EXPECT_EQ(file.ReadLong("tlv3::Sunshine[2].tlv3::Sunshine.slider1val", -1), 30);
    EXPECT_FALSE(file.HasEntry("tlv3::Sunshine[2].tlv3::Fog.slider1val"));

    // Another panel (the next start) shows the stored name; loading slot 2 brings 30 back.
    s.panel->SetSlotName(2, "");
    s.slots->Fill(*s.panel);
    EXPECT_EQ(s.panel->GetSlotName(2), "Warm");
    EXPECT_EQ(s.panel->GetSlotName(1), "");
    EXPECT_EQ(s.panel->GetSelectedSlot(), -1);
    s.params.SetInt("tlv3::Sunshine.slider1val", 0, false);
    s.slots->Load(2);
    EXPECT_EQ(s.params.GetInt("tlv3::Sunshine.slider1val"), 30);
    EXPECT_EQ(s.invalidated, 1);
    EXPECT_TRUE(g_notified.empty());
}

TEST(QuickSaveController, CancelWritesNothingAndKeepsThePanel) {
    Slots s;
    s.panel->SetSlotName(3, "Evening");
    s.panel->SelectSlot(1);
    ModalDriver driver({[](MessageDialog* d) {
        d->SetText("Changed");
        Press(d, wxID_CANCEL);
    }});
    s.slots->Store(*s.panel, 3);
    EXPECT_EQ(driver.Met(), 1);
    EXPECT_EQ(s.panel->GetSlotName(3), "Evening");
    EXPECT_EQ(s.panel->GetSelectedSlot(), 1);
    EXPECT_FALSE(s.FileExists());
    // An empty name is another empty slot's name: refused, then cancelled.
    ModalDriver empty({[](MessageDialog* d) {
                           d->SetText("");
                           Press(d, wxID_YES);
                       },
                       [](MessageDialog* d) { Press(d, wxID_OK); }, [](MessageDialog* d) { Press(d, wxID_CANCEL); }});
    s.slots->Store(*s.panel, 4);
    EXPECT_EQ(empty.Met(), 3);
    EXPECT_FALSE(s.FileExists());
}

TEST(QuickSaveController, TheDefaultSlotResetsTheFilterWithoutAFile) {
    Slots s;
    s.slots->Load(0);
    EXPECT_EQ(g_notified, std::vector<std::string>{"Reset"});
    EXPECT_EQ(s.invalidated, 1);
    struct stat st;
    EXPECT_NE(::stat(s.folder.c_str(), &st), 0);  // not even the folder was made
}

using tlv::test::PointerKept;
using tlv::test::PointerTo;

// The naming dialog takes the mouse while it runs: the pointer that leaves the strip meanwhile
// sends it nothing, and the set button stayed lit after the dialog was gone. Once the dialogs
// are done the strip shows where the pointer is: off it, or back on the button.
TEST(QuickSaveController, AfterItsDialogsTheStripShowsWhereThePointerIs) {
    const PointerKept kept;
    Slots s;
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return s.panel->HasButtonImages(); }));
    // Slot 2's set button, under the default row.
    const wxPoint onButton(s.panel->ButtonX() + 5, 2 * QuickSaveSlotPanel::kRowHeight + 7);
    const wxPoint over = s.panel->ClientToScreen(onButton);
    const wxPoint away = s.frame->GetScreenRect().GetBottomRight() + wxPoint(40, 40);
    const struct {
        const char* where;
        wxPoint end;
        int hovered;
    } cases[] = {{"the pointer left", away, -1}, {"the pointer came back", over, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(PointerTo(over));
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(onButton);
        s.panel->GetEventHandler()->ProcessEvent(motion);
        ASSERT_EQ(s.panel->GetHoveredRow(), 2);
        ModalDriver driver({[&](MessageDialog* d) {
            EXPECT_TRUE(PointerTo(c.end));
            Press(d, wxID_CANCEL);
        }});
        s.slots->Store(*s.panel, 2);
        ASSERT_EQ(driver.Met(), 1);
        EXPECT_EQ(s.panel->GetHoveredRow(), c.hovered);
    }
}
