// Moving between images in the real main window, images added by a later start, and OK:
// the batch dialog over the window writes every image, each as the adapter renders it.
#include "PointsWindowScene.h"

#include "IPMHost/ApertureProgressBar.h"
#include "IPMHost/ControlPointParameters.h"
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
    Press(w, kIdOK);
    ASSERT_TRUE(tlv::test::PumpUntil([&] { return s->Window() == nullptr; }, 20000));
    poll.Stop();
    EXPECT_TRUE(sawDialog);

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
