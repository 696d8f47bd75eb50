// What the user sees when a file of the program's cannot be written, where a file stands in
// the place of the folder the file goes into: a quick-save slot's Save and the settings
// dialog's OK, while the window stays, and every way of closing the main window. The program's
// own message names the file and the cause, once for each thing lost; the slot strip keeps
// what it held, the dialog's choices still apply, and a closing window goes once its message
// is answered.
#include "IPMHost/mainwindow/MainWindowScene.h"

#include "IPMHost/QuickSaveController.h"
#include "IPMHost/SettingsChoices.h"
#include "IPMHost/SettingsDialog.h"
#include "ModalDriver.h"
#include "controls/ComboBox.h"
#include "core/DynamicParameters.h"
#include "dialogs/QuickSaveSlotPanel.h"
#include "platform/ImageFixtures.h"
#include "platform/SettingsStore.h"
#include "support/NamedInText.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/stattext.h>

using hosttest::ModalDriver;
using hosttest::ModalDriverOf;
using hosttest::Press;

namespace {

// The message's text as it reads, its lines joined.
wxString MessageOf(MessageDialog* d) {
    wxString message = d->GetMessage()->GetLabel();
    message.Replace("\n", " ");
    return message;
}

}  // namespace

TEST(OwnFileNotWritten, ASlotThatCannotBeSavedIsToldOnceAndTheStripKeepsWhatItHeld) {
    fixtures::TempDir dir;
    const std::string usersFile = "a file of the user's\n";
    fixtures::WriteBytes(dir.File("talvane"), {usersFile.begin(), usersFile.end()});
    DynamicParametersHostIPM params;
    params.SetInt("tlv3::Sunshine.slider1val", 30, false);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "slots", wxPoint(60, 60), wxSize(260, 120));
    auto* panel = new QuickSaveSlotPanel(frame, 77, 4, true, wxPoint(10, 10), wxDefaultSize, 0, "QuickSaveSlotPanel",
                                         true, "Default Settings", "empty", "Save");
    QuickSaveController::Context context;
    context.window = frame;
    context.parameters = &params;
    context.currentFilter = [] { return wxString("tlv3::Sunshine"); };
    context.folder = dir.File("talvane/quicksave");
    const QuickSaveController slots(context);
    frame->Show();
    tlv::test::PumpUntil([&] { return panel->IsShownOnScreen(); });
    panel->SetSlotName(1, "Cool");
    panel->SelectSlot(1);

    std::vector<wxString> messages;
    const auto name = [](const wxString& text) {
        return [text](MessageDialog* d) {
            d->SetText(text);
            Press(d, wxID_YES);
        };
    };
    const auto message = [&](MessageDialog* d) {
        messages.push_back(MessageOf(d));
        tlv::test::SaveScreenshot(d, "quicksave-slot-not-written");
        Press(d, wxID_OK);
    };
    {
        ModalDriver driver({name("Warm"), message});
        slots.Store(*panel, 2);
        EXPECT_EQ(driver.Met(), 2);
    }
    const wxString file = wxString::FromUTF8(dir.File("talvane/quicksave/Sunshine.qss"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The quick save slot \"" + tlv::test::Named("Warm") + "\" could not be saved in " +
                               tlv::test::Named(file) +
                               ": a file is in the place of a folder. The slot is left as it was.");
    EXPECT_EQ(panel->GetSlotName(2), "");
    EXPECT_EQ(panel->GetSelectedSlot(), 1);
    // The same file again: the strip goes back as before, and the user is not told twice.
    {
        ModalDriver driver({name("Evening"), message});
        slots.Store(*panel, 3);
        EXPECT_EQ(driver.Met(), 1);
    }
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(panel->GetSlotName(3), "");
    EXPECT_EQ(fixtures::ReadBytes(dir.File("talvane")), std::vector<uint8_t>(usersFile.begin(), usersFile.end()));
    frame->Destroy();
    tlv::test::PumpPending();
}

TEST(OwnFileNotWritten, TheSettingsDialogsOkSaysTheChoicesAreNotKeptAndTheyStillApply) {
    fixtures::TempDir dir;
    const std::string usersFile = "a file of the user's\n";
    fixtures::WriteBytes(dir.File("talvane"), {usersFile.begin(), usersFile.end()});
    auto store = platform::OpenSettingsFile(platform::kSettingsFileName, dir.File("talvane"), dir.File("machine"));
    wxConfigBase* old = wxConfigBase::Set(store.get());
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
    std::vector<wxString> messages;
    int result = 0;
    for (int time = 0; time < 2; ++time) {
        SettingsDialog dialog(nullptr, order);
        ModalDriverOf<SettingsDialog> ok({[](SettingsDialog* d) {
            d->GetChoice(kChoiceZoom)->SetSelection(1);
            Press(d, wxID_OK);
        }});
        ModalDriver message({[&](MessageDialog* d) {
            messages.push_back(MessageOf(d));
            tlv::test::SaveScreenshot(d, "settings-not-written");
            Press(d, wxID_OK);
        }});
        result = dialog.ShowModal();
        EXPECT_EQ(result, wxID_OK);
    }
    wxConfigBase::Set(old);
    const wxString file = wxString::FromUTF8(dir.File("talvane/settings.conf"));
    EXPECT_EQ(messages, std::vector<wxString>{"The settings could not be saved in " + tlv::test::Named(file) +
                                              ": a file is in the place of a folder. The choices made here apply "
                                              "until the program ends, but they are not kept for the next start."})
        << "told once";
    EXPECT_EQ(store->ReadLong("ZoomDefault", -5), StoredFromEntry(kChoiceZoom, 1)) << "the choice applies";
    EXPECT_EQ(fixtures::ReadBytes(dir.File("talvane")), std::vector<uint8_t>(usersFile.begin(), usersFile.end()));
}

