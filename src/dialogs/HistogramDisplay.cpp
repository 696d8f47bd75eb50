/*
 * Turns pushed histogram records into a scaled 256-bin model, draws that model into an off-screen
 * bitmap and copies the bitmap to the window on paint. A record passes through SetValue into Load,
 * DisplayMaximum and UpdateIntegrals, and Render then calls RenderGraph for the pixels and a
 * memory device context for the marker labels. The model is the shared state: data, click and
 * resize handlers change it or the size and then call Render, while OnPaint normally just copies
 * the finished bitmap. The maximum has to be computed after loading and before rendering, because
 * column heights are divided by it.
 */
#include "dialogs/HistogramDisplay.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>

#include "controls/FontHelper.h"
#include "controls/MouseEvents.h"
#include "controls/Palette.h"
#include "core/HistogramData.h"

namespace histogram {
namespace {

// Indexed by Integral, as are kRanges and the model's percent and text arrays, so the order must
// stay the same in all of them.
const char* const kKeys[4] = {"GreenIntegral", "OrangeIntegral", "RedIntegral", "BlueIntegral"};
// First and last bin of each range, both included. The names do not follow the screen colours: the
// Green and Red ranges are drawn in red, Orange and Blue in green.
const int kRanges[4][2] = {{0, 6}, {7, 14}, {249, 255}, {242, 248}};

// Borrows an image's pixels, three bytes each, row after row; the image must outlive it.
struct Canvas {
    unsigned char* data;
    int w, h;
    // Points outside the image are dropped, so callers may pass columns that rise past the top.
    // With orMode the colour's bits are added to those already there, which turns red over green
    // into yellow.
    void Put(int x, int y, const unsigned char c[3], bool orMode) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        unsigned char* p = data + (std::size_t(y) * w + x) * 3;
        for (int k = 0; k < 3; ++k) p[k] = orMode ? static_cast<unsigned char>(p[k] | c[k]) : c[k];
    }
    // Inclusive on both ends.
    void VLine(int x, int y0, int y1, const unsigned char c[3], bool orMode) {
        if (y0 > y1) std::swap(y0, y1);
        // Clamping first keeps a line that extends far outside the image from looping over rows it
        // cannot draw.
        for (int y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y) Put(x, y, c, orMode);
    }
    void HLine(int x0, int x1, int y, const unsigned char c[3]) {
        if (x0 > x1) std::swap(x0, x1);
        for (int x = x0; x <= x1; ++x) Put(x, y, c, false);
    }
    // Bresenham's line, both ends included. Both tests use the same e2, so one pass can step
    // diagonally: (0,0) to (1,3) visits (0,0), (0,1), (1,2) and (1,3). The guard bounds the number
    // of steps.
    void Line(int x0, int y0, int x1, int y1, const unsigned char c[3], bool orMode) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (int guard = 0; guard < 100000; ++guard) {
            Put(x0, y0, c, orMode);
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
};

}  // namespace

// Drops trailing zeros by formatting again with fewer decimals: 12.34 gives "12.34%", 12.5 gives
// "12.5%" and 3 gives "3%".
wxString FormatPercent(double x) {
    wxString s = wxString::Format("%.2f", x);
    if (s.EndsWith("0")) {
        s = wxString::Format("%.1f", x);
        if (s.EndsWith("0")) return wxString::Format("%.0f%%", x);
    }
    return s + "%";
}

bool Load(Model& model, const HistogramData* data) {
    if (!data || data->channelCount <= 0 || data->binCount < 256) return false;
    // Source entries per display bin: 1024 entries give 4, so bin 1 sums entries 4 to 7. Entries
    // beyond 256 * q are not read.
    const int q = data->binCount >> 8;
    // Channels the record lacks, or whose pointer is null, stay at zero instead of keeping the
    // previous record's counts.
    for (auto& channel : model.bins) channel.fill(0);
    const int channels = std::min(data->channelCount, 4);
    for (int k = 0; k < channels; ++k) {
        const double* entries = data->bins[k];
        if (!entries) continue;
        for (int b = 0; b < 256; ++b) {
            double sum = 0;
            for (int j = b * q; j < b * q + q; ++j) sum += entries[j];
            // Scales and rounds to a whole count, so a sum of 0.25 becomes 2048; the result is
            // then clamped to what 32 bits hold.
            const double v = std::trunc(8192.0 * sum + 0.5);
            model.bins[std::size_t(k)][std::size_t(b)] =
                v <= 0 ? 0u : v >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(v);
        }
    }
    return true;
}

uint32_t DisplayMaximum(const Model& model) {
    std::array<uint32_t, 1024> all{};
    for (int k = 0; k < 4; ++k) std::copy(model.bins[k].begin(), model.bins[k].end(), all.begin() + k * 256);
    // Only the element at index 1003 has to be in its sorted place, which a partial sort provides.
    // Zeros of absent channels count too: with fewer than 21 bins filled in all, the result is 0
    // and no columns are drawn.
    std::nth_element(all.begin(), all.begin() + 1003, all.end());
    return static_cast<uint32_t>(0.92 * all[1003]);
}

void UpdateIntegrals(Model& model) {
    // Summed in 64 bits, since 256 full bins overflow 32. The percentages use this sum; just the
    // stored total is capped.
    uint64_t total = 0;
    for (uint32_t c : model.bins[0]) total += c;
    model.total = static_cast<uint32_t>(std::min<uint64_t>(total, 0xffffffffu));
    if (total != 0)
        for (int i = 0; i < 4; ++i) {
            uint64_t sum = 0;
            for (int b = kRanges[i][0]; b <= kRanges[i][1]; ++b) sum += model.bins[0][std::size_t(b)];
            model.percent[std::size_t(i)] = 100.0 * static_cast<double>(sum) / static_cast<double>(total);
        }
    for (int i = 0; i < 4; ++i) model.text[std::size_t(i)] = FormatPercent(model.percent[std::size_t(i)]);
}

void RenderGraph(wxImage& image, const Model& model, const Geometry& g, const wxColour& background) {
    Canvas c{image.GetData(), image.GetWidth(), image.GetHeight()};
    const unsigned char bg[3] = {background.Red(), background.Green(), background.Blue()};
    // Every pixel has to be written, because Render creates the image without clearing it.
    for (int i = 0; i < c.w * c.h; ++i) std::copy(bg, bg + 3, c.data + std::size_t(i) * 3);
    const int base = g.Base();
    const int A = base - g.top;
    const int G = g.width - g.left - g.right;
    // Pixels per bin; below 1 when the graph is narrower than 256 pixels.
    const double M = G / 256.0;
    const unsigned char baseline[3] = {48, 48, 48};
    c.HLine(g.left, g.width - g.right, base, baseline);

    const bool rgb = model.view == kRgb;
    const int first = rgb ? 1 : 0, last = rgb ? 3 : 0;
    const double maximum = model.maximum;
    if (model.maximum != 0 && G > 0) {
        int previous[4] = {};
        for (int i = 0; i < G; ++i) {
            const int x = g.left + i;
            // Maps the pixel column to a fractional bin: with G = 512, column 3 gives s = 1.5,
            // halfway between bins 1 and 2.
            const double s = static_cast<double>(i) * 256 / G;
            const int b = static_cast<int>(s);
            const double f = s - b;
            int y[4] = {};
            int highest = base;
            for (int k = first; k <= last; ++k) {
                const auto& bins = model.bins[std::size_t(k)];
                const double cb = bins[std::size_t(b)];
                double v;
                // Between two bins the count is interpolated linearly; past bin 255 the last bin
                // serves as its own neighbour.
                if (f != 0) {
                    const double next = bins[std::size_t(std::min(b + 1, 255))];
                    v = cb * (1 - f) + next * f;
                    y[k] = static_cast<int>(base - v * A / maximum);
                } else if (b > 0 && b < 255) {
                    // Exactly on a bin, the count is smoothed with weights 3, 1, 1, hence the
                    // division by 5. Bins 0 and 255 lack a neighbour and take the plain count.
                    v = 3 * cb + bins[std::size_t(b - 1)] + bins[std::size_t(b + 1)];
                    y[k] = static_cast<int>(base - v * A / (5 * maximum));
                } else {
                    y[k] = static_cast<int>(base - cb * A / maximum);
                }
                highest = std::min(highest, y[k]);
            }
            // Columns brighten from left to right: with G = 256, column 0 gets 24 and column 128
            // gets 139.
            const auto I = static_cast<unsigned char>(24 + (255 - 24) * i / G);
            if (rgb) {
                // The channels are ORed together, so the ground beneath them must be black or its
                // bits would tint the mix.
                const unsigned char black[3] = {0, 0, 0};
                c.VLine(x, highest, base - 1, black, false);
            }
            for (int k = first; k <= last; ++k) {
                unsigned char column[3] = {0, 0, 0}, outline[3] = {0, 0, 0};
                if (k == 0) {
                    column[0] = column[1] = column[2] = I;
                    outline[0] = outline[1] = outline[2] = 200;
                } else {
                    column[k - 1] = I;
                    outline[k - 1] = 200;
                }
                // VLine swaps reversed ends, so without this test an empty column would still
                // paint two pixels at the baseline.
                if (y[k] <= base - 1) c.VLine(x, y[k], base - 1, column, rgb);
                // Joins this column's top to the previous one's, which needs a column to the left.
                if (i >= 1) c.Line(x - 1, previous[k], x, y[k], outline, rgb);
                previous[k] = y[k];
            }
        }
    }

    const unsigned char red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
    const int y5 = base + 5, y15 = base + 15, y25 = base + 25;
    const int P = static_cast<int>(g.width * 0.06);
    // Recolours a marker's bins over the grey columns, one pixel wide per bin and at the
    // unsmoothed height. The early return also keeps a zero maximum out of the division.
    const auto redraw = [&](int from, int to, const unsigned char colour[3]) {
        if (model.view != kLuminance || model.maximum == 0) return;
        for (int b = from; b <= to; ++b) {
            const int y = static_cast<int>(base - model.bins[0][std::size_t(b)] * A / maximum);
            c.VLine(static_cast<int>(g.left + b * M), y, base, colour, false);
        }
    };
    // The two markers end at different depths, 25 and 15 pixels below the baseline, and their arms
    // point inwards, leaving each label a line of its own.
    if (model.shadowMarkers) {
        const int x1 = static_cast<int>(g.left + 3 * M), x2 = static_cast<int>(g.left + 13 * M);
        redraw(0, 6, red);
        c.VLine(x1, y5, y25, red, false);
        c.HLine(x1, x1 + P, y25, red);
        c.VLine(x2, y5, y15, green, false);
        c.HLine(x2, x2 + 2 * P, y15, green);
        redraw(7, 14, green);
    }
    if (model.highlightMarkers) {
        const int x3 = static_cast<int>(g.left + 252 * M), x4 = static_cast<int>(g.left + 245.5 * M);
        c.VLine(x3, y5, y25, red, false);
        c.HLine(x3 - P, x3, y25, red);
        redraw(249, 255, red);
        c.VLine(x4, y5, y15, green, false);
        c.HLine(x4 - 2 * P, x4, y15, green);
        redraw(242, 248, green);
    }
}

// Repeats the marker arithmetic of RenderGraph, so the two must change together. With width 276
// and side margins of 10, M is 1 and P is 16: the Green label starts at 13 + 16 + 2 = 31, and the
// Red one ends at 262 - 16 - 2 = 244, which is why the right-hand labels subtract their text
// width.
wxPoint LabelPosition(Integral which, int textWidth, const Geometry& g, int fontPointSize) {
    const int base = g.Base();
    const double M = (g.width - g.left - g.right) / 256.0;
    const int P = static_cast<int>(g.width * 0.06);
    const int y15 = base + 15, y25 = base + 25;
    const auto top = [&](int line) { return static_cast<int>(line - fontPointSize * 0.5); };
    switch (which) {
        case kGreen: return {static_cast<int>(g.left + 3 * M) + P + 2, top(y25)};
        case kOrange: return {static_cast<int>(g.left + 13 * M) + 2 * P + 2, top(y15)};
        case kRed: return {static_cast<int>(g.left + 252 * M) - P - 2 - textWidth, top(y25)};
        case kBlue: return {static_cast<int>(g.left + 245.5 * M) - 2 * P - textWidth - 2, top(y15)};
    }
    return {};
}

}  // namespace histogram

