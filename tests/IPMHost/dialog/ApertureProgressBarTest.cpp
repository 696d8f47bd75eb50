// The batch dialog on real files: it steps the run by its own events, shows a failed
// image's message with OK and a refused write with Retry and Skip, and ignores Escape.
#include "IPMHost/ApertureProgressBar.h"
#include "controls/Buttons.h"
#include "controls/Localization.h"
#include "controls/SkinArt.h"
#include "controls/SmallControls.h"
#include "core/DynamicParameters.h"
#include "core/NotificationEvent.h"
#include "core/ParameterBlock.h"
#include "filter_interface/FilterRegistry.h"
#include "platform/ImageFixtures.h"
#include "support/GuiTest.h"

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include <unistd.h>

using imaging::Container;
using namespace fixtures;

namespace {

const tlv::test::GuiStartHook start([] {
    SkinArt::Build();
    InitLocalization("en", "us", true);
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    LoadLocalizationBuffer(GetBuiltInControlsLocalization(), "@CommonCtrl");
});

HostImages& Images(void* c) { return *static_cast<HostImages*>(c); }

struct Scene {
    TempDir dir;
    imaging::ImagingFactory factory;
    std::unique_ptr<HostImages> images;
    DynamicParametersHostIPM params;
    ImageSourceCallbacks callbacks;
    SaveFaults faults;
    std::vector<std::string> paths;

    explicit Scene(int count) {
        HostImages::Options o;
        o.factory = &factory;
        o.memoryStatus = [] { return platform::MemoryStatus{uint64_t(1) << 40, uint64_t(1) << 40}; };
        o.tempRoot = dir.Path();
        images = std::make_unique<HostImages>(o);
        callbacks.context = images.get();
        callbacks.SelectImage = [](void* c, int i) { return Images(c).SelectImage(i); };
        callbacks.FetchPixels = [](void* c) { return Images(c).FetchPixels(); };
        callbacks.GetSourcePath = [](void* c, wxString* out) { return *out = wxString::FromUTF8(Images(c).GetSourcePath()); };
        callbacks.GetBackupPath = [](void* c, wxString* out) { return *out = wxString::FromUTF8(Images(c).GetBackupPath()); };
        callbacks.LockPool = [](void* c) { return Images(c).LockPool(); };
        for (int i = 0; i < count; ++i) {
            const std::string name = dir.File(("photo" + std::to_string(i + 1) + ".png").c_str());
            Encode(name, Container::Png, Gradient(1500, 300, 3, 1, i));
            EXPECT_EQ(images->AddImage(name), LoadAdded);
            paths.push_back(name);
        }
        params.SetString("SelectedFilter", "tlv3::ContrastOnly", false);
        params.SetInt("tlv3::ContrastOnly.slider1val", 70, false);
        ParameterBlock* block = nullptr;
        params.WriteBlock("", &block);
        const auto* b = reinterpret_cast<const uint8_t*>(block);
        for (auto& e : images->List()) e->parameterBlock.assign(b, b + ParameterBlockAllocatedSize(block));
        ReleaseParameterBlock(block);
        images->AllocatePool(1000);
        images->SetPreviewActive(true);
    }
    BatchRun::Setup Setup() {
        BatchRun::Setup s;
        s.images = &callbacks;
        s.record = &images->Record();
        s.filters = GetModuleTable();
        s.parameters = &params;
        s.list = &images->List();
        s.imageCount = images->ImageCount();
        s.poolBytes = images->PoolSize();
        s.factory = &factory;
        s.faults = &faults;
        return s;
    }
};

void Activate(ApertureProgressBar& d) {
    wxActivateEvent e(wxEVT_ACTIVATE, true, d.GetId());
    e.SetEventObject(&d);
    d.GetEventHandler()->ProcessEvent(e);
}

void Click(ApertureProgressBar& d, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(&d);
    d.GetEventHandler()->ProcessEvent(e);
}

bool Ended(ApertureProgressBar& d) { return d.Run().EndCode() != 0; }

TEST(ApertureProgressBar, RunsEveryImageByItsOwnEventsAndIgnoresEscape) {
    Scene s(2);
    const std::vector<uint8_t> before = ReadBytes(s.paths[1]);
    auto* d = new ApertureProgressBar(nullptr, s.Setup());
    d->Show();
    EXPECT_EQ(d->GetSize(), wxSize(330, ApertureProgressBar::kBaseHeight));
    // The run held on the way (the first image open, its first tile in) by keeping its
    // next step back once.
    bool held = false;
    d->Bind(EVT_NOTIFICATION, [&](NotificationEvent& e) {
        if (!held && d->Run().ImageIndex() == 0 && d->Run().Progress() > 0.25) {
            held = true;
            return;
        }
        e.Skip();
    }, kNotifyPreview);
    Activate(*d);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return held; }));
    tlv::test::PumpPending();
    EXPECT_EQ(d->Run().ProgressText(), "Processing Image 1 of 2");
    EXPECT_GT(d->GetProgressBar()->GetValue(), 0.25);
    Click(*d, wxID_CANCEL);  // Escape changes nothing
    tlv::test::SaveScreenshot(d, "batch_dialog_running");
    // The rest of the run by its own posted steps.
    wxQueueEvent(d, new NotificationEvent(EVT_NOTIFICATION, kNotifyPreview));
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return Ended(*d); }));
    EXPECT_EQ(d->Run().EndCode(), kBatchEndDone);
    EXPECT_DOUBLE_EQ(d->GetProgressBar()->GetValue(), 1.0);
    EXPECT_EQ(d->Run().ExitStatus(), 0);
    EXPECT_NE(ReadBytes(s.paths[1]), before);
    d->Destroy();
}

