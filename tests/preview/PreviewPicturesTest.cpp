// The preview's decoration on a virtual display: the split-view separator's handle, end
// images and outside line, the caption tab under the frame, the client border clipped
// against a pane that nearly fills the window, and the idle repaint that readies the
// toolkit's buffers for the first slider move.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include <algorithm>
#include <vector>

#include "preview/Preview.h"
#include "preview/PreviewArt.h"
#include "preview/PreviewSeparator.h"
#include "preview/PreviewTestSupport.h"
#include "support/GuiTest.h"

using tlv::test::CaptureWindow;
using tlv::test::PlaneHost;
using tlv::test::PumpPending;
using tlv::test::PumpUntil;
using tlv::test::SaveScreenshot;

namespace {

constexpr int kSource = 50;

// A window with one preview on a flat grey image.
struct Window {
    Window(wxSize image, wxSize client, int viewMode, bool captions, bool handle, int num = 0, int den = 0,
           const wxString& caption1 = wxString(), const wxString& caption2 = wxString())
        : host(image.x, image.y, kModeRGB) {
        for (int c = 0; c < 3; ++c) host.Fill(c, [](int, int) { return unsigned(kSource); });
        frame = new wxFrame(nullptr, wxID_ANY, "pictures", wxPoint(10, 10), client);
        frame->SetClientSize(client);
        preview = new Preview(frame, wxID_ANY, num, den, viewMode, &host.record, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, 0, wxDefaultPosition, client, captions, 1, handle, 0, nullptr,
                              caption1, caption2);
        frame->Show();
        PumpUntil([&] { return preview->IsShownOnScreen(); }, 5000);
    }
    ~Window() {
        frame->Destroy();
        PumpPending();
    }
    // The screen once the pane's middle shows the image.
    wxImage Shot() {
        const wxRect pane = preview->GetPaneRect(1);
        wxImage shot;
        PumpUntil([&] {
            shot = CaptureWindow(preview);
            return shot.IsOk() && shot.GetGreen(pane.x + pane.width / 2, pane.y + pane.height / 2) == kSource;
        }, 5000);
        return shot;
    }

    PlaneHost host;
    wxFrame* frame = nullptr;
    Preview* preview = nullptr;
};

bool IsRed(const wxImage& shot, wxPoint p) {
    return shot.GetRed(p.x, p.y) > 200 && shot.GetGreen(p.x, p.y) < 60 && shot.GetBlue(p.x, p.y) < 60;
}

}  // namespace

// Once the picture is complete the image area is painted whole one time, on idle, and not
// again while nothing changes.
TEST(PreviewPictures, IdleRepaintsTheWholeImageAreaOnce) {
    Window w({600, 400}, {700, 500}, 1, false, false);
    std::vector<wxRect> boxes;
    w.preview->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        boxes.push_back(w.preview->GetUpdateRegion().GetBox());
        e.Skip();
    });
    // A new size moves the pane: the area to ready is a new one.
    const wxRect before = w.preview->GetPaneRect(1);
    w.frame->SetClientSize(760, 540);
    w.preview->SetSize(w.frame->GetClientSize());
    const wxRect area = w.preview->GetPaneRect(1);
    ASSERT_NE(area, before);
    w.preview->RefreshRect(wxRect(area.x, area.y, 10, 10), false);  // a partial paint, as tiles make
    auto whole = [&] { return std::count(boxes.begin(), boxes.end(), area); };
    EXPECT_TRUE(PumpUntil([&] { return whole() > 0; }, 5000));
    for (int i = 0; i < 5; ++i) {
        w.preview->RefreshRect(wxRect(area.x, area.y, 10, 10), false);
        PumpPending();
    }
    EXPECT_EQ(whole(), 1);
}