// The bar height is taken from the initial size and stays fixed when the control is resized. The
// window is created in the body, after the members are set, so virtual calls made during creation
// find margins and font ready.
HistogramDisplay::HistogramDisplay(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   int marginLeft, int marginTop, int marginRight, int marginBottom, int,
                                   const wxValidator& validator)
    : margins_{marginLeft, marginTop, marginRight, marginBottom},
      barHeight_(static_cast<int>(0.3 * size.y)),
      labelFont_(FontHelper::MakeFont(11, false, "Arial")) {
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE, validator, "HistogramDisplay");
    SetMinSize(size);
    if (parent) SetBackgroundColour(parent->GetBackgroundColour());
    histogram::UpdateIntegrals(model_);
    Bind(wxEVT_PAINT, &HistogramDisplay::OnPaint, this);
    // Swallows the erase event; OnPaint covers the client area itself, so erasing first would just
    // flicker.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    controls::BindClickMouseEvents(this, &HistogramDisplay::OnMouse, this);
}

histogram::Geometry HistogramDisplay::GetGeometry() const {
    const wxSize client = GetClientSize();
    return {client.x, client.y, margins_[0], margins_[1], margins_[2], margins_[3], barHeight_};
}

void HistogramDisplay::Render() {
    const histogram::Geometry g = GetGeometry();
    // An empty client area keeps the earlier bitmap, if there is one.
    if (g.width <= 0 || g.height <= 0) return;
    wxImage image(g.width, g.height, false);
    histogram::RenderGraph(image, model_, g, GetBackgroundColour());
    bitmap_ = wxBitmap(image, 24);
    if (model_.shadowMarkers || model_.highlightMarkers) {
        // The device context lives in this block so that it releases the bitmap before anything
        // else draws it.
        wxMemoryDC dc(bitmap_);
        dc.SetFont(labelFont_);
        const int h = labelFont_.GetPointSize();
        const auto label = [&](histogram::Integral which, const wxColour& colour) {
            const wxString& text = model_.text[std::size_t(which)];
            dc.SetTextForeground(colour);
            dc.DrawText(text, histogram::LabelPosition(which, dc.GetTextExtent(text).x, g, h));
        };
        if (model_.shadowMarkers) {
            label(histogram::kGreen, skin::colour::kChannelRed);
            label(histogram::kOrange, skin::colour::kChannelGreen);
        }
        if (model_.highlightMarkers) {
            label(histogram::kRed, skin::colour::kChannelRed);
            label(histogram::kBlue, skin::colour::kChannelGreen);
        }
    }
    Refresh(false);
}

