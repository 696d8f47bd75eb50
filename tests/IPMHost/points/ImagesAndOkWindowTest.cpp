// Moving between images in the real main window, images added by a later start, and OK:
// the batch dialog over the window writes every image, each as the adapter renders it.
#include "PointsWindowScene.h"

#include "IPMHost/ApertureProgressBar.h"
#include "IPMHost/ControlPointParameters.h"
#include "IPMHost/ImageReading.h"
#include "IPMHost/windows/ModalDriver.h"
#include "controls/ColourConverter.h"
#include "controls/TextualButton.h"
#include "core/NotificationEvent.h"
#include "filter_host/FullSizeRenderService.h"
#include "filter_interface/FilterRegistry.h"
#include "platform/ProfileFixtures.h"
#include "preview/FilterThreadManager.h"
#include "preview/Preview.h"
#include "preview/PreviewTestSupport.h"
#include "support/NamedInText.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/stattext.h>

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

// Runs `watch` whenever the toolkit is idle: between the batch dialog's steps.
class IdleWatch {
public:
    explicit IdleWatch(std::function<void()> watch) : watch_(std::move(watch)) {
        wxTheApp->Bind(wxEVT_IDLE, &IdleWatch::OnIdle, this);
    }
    ~IdleWatch() { wxTheApp->Unbind(wxEVT_IDLE, &IdleWatch::OnIdle, this); }
    IdleWatch(const IdleWatch&) = delete;
    IdleWatch& operator=(const IdleWatch&) = delete;

private:
    void OnIdle(wxIdleEvent& event) {
        event.Skip();
        watch_();
    }
    std::function<void()> watch_;
};

ApertureProgressBar* BatchDialog() {
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* d = dynamic_cast<ApertureProgressBar*>(top)) return d;
    return nullptr;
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
    wxRect dialog, area;
    // The dialog is modal: a timer looks at it from inside its loop.
    auto watch = [&] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* d = dynamic_cast<ApertureProgressBar*>(top); d && d->IsShownOnScreen() && !sawDialog) {
                sawDialog = true;
                dialog = d->GetScreenRect();
                area = wxRect(w->ClientToScreen(wxPoint(0, 0)), w->GetClientSize());
                shot = tlv::test::SaveScreenshot(wxTheApp->GetTopWindow(), "ok_batch_dialog_over_window");
            }
    };
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { watch(); });
    poll.Start(5);
    Press(w, kIdOK);
    // A later start's photo in the moment OK is pressed, before the dialog shows (the run waits
    // for the preview's job): refused, for the window is to write its photos, and its waiting
    // window told where the dialog will stand.
    const platform::ForwardReply refused = s->App().ReceivePath(s->AddFile(3));
    EXPECT_EQ(refused.kind, platform::ForwardReply::Refused);
    EXPECT_EQ(int(refused.Why()), int(platform::Refusal::Writing));
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return s->Window() == nullptr; }));
    poll.Stop();
    EXPECT_TRUE(sawDialog);
    ASSERT_TRUE(refused.runArea.has_value());
    EXPECT_EQ(wxRect(refused.runArea->x, refused.runArea->y, refused.runArea->width, refused.runArea->height), dialog);
    // Centred over the main window, and inside it.
    EXPECT_TRUE(area.Contains(dialog));
    EXPECT_NEAR(dialog.x + dialog.width / 2.0, area.x + area.width / 2.0, 1.0);
    EXPECT_NEAR(dialog.y + dialog.height / 2.0, area.y + area.height / 2.0, 1.0);
    EXPECT_EQ(s->RunStatus(), 0);  // every image written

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
    // Between the run's steps, as a deletion by another program would come.
    bool removed = false;
    IdleWatch watch([&] {
        if (ApertureProgressBar* d = BatchDialog(); d && !removed && d->Run().ImageIndex() >= 1)
            removed = ::unlink(workingCopy.c_str()) == 0;
    });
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
    s.Faults().failBeforeReplace = true;
    int acknowledged = 0;
    std::vector<wxString> notes;  // the run's last notes
    // The user answers each message with OK; the run waits for it meanwhile.
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* d = dynamic_cast<ApertureProgressBar*>(top);
                d && (d->Run().MessageState() == BatchRun::kImageFailed || d->Run().MessageState() == BatchRun::kLeftBehind)) {
                if (d->Run().MessageState() == BatchRun::kLeftBehind)
                    notes.push_back(d->Run().MessageText());
                else
                    ++acknowledged;
                wxCommandEvent ok(wxEVT_BUTTON, d->GetOkButton()->GetId());
                ok.SetEventObject(d->GetOkButton());
                d->ProcessWindowEvent(ok);
            }
    });
    user.Start(10);
    Press(w, kIdOK);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return s.Window() == nullptr; }));
    user.Stop();
    EXPECT_EQ(acknowledged, 3);
    // The run does not end as one that wrote them all: its last note names every photo.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "No photo was written. Left unchanged:\n" + tlv::test::Named("photo0.png") + "\n" +
                            tlv::test::Named("photo1.png") + "\n" + tlv::test::Named("photo2.png"));
    EXPECT_EQ(s.RunStatus(), 1);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ReadBytes(s.Paths()[i]), before[i]) << i;
}