// Cancel, the window manager's close and a close that waits for the preview's job each save the
// window's place, and where that cannot be written the user reads so over the window before it
// goes; the window goes once the message is answered. The settings dialog's message of the same
// file told of the choices, not of the window's place: the close tells it all the same.
TEST(OwnFileNotWritten, ACloseSaysOverTheWindowThatItsPlaceIsNotKeptAndGoesOnceAnswered) {
    struct Case {
        const char* name;
        bool jobInFlight;     // the close waits for the preview's job
        bool windowManager;   // the window manager's close, else Cancel
        bool settingsFirst;   // the settings dialog's OK told of the same file first
    };
    const Case cases[] = {
        {"Cancel", false, false, false},
        {"the window manager's close", false, true, false},
        {"Cancel while the preview's job runs", true, false, false},
        {"Cancel after the settings dialog told of the file", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempDir dir;
        const std::string usersFile = "a file of the user's\n";
        fixtures::WriteBytes(dir.File("talvane"), {usersFile.begin(), usersFile.end()});
        auto store = platform::OpenSettingsFile(platform::kSettingsFileName, dir.File("talvane"), dir.File("machine"));
        mainwindow::SceneOptions o;
        // The window takes the store it finds as it is built: this one, which cannot write.
        o.settings = [&](wxConfigBase&) { wxConfigBase::Set(store.get()); };
        if (c.jobInFlight) {
            o.width = 3000;
            o.height = 2000;
            o.parameters = [](DynamicParameters& p) { p.SetString("SelectedFilter", "tlv3::GlamourGlow", false); };
        }
        mainwindow::Scene scene(o);
        scene.Show();
        IPMHostDialog* w = scene.Window();
        std::vector<wxString> messages;
        bool jobBusyAtMessage = true, windowShownAtMessage = false;
        const auto answer = [&](MessageDialog* d) {
            messages.push_back(MessageOf(d));
            jobBusyAtMessage = w->GetJobManager()->IsBusy();
            windowShownAtMessage = w->IsShownOnScreen();
            tlv::test::SaveScreenshot(d, "close-settings-not-written");
            Press(d, wxID_OK);
        };
        if (c.settingsFirst) {
            ModalDriverOf<SettingsDialog> ok({[](SettingsDialog* d) { Press(d, wxID_OK); }});
            ModalDriver told({answer});
            mainwindow::Press(w, kIdSettingsButton);
            ASSERT_EQ(told.Met(), 1);
        }
        FilterThreadManager* jobs = w->GetJobManager();
        if (c.jobInFlight && !jobs->IsBusy()) {
            w->Invalidate(true);
            tlv::test::PumpUntil([&] { return jobs->IsBusy(); });
            ASSERT_TRUE(jobs->IsBusy());
        }
        ModalDriver driver({answer});
        if (c.windowManager)
            mainwindow::WindowManagerClose(w);
        else
            mainwindow::Press(w, kIdCancel);
        if (c.jobInFlight) {
            EXPECT_EQ(w->GetPendingEndCode(), 5101) << "the close waits for the job";
        }
        tlv::test::PumpUntil([&] { return scene.Closed(); });
        EXPECT_TRUE(scene.Closed()) << "the window goes once the message is answered";
        EXPECT_EQ(driver.Met(), 1);
        const wxString file = wxString::FromUTF8(dir.File("talvane/settings.conf"));
        ASSERT_EQ(messages.size(), c.settingsFirst ? 2u : 1u);
        EXPECT_EQ(messages.back(), "The settings could not be saved in " + tlv::test::Named(file) +
                                       ": a file is in the place of a folder. The window's place and size are not "
                                       "kept for the next start.");
        EXPECT_TRUE(windowShownAtMessage) << "told over the window, before it goes";
        EXPECT_FALSE(jobBusyAtMessage) << "told once the job the close waited for has ended";
        EXPECT_EQ(fixtures::ReadBytes(dir.File("talvane")), std::vector<uint8_t>(usersFile.begin(), usersFile.end()));
    }
}