// The type selects how value is read: 3 a double percentage, 8 UTF-8 text for a label, 12 a
// HistogramData record. For 3 and 8 the part of the name after its last dot picks the marker,
// ignoring case; for 12 the name plays no part.
void HistogramDisplay::SetValue(const wxString& name, int type, const void* value) {
    const wxString last = name.AfterLast('.');
    int which = -1;
    for (int i = 0; i < 4; ++i)
        if (last.CmpNoCase(histogram::kKeys[i]) == 0) which = i;
    if (type == 3 && which >= 0 && value) {
        model_.percent[std::size_t(which)] = *static_cast<const double*>(value);
        // Rebuilds all four texts, so one set earlier through type 8 is replaced by its formatted
        // percentage.
        for (int i = 0; i < 4; ++i) model_.text[std::size_t(i)] = histogram::FormatPercent(model_.percent[std::size_t(i)]);
        Render();
    } else if (type == 8 && which >= 0 && value) {
        model_.text[std::size_t(which)] = wxString::FromUTF8(static_cast<const char*>(value));
        Render();
    } else if (type == 12) {
        // A rejected record leaves the graph on show as it was.
        if (!histogram::Load(model_, static_cast<const HistogramData*>(value))) return;
        model_.maximum = histogram::DisplayMaximum(model_);
        histogram::UpdateIntegrals(model_);
        Render();
    }
}