// A photo cut short is tried once, off the GUI thread: its pane says why, Next and Previous
// reach every image past it, and OK leaves it out with "could not be read", its bytes as
// they were, while the others are written.
TEST(ImagesWindow, AnUnreadableImageIsSaidSoAndEveryOtherImageIsReachedAndWritten) {
    ImagesScene s;
    IPMHostDialog* w = s.Window();
    std::vector<uint8_t> cut = ReadBytes(s.Paths()[1]);
    cut.resize(cut.size() / 2);
    WriteBytes(s.Paths()[1], cut);
    std::vector<std::vector<uint8_t>> before;
    for (const std::string& p : s.Paths()) before.push_back(ReadBytes(p));

    Press(w, kIdNextImage);
    ASSERT_TRUE(s.WaitShown());
    EXPECT_EQ(w->GetCurrentImageIndex(), 1);
    EXPECT_EQ(w->GetUnreadableReason(), LoadCutShort);
    EXPECT_FALSE(w->IsPreviewReady());
    EXPECT_EQ(w->GetPreview()->GetMessage(),
              "The file " + tlv::test::Named("photo1.png") + " could not be read: the file is cut short.");
    tlv::test::SaveScreenshot(w, "window_unreadable_image");
    // The panel keeps working on it, and the images past it are in reach.
    w->SelectFilter("tlv3::Fog", false);
    EXPECT_EQ(w->GetCurrentFilterId(), "tlv3::Fog");
    w->SelectFilter(kFilter, false);
    Press(w, kIdNextImage);
    ASSERT_TRUE(s.WaitShown());
    EXPECT_EQ(w->GetCurrentImageIndex(), 2);
    EXPECT_TRUE(w->IsPreviewReady());
    EXPECT_TRUE(w->GetPreview()->GetMessage().empty());
    Press(w, kIdPreviousImage);
    ASSERT_TRUE(s.WaitShown());
    Press(w, kIdPreviousImage);
    ASSERT_TRUE(s.WaitShown());
    EXPECT_EQ(w->GetCurrentImageIndex(), 0);
    EXPECT_TRUE(w->IsPreviewReady());

    std::vector<wxString> messages;
    // The user answers the message with Return, as the dialog's focused button hands it on.
    IdleWatch user([&] {
        ApertureProgressBar* d = BatchDialog();
        if (!d || (d->Run().MessageState() != BatchRun::kImageFailed && d->Run().MessageState() != BatchRun::kLeftBehind))
            return;
        messages.push_back(d->Run().MessageText());
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_RETURN;
        key.SetEventObject(d);
        d->GetEventHandler()->ProcessEvent(key);
    });
    Press(w, kIdOK);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return s.Window() == nullptr; }));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "The file " + tlv::test::Named("photo1.png") +
                               " could not be read: the file is cut short. It was left as it is.");
    EXPECT_EQ(messages[1], "2 of 3 photos were written. Not written (left unchanged):\n" +
                               tlv::test::Named("photo1.png"));
    EXPECT_EQ(s.RunStatus(), 1);
    EXPECT_NE(ReadBytes(s.Paths()[0]), before[0]);
    EXPECT_EQ(ReadBytes(s.Paths()[1]), before[1]);
    EXPECT_NE(ReadBytes(s.Paths()[2]), before[2]);
}

