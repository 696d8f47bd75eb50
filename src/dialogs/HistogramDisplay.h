// The histogram of a filter panel's advanced page: a luminance histogram with four
// clipping markers and their percentages, or the red, green and blue histograms laid over
// each other; a click on the graph switches between the two. The graph is drawn on pixel
// data by a pure function (the RGB view combines colours by bitwise OR); only the labels
// go through a device context.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>
#include <wx/image.h>

#include <array>
#include <cstdint>

#include "controls/DynamicControl.h"

struct HistogramData;

namespace histogram {

enum View { kLuminance = 3, kRgb = 4 };
enum Integral { kGreen, kOrange, kRed, kBlue };  // bins 0-6, 7-14, 249-255, 242-248

struct Model {
    std::array<std::array<uint32_t, 256>, 4> bins{};  // luminance, red, green, blue
    uint32_t total = 0;
    uint32_t maximum = 0;  // the count at the graph's top; 0 draws no columns
    int view = kLuminance;
    bool shadowMarkers = true, highlightMarkers = true;
    std::array<double, 4> percent{};
    std::array<wxString, 4> text{"0%", "0%", "0%", "0%"};
};

struct Geometry {
    int width = 0, height = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    int barHeight = 0;
    int Base() const { return height - bottom - barHeight; }
};

wxString FormatPercent(double x);
// Fills the bins from a pushed record; false (model untouched) for no data, no channels or
// fewer than 256 entries per channel.
bool Load(Model& model, const HistogramData* data);
// 0.92 of the 1004th smallest of the 1024 bin values, so that the 20 largest reach past the top.
uint32_t DisplayMaximum(const Model& model);
// Percentages of the luminance total in each marker's range (kept when the total is 0),
// and their texts.
void UpdateIntegrals(Model& model);
// Background, baseline, columns, outlines and markers into `image` (RGB, the geometry's size).
void RenderGraph(wxImage& image, const Model& model, const Geometry& g, const wxColour& background);
// Where each label's left edge goes, given its width; the top is the line's y minus half the
// font's point size.
wxPoint LabelPosition(Integral which, int textWidth, const Geometry& g, int fontPointSize);

}  // namespace histogram

class HistogramDisplay : public wxControl, public DynamicControl {
public:
    HistogramDisplay(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int marginLeft,
                     int marginTop, int marginRight, int marginBottom, int unused = 0,
                     const wxValidator& validator = wxDefaultValidator);

    void SetValue(const wxString& name, int type, const void* value) override;
    bool GetValue(const wxString& name, int type, void* out) override;
    using wxControl::Enable;
    bool AcceptsFocusFromKeyboard() const override { return false; }

    const histogram::Model& GetModel() const { return model_; }
    histogram::Geometry GetGeometry() const;
    // Renders the graph and labels into the off-screen bitmap and repaints.
    void Render();
    const wxBitmap& GetBitmap() const { return bitmap_; }

    void OnMouse(wxMouseEvent& event);

protected:
    void EnableFromParameter(bool enable) override { wxControl::Enable(enable); }
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    wxSize DoGetBestSize() const override { return GetMinSize(); }

private:
    void OnPaint(wxPaintEvent& event);

    histogram::Model model_;
    int margins_[4];
    int barHeight_;
    wxFont labelFont_;
    wxBitmap bitmap_;
};
