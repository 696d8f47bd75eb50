// Moving between images in the real main window, images added by a later start, and OK:
// the batch dialog over the window writes every image, each as the adapter renders it.
#include "PointsWindowScene.h"

#include "IPMHost/ApertureProgressBar.h"
#include "IPMHost/ControlPointParameters.h"
#include "controls/Buttons.h"
#include "controls/ColourConverter.h"
#include "core/NotificationEvent.h"
#include "filter_host/FullSizeRenderService.h"
#include "filter_interface/FilterRegistry.h"
#include "preview/FilterThreadManager.h"
#include "preview/PreviewTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <cstring>

using points::AppScene;
using namespace fixtures;

namespace {

const wxString kFilter = "tlv3::ContrastOnly";

int PointCount(IPMHostDialog* w) {
    PreviewChildObjectList* list = w->GetControlPointList(w->GetCurrentFilterId());
    return list ? list->GetCount() : -1;
}

int StoredInt(DynamicParameters& p, const wxString& name) {
    int v = -1;
    p.ReadInt(name, &v);
    return v;
}

void Press(IPMHostDialog* w, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(w);
    w->ProcessWindowEvent(click);
}

// The picture the adapter makes of `original` (8-bit RGB) in one piece, with `params`.
std::vector<uint8_t> Reference(const Pixels& original, const DynamicParameters& params) {
    const int w = original.width, h = original.height;
    tlv::test::PlaneHost host(w, h, 3);
    const size_t row = (size_t(w) + 15) / 16 * 16, plane = row * size_t(h);
    std::vector<uint8_t> memory(3 * plane + 15);
    uint8_t* data = memory.data() + (16 - reinterpret_cast<uintptr_t>(memory.data()) % 16) % 16;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint8_t v = original.Row(y)[size_t(x) * 3 + size_t(c)];
                data[size_t(c) * plane + size_t(y) * row + size_t(x)] = v;
                host.Set(x, y, c, v);
            }
    FilterTileRenderer r(GetModuleTable(), std::string(params.GetString("SelectedFilter").utf8_str()), params,
                         wxSize(w, h), 3);
    EXPECT_TRUE(r.Prepare(&host.record, nullptr));
    r.SetSource(RenderSource{data, row, plane, w, h, 1});
    std::vector<uint8_t> out(3 * plane + 15);
    uint8_t* o = out.data() + (16 - reinterpret_cast<uintptr_t>(out.data()) % 16) % 16;
    EXPECT_EQ(r.Render({0, 0, w, h}, o, row, plane), 0);
    std::vector<uint8_t> result(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                result[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)] = o[size_t(c) * plane + size_t(y) * row + size_t(x)];
    return result;
}

struct ImagesScene : AppScene {
    ImagesScene() {
        Window()->SelectFilter(kFilter, false);
        EXPECT_TRUE(WaitShown());
    }
};

}  // namespace

TEST(ImagesWindow, AFirstShowingHasNoPointsAndComingBackRestoresThem) {
    ImagesScene s;
    IPMHostDialog* w = s.Window();
    ASSERT_EQ(w->GetImageCount(), 3);
    s.Params().SetInt(kFilter + ".slider1val", 65, true);
    w->AddControlPoint(kFilter, wxPoint(30, 30), 100);
    w->AddControlPoint(kFilter, wxPoint(60, 40), 0);
    ASSERT_EQ(PointCount(w), 2);

    Press(w, kIdNextImage);
    ASSERT_TRUE(s.WaitShown());
    EXPECT_EQ(w->GetCurrentImageIndex(), 1);
    EXPECT_EQ(PointCount(w), 0);
    EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::CountName(kFilter)), 0);
    EXPECT_EQ(w->GetCurrentFilterId(), kFilter);  // the shown settings, without the points
    EXPECT_EQ(StoredInt(s.Params(), kFilter + ".slider1val"), 65);
    s.Params().SetInt(kFilter + ".slider1val", 20, true);

    Press(w, kIdPreviousImage);
    ASSERT_TRUE(s.WaitShown());
    EXPECT_EQ(w->GetCurrentImageIndex(), 0);
    ASSERT_EQ(PointCount(w), 2);
    EXPECT_EQ(StoredInt(s.Params(), ControlPointParameters::CountName(kFilter)), 2);
    EXPECT_EQ(StoredInt(s.Params(), kFilter + ".slider1val"), 65);
    // Previous on the first image does nothing.
    Press(w, kIdPreviousImage);
    tlv::test::PumpPending();
    EXPECT_EQ(w->GetCurrentImageIndex(), 0);
    EXPECT_FALSE(w->IsImageLoading());

    // And image 1 kept what was set there.
    Press(w, kIdNextImage);
    ASSERT_TRUE(s.WaitShown());
    EXPECT_EQ(StoredInt(s.Params(), kFilter + ".slider1val"), 20);
    EXPECT_EQ(PointCount(w), 0);
}