TEST(ApertureProgressBar, ARefusedWriteOffersRetryAndSkip) {
    Scene s(2);
    const std::vector<uint8_t> before = ReadBytes(s.paths[0]);
    s.faults.writeProtected = 1;
    auto* d = new ApertureProgressBar(nullptr, s.Setup());
    d->Show();
    Activate(*d);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return d->Run().MessageState() == BatchRun::kWriteProtected; }));
    tlv::test::PumpPending();
    EXPECT_TRUE(d->GetRetryButton()->IsShown());
    EXPECT_TRUE(d->GetSkipButton()->IsShown());
    EXPECT_FALSE(d->GetOkButton()->IsShown());
    EXPECT_TRUE(d->GetMessageText()->IsShown());
    EXPECT_GT(d->GetSize().y, ApertureProgressBar::kBaseHeight);
    EXPECT_LT(d->GetSkipButton()->GetPosition().x, d->GetRetryButton()->GetPosition().x);
    EXPECT_LT(d->GetMessageText()->GetRect().GetBottom(), d->GetRetryButton()->GetPosition().y);
    tlv::test::SaveScreenshot(d, "batch_dialog_retry_skip");
    Click(*d, wxID_CANCEL);
    EXPECT_EQ(d->Run().MessageState(), BatchRun::kWriteProtected) << "Escape is no answer";
    Click(*d, kBatchSkipId);
    EXPECT_FALSE(d->GetSkipButton()->IsShown());
    EXPECT_EQ(d->GetSize().y, ApertureProgressBar::kBaseHeight);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return Ended(*d); }));
    EXPECT_EQ(ReadBytes(s.paths[0]), before) << "skipped";
    EXPECT_EQ(d->Run().ImagesWritten(), 1);
    EXPECT_EQ(d->Run().ExitStatus(), 1);
    d->Destroy();
}

TEST(ApertureProgressBar, AFailedImageWaitsForOk) {
    Scene s(2);
    ::unlink(s.paths[0].c_str());
    auto* d = new ApertureProgressBar(nullptr, s.Setup());
    d->Show();
    Activate(*d);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return d->Run().MessageState() == BatchRun::kImageFailed; }));
    tlv::test::PumpPending();
    EXPECT_TRUE(d->GetOkButton()->IsShown());
    EXPECT_FALSE(d->GetRetryButton()->IsShown());
    wxString shown = d->GetMessageText()->GetLabel();
    shown.Replace("\n", " ");  // wrapped to the dialog's width
    EXPECT_EQ(shown,
              "An error occurred while writing the file photo1.png. The original file is unchanged.");
    tlv::test::SaveScreenshot(d, "batch_dialog_failure");
    // Nothing moves on by itself while the message waits.
    tlv::test::PumpPending();
    EXPECT_EQ(d->Run().ImageIndex(), 0);
    Click(*d, wxID_OK);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return Ended(*d); }));
    EXPECT_EQ(d->Run().ImagesWritten(), 1);
    EXPECT_EQ(d->Run().ExitStatus(), 1);
    d->Destroy();
}

}  // namespace