// A photo whose file carries a colour profile that cannot go back with it opens as any other;
// the facts under its pane say that the profile will not be kept, and why.
TEST(ImagesWindow, APhotoWhoseProfileWillNotBeKeptSaysSoUnderItsPane) {
    AppScene s(3, 600, 400);
    IPMHostDialog* w = s.Window();
    w->SelectFilter(kFilter, false);
    ASSERT_TRUE(s.WaitShown());
    EXPECT_EQ(w->GetPreview()->GetPaneLabel2(), "(600 x 400)");
    WritePngWithProfileChunk(s.Paths()[1], Gradient(600, 400, 3, 1, 7), TagPastTheEnd(RgbProfile()));
    WritePngWithProfileChunk(s.Paths()[2], Gradient(600, 400, 3, 1, 14), GreyProfile());
    const struct {
        const char* what;
        const char* said;
    } photos[] = {
        {"damaged", "(600 x 400) \u00B7 color profile could not be read, will not be kept"},
        {"for grey in a colour photo", "(600 x 400) \u00B7 color profile does not fit, will not be kept"},
    };
    for (const auto& p : photos) {
        SCOPED_TRACE(p.what);
        Press(w, kIdNextImage);
        ASSERT_TRUE(s.WaitShown());
        EXPECT_TRUE(w->IsPreviewReady()) << "it opens";
        EXPECT_EQ(w->GetUnreadableReason(), 0);
        EXPECT_EQ(w->GetPreview()->GetPaneLabel2(), wxString::FromUTF8(p.said));
        EXPECT_TRUE(w->GetPreview()->IsCaption2Shown());
        tlv::test::SaveScreenshot(w, std::string("window_profile_not_kept_") + (p.what[0] == 'd' ? "damaged" : "mismatched"));
    }
}

// A photo that went away before it was shown leaves the list, and the user is told which
// and why; the window shows the photo now at its place.
TEST(ImagesWindow, APhotoGoneBeforeItIsShownIsNamedWithItsReason) {
    ImagesScene s;
    IPMHostDialog* w = s.Window();
    ::unlink(s.Paths()[1].c_str());
    wxString told;
    hosttest::ModalDriver driver({[&](MessageDialog* d) { told = d->GetMessage()->GetLabel(); }});
    Press(w, kIdNextImage);
    ASSERT_TRUE(s.WaitShown());
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return driver.Met() == 1; }));
    told.Replace("\n", " ");
    EXPECT_EQ(told, "The file " + tlv::test::Named("photo1.png") +
                        " could not be opened because it does not exist or access to it was denied.");
    EXPECT_EQ(w->GetImageCount(), 2);
    EXPECT_EQ(w->GetCurrentImageIndex(), 1);
    EXPECT_EQ(s.App().Images().GetSourcePath(), s.Paths()[2]);
    EXPECT_TRUE(w->IsPreviewReady());
}

// The loader thread writes the host record while it decodes: filters chosen in the browser
// meanwhile take the image's facts from the window's own copy, which the load's end
// renews. The thread sanitizer tree runs this test.
TEST(ImagesWhileLoading, FiltersChosenWhileImagesLoadReadNothingTheLoaderWrites) {
    AppScene s(3, 1200, 800);
    IPMHostDialog* w = s.Window();
    ASSERT_TRUE(s.WaitShown());
    const wxString filters[] = {"tlv3::Fog", "tlv3::Ink", kFilter, "tlv3::Sunshine"};
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        // A preview job in flight would hold the switch back until its end.
        ASSERT_TRUE(tlv::test::PumpUntil([&] { return !w->GetJobManager()->IsBusy(); }));
        Press(w, kIdNextImage);
        ASSERT_TRUE(w->IsImageLoading());
        // Clicks in the browser, as the command table hands them on, before the load's end
        // has been heard.
        for (const wxString& id : filters) {
            wxCommandEvent click(wxEVT_BUTTON, kIdFilterBrowser);
            click.SetString(id);
            click.SetEventObject(w);
            w->ProcessWindowEvent(click);
            EXPECT_EQ(w->GetCurrentFilterId(), id);
        }
        EXPECT_EQ(w->GetImageFacts().size, wxSize(0, 0)) << "no facts while the image loads";
        ASSERT_TRUE(s.WaitShown());
        EXPECT_EQ(w->GetImageFacts().size, wxSize(1200, 800));
        EXPECT_EQ(w->GetFilterObject()->GetImageSize(), wxSize(1200, 800));
    }
}