TEST(ImagesWindow, ImagesAddedByALaterStartTakeTheShownSettings) {
    ImagesScene s;
    IPMHostDialog* w = s.Window();
    s.Params().SetInt(kFilter + ".slider1val", 77, true);
    w->AddControlPoint(kFilter, wxPoint(30, 30), 100);
    const std::string a = s.AddFile(3), b = s.AddFile(4);
    EXPECT_TRUE(s.App().ReceivePath(a).Taken());
    EXPECT_TRUE(s.App().ReceivePath(b).Taken());
    ASSERT_TRUE(s.WaitShown());
    EXPECT_EQ(w->GetImageCount(), 5);
    EXPECT_EQ(w->GetCurrentImageIndex(), 3);  // the first image added
    EXPECT_EQ(w->GetCurrentFilterId(), kFilter);
    EXPECT_EQ(StoredInt(s.Params(), kFilter + ".slider1val"), 77);
    EXPECT_EQ(PointCount(w), 0);  // another photo's points stay there
    Press(w, kIdNextImage);
    ASSERT_TRUE(s.WaitShown());
    EXPECT_EQ(StoredInt(s.Params(), kFilter + ".slider1val"), 77);
}

TEST(OkWindow, OkRunsTheBatchDialogOverTheWindowAndWritesEveryImage) {
    auto s = std::make_unique<ImagesScene>();
    IPMHostDialog* w = s->Window();
    s->Params().SetInt(kFilter + ".slider1val", 80, true);
    // Image 1 gets its own contrast; image 2 is never shown and takes the shown settings.
    Press(w, kIdNextImage);
    ASSERT_TRUE(s->WaitShown());
    s->Params().SetInt(kFilter + ".slider1val", 30, true);
    Press(w, kIdPreviousImage);
    ASSERT_TRUE(s->WaitShown());

    std::vector<Pixels> originals;
    for (int i = 0; i < 3; ++i) originals.push_back(Gradient(points::kWidth, points::kHeight, 3, 1, i * 7));
    bool sawDialog = false;
    std::string shot;
    // The dialog is modal: a timer looks at it from inside its loop.
    auto watch = [&] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* d = dynamic_cast<ApertureProgressBar*>(top); d && d->IsShownOnScreen() && !sawDialog) {
                sawDialog = true;
                shot = tlv::test::SaveScreenshot(wxTheApp->GetTopWindow(), "ok_batch_dialog_over_window");
            }
    };
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { watch(); });
    poll.Start(5);
    int status = -1;
    w->SetRunEndedHook([&](int exitStatus) { status = exitStatus; });
    Press(w, kIdOK);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return s->Window() == nullptr; }));
    poll.Stop();
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(status, 0);  // every image written

    DynamicParametersHostIPM params;
    params.SetString("SelectedFilter", kFilter, false);
    const int contrast[3] = {80, 30, 80};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        params.SetInt(kFilter + ".slider1val", contrast[i], false);
        const Decoded written = DecodeAll(s->Paths()[i], imaging::PixelFormat::Rgb24);
        ASSERT_EQ(written.status, imaging::Status::Ok);
        EXPECT_EQ(written.pixels, Reference(originals[i], params));
        EXPECT_NE(written.pixels, originals[i].data);
    }
}