// Compares the whole name, where SetValue looks at the part after the last dot; out stays
// untouched when no key matches.
bool HistogramDisplay::GetValue(const wxString& name, int type, void* out) {
    if (type != 3) return false;
    for (int i = 0; i < 4; ++i)
        if (name.CmpNoCase(histogram::kKeys[i]) == 0 && out) *static_cast<double*>(out) = model_.percent[std::size_t(i)];
    return true;
}

void HistogramDisplay::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // Runs after the base call, since the geometry is read from the new client size.
    Render();
}

void HistogramDisplay::OnMouse(wxMouseEvent& event) {
    if (event.LeftDown()) {
        // Clicks below the baseline, among the markers and labels, do not switch the view.
        if (event.GetY() <= GetGeometry().Base()) {
            const bool toRgb = model_.view == histogram::kLuminance;
            model_.view = toRgb ? histogram::kRgb : histogram::kLuminance;
            // Markers belong to the luminance view, so both go off for RGB and come back on
            // return.
            model_.shadowMarkers = model_.highlightMarkers = !toRgb;
        }
        Render();
    }
    event.Skip();
}

void HistogramDisplay::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    // Covers a paint that arrives before any render succeeded; with an empty client area the
    // bitmap is still missing afterwards, hence the second test.
    if (!bitmap_.IsOk()) Render();
    if (bitmap_.IsOk()) dc.DrawBitmap(bitmap_, 0, 0, false);
}
