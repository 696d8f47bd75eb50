// The histogram: its label texts, the scale and integrals computed from pushes, bad pushes,
// both views drawn on pixels, and the click that switches them.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <cmath>

#include "core/HistogramData.h"
#include "dialogs/HistogramDisplay.h"
#include "support/GuiTest.h"

namespace {

// A normalised four-channel record of 256 entries per channel (or fewer channels/entries).
struct Record {
    std::vector<std::vector<double>> channels;
    HistogramData data{};
    Record(int channelCount, int entries) : channels(std::size_t(channelCount), std::vector<double>(std::size_t(entries))) {
        data.channelCount = channelCount;
        data.binCount = entries;
        for (int k = 0; k < channelCount && k < 4; ++k) data.bins[k] = channels[std::size_t(k)].data();
    }
};

// Smooth, equal distributions in every channel (a grey image).
Record Grey() {
    Record r(4, 256);
    double sum = 0;
    for (int b = 0; b < 256; ++b) sum += 1.0 + std::sin(b / 20.0) * 0.8;
    for (auto& channel : r.channels)
        for (int b = 0; b < 256; ++b) channel[std::size_t(b)] = (1.0 + std::sin(b / 20.0) * 0.8) / sum;
    return r;
}

struct Shown {
    wxFrame* frame;
    HistogramDisplay* display;
};

Shown Show() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "histogram", wxPoint(60, 60), wxSize(200, 180));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(wxColour(41, 41, 41));
    auto* display = new HistogramDisplay(panel, wxID_ANY, wxPoint(10, 10), wxSize(128, 120), 0, 0, 0, 0);
    frame->Show();
    tlv::test::PumpUntil([&] { return display->IsShownOnScreen(); });
    tlv::test::PumpPending();
    return {frame, display};
}

}  // namespace

TEST(HistogramDisplay, FormatPercent) {
    const std::pair<double, const char*> cases[] = {
        {0, "0%"}, {0.05, "0.05%"}, {0.10, "0.1%"}, {12.5, "12.5%"}, {20, "20%"}, {12.34, "12.34%"}, {12.0, "12%"}};
    for (const auto& [x, text] : cases) EXPECT_EQ(histogram::FormatPercent(x), text) << x;
}

TEST(HistogramDisplay, ScaleIntegralsAndBadPushes) {
    histogram::Model model;
    // One bin per channel: at most 4 of the 1024 values above 0, so the maximum is 0.
    Record single(4, 256);
    for (auto& channel : single.channels) channel[128] = 1.0;
    ASSERT_TRUE(histogram::Load(model, &single.data));
    EXPECT_EQ(histogram::DisplayMaximum(model), 0u);
    EXPECT_EQ(model.bins[0][128], 8192u);

    // Each marker's range in the luminance channel, keyed as the markers pair them.
    Record ranges(4, 512);  // two entries per bin
    auto& lum = ranges.channels[0];
    lum[2 * 3] = 0.10;     // bin 3: 0-6
    lum[2 * 10] = 0.20;    // bin 10: 7-14
    lum[2 * 245] = 0.30;   // bin 245: 242-248
    lum[2 * 250 + 1] = 0.40;  // bin 250: 249-255
    ASSERT_TRUE(histogram::Load(model, &ranges.data));
    histogram::UpdateIntegrals(model);
    EXPECT_NEAR(model.percent[histogram::kGreen], 10, 0.01);
    EXPECT_NEAR(model.percent[histogram::kOrange], 20, 0.01);
    EXPECT_NEAR(model.percent[histogram::kBlue], 30, 0.01);
    EXPECT_NEAR(model.percent[histogram::kRed], 40, 0.01);
    EXPECT_EQ(model.text[histogram::kRed], "40%");

    // Bad pushes leave the model alone; fewer channels fill only those present.
    const histogram::Model before = model;
    Record empty(4, 0), few(4, 100);
    HistogramData none{};
    const std::vector<const HistogramData*> bads = {nullptr, &empty.data, &few.data, &none};
    for (const HistogramData* bad : bads) {
        EXPECT_FALSE(histogram::Load(model, bad));
        EXPECT_EQ(model.bins, before.bins);
    }
    Record two(2, 256);
    two.channels[1][5] = 1.0;
    ASSERT_TRUE(histogram::Load(model, &two.data));
    EXPECT_EQ(model.bins[1][5], 8192u);
    EXPECT_EQ(model.bins[2][5], 0u);
    EXPECT_EQ(model.bins[3][5], 0u);

    // Through the control: same results, and unknown names or types change nothing.
    const Shown s = Show();
    s.display->SetValue("F.AdvancedHistogram", 12, nullptr);
    s.display->SetValue("F.AdvancedHistogram", 12, &few.data);
    s.display->SetValue("F.AdvancedHistogram", 12, &ranges.data);
    double value = -1;
    EXPECT_TRUE(s.display->GetValue("blueintegral", 3, &value));
    EXPECT_NEAR(value, 30, 0.01);
    const double pushed = 0.05;
    s.display->SetValue("F.NoSuchIntegral", 3, &pushed);
    s.display->SetValue("F.RedIntegral", 7, &pushed);
    EXPECT_TRUE(s.display->GetValue("RedIntegral", 3, &value));
    EXPECT_NEAR(value, 40, 0.01);
    s.display->SetValue("F.RedIntegral", 8, "A");
    EXPECT_EQ(s.display->GetModel().text[histogram::kRed], "A");
    s.display->SetValue("F.GreenIntegral", 3, &pushed);
    EXPECT_EQ(s.display->GetModel().text[histogram::kGreen], "0.05%");
    EXPECT_EQ(s.display->GetModel().text[histogram::kRed], "40%");  // all four texts made again
    s.frame->Destroy();
}