// A filter job in flight is never cut short: OK and Cancel take effect when it has ended.
TEST(OkWindow, OkAndCancelWithAJobInFlightActAfterIt) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        auto s = std::make_unique<ImagesScene>();
        IPMHostDialog* w = s->Window();
        std::vector<std::vector<uint8_t>> before;
        for (const std::string& p : s->Paths()) before.push_back(ReadBytes(p));
        s->Params().SetInt(kFilter + ".slider1val", 90, true);
        w->Invalidate(true);
        // The job's end comes back as an event; until it is handled the job is in flight.
        ASSERT_TRUE(w->GetJobManager()->IsBusy());
        Press(w, ok ? kIdOK : kIdCancel);
        EXPECT_EQ(w->GetOkSequence().GetState(), ok ? OkSequence::kWaiting : OkSequence::kIdle);
        EXPECT_EQ(w->GetPendingEndCode(), ok ? 5100 : 5101);
        EXPECT_TRUE(w->GetJobManager()->IsBusy());
        EXPECT_NE(s->Window(), nullptr);
        // The job's end, then the sequence, go on without a further click.
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return s->Window() == nullptr; }));
        for (size_t i = 0; i < 3; ++i)
            if (ok)
                EXPECT_NE(ReadBytes(s->Paths()[i]), before[i]) << i;
            else
                EXPECT_EQ(ReadBytes(s->Paths()[i]), before[i]) << i;
    }
}

TEST(OkWindow, CancelDuringALoadWaitsForTheLoader) {
    ImagesScene s;
    IPMHostDialog* w = s.Window();
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return !w->GetJobManager()->IsBusy(); }));
    Press(w, kIdNextImage);
    ASSERT_TRUE(w->IsImageLoading());
    Press(w, kIdCancel);
    // The loader still writes into the image: the window is neither closed nor going.
    ASSERT_NE(s.Window(), nullptr);
    EXPECT_TRUE(w->IsShown());
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(w));
    EXPECT_EQ(w->GetPendingEndCode(), 5101);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return s.Window() == nullptr; }));
}

// After the run the shown image is fetched again; its file gone meanwhile, it leaves the list.
TEST(OkWindow, AShownImageWhoseFileWentAwayDuringTheRunLeavesTheList) {
    ImagesScene s;
    IPMHostDialog* w = s.Window();
    const std::string workingCopy = s.App().Images().List()[0]->workingCopyPath;
    ASSERT_FALSE(workingCopy.empty());
    // A queued call that queues itself again runs between the run's steps, as a deletion
    // by another program would come.
    bool removed = false;
    std::function<void()> watch = [&] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* d = dynamic_cast<ApertureProgressBar*>(top); d && d->Run().ImageIndex() >= 1)
                removed = ::unlink(workingCopy.c_str()) == 0;
        if (!removed && s.Window()) wxTheApp->CallAfter(watch);
    };
    wxTheApp->CallAfter(watch);
    Press(w, kIdOK);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return s.Window() == nullptr; }));
    ASSERT_TRUE(removed);
    EXPECT_EQ(s.App().Images().ImageCount(), 2);
}

// The program's exit status after OK: 1 when an image was not written (the user
// acknowledged its message), and every original is as it was.
TEST(OkWindow, AnImageNotWrittenMakesTheExitStatusOne) {
    ImagesScene s;
    IPMHostDialog* w = s.Window();
    std::vector<std::vector<uint8_t>> before;
    for (const std::string& p : s.Paths()) before.push_back(ReadBytes(p));
    SaveFaults faults;
    faults.failBeforeReplace = true;
    w->SetSaveFaults(&faults);
    int status = -1, acknowledged = 0;
    w->SetRunEndedHook([&](int exitStatus) { status = exitStatus; });
    // The user answers each message with OK; the run waits for it meanwhile.
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* d = dynamic_cast<ApertureProgressBar*>(top); d && d->Run().MessageState() == BatchRun::kImageFailed) {
                wxCommandEvent ok(wxEVT_BUTTON, d->GetOkButton()->GetId());
                ok.SetEventObject(d->GetOkButton());
                d->ProcessWindowEvent(ok);
                ++acknowledged;
            }
    });
    user.Start(10);
    Press(w, kIdOK);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return s.Window() == nullptr; }));
    user.Stop();
    EXPECT_EQ(acknowledged, 3);
    EXPECT_EQ(status, 1);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ReadBytes(s.Paths()[i]), before[i]) << i;
}