TEST(HistogramDisplay, ViewsOnPixelsAndTheClickThatSwitchesThem) {
    const Shown s = Show();
    Record grey = Grey();
    s.display->SetValue("F.AdvancedHistogram", 12, &grey.data);
    const histogram::Geometry g = s.display->GetGeometry();
    EXPECT_EQ(g.barHeight, 36);
    EXPECT_GT(s.display->GetModel().maximum, 0u);

    wxImage lum = s.display->GetBitmap().ConvertToImage();
    // Luminance view: grey columns, the baseline, the red shadow leader.
    EXPECT_EQ(lum.GetRed(100, g.Base() - 1), lum.GetBlue(100, g.Base() - 1));
    EXPECT_GT(lum.GetRed(100, g.Base() - 1), 100);
    EXPECT_EQ(lum.GetRed(60, g.Base()), 48);
    const int x1 = static_cast<int>(3 * 128 / 256.0);
    EXPECT_EQ(lum.GetRed(x1, g.Base() + 10), 255);
    EXPECT_EQ(lum.GetGreen(x1, g.Base() + 10), 0);
    tlv::test::SaveScreenshot(lum, "histogram-luminance");

    // A press on the graph switches to the RGB view: no markers, equal channels OR to grey/white.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition({60, 20});
    press.m_leftDown = true;
    s.display->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(s.display->GetModel().view, histogram::kRgb);
    wxImage rgb = s.display->GetBitmap().ConvertToImage();
    const int x = 120, y = g.Base() - 2;
    EXPECT_EQ(rgb.GetRed(x, y), rgb.GetGreen(x, y));
    EXPECT_EQ(rgb.GetGreen(x, y), rgb.GetBlue(x, y));
    EXPECT_GE(rgb.GetRed(x, y), 230);  // white where all three overlap
    EXPECT_EQ(rgb.GetRed(x1, g.Base() + 10), 41);  // no marker
    tlv::test::PumpPending();
    tlv::test::SaveScreenshot(rgb, "histogram-rgb");

    // A press in the marker bar re-renders (the new background shows) without switching.
    s.display->SetBackgroundColour(wxColour(90, 20, 20));
    press.SetPosition({60, g.Base() + 10});
    s.display->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(s.display->GetModel().view, histogram::kRgb);
    EXPECT_EQ(s.display->GetBitmap().ConvertToImage().GetRed(2, 2), 90);

    // Two quick clicks on the graph are two clicks, as the toolkit sends them (its second
    // press comes as a double click): the view switches twice, back to where it was.
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition({60, 20});
        event.m_leftDown = type != wxEVT_LEFT_UP;
        s.display->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(s.display->GetModel().view, histogram::kRgb);
    s.frame->Destroy();
}
