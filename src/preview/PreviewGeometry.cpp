/*
 * Turns a client size, a requested zoom and a view point into pixels on screen, one step feeding
 * the next. AvailableSize gives the room for a pane, FitDenominator and NormaliseZoom settle the
 * ratio within it, PlaceView picks the visible image rectangle and scroll offset, and LayoutPanes
 * sets the panes from that rectangle. ImageToPane and DisplayRect then map image points with the
 * same rectangle, offset, zoom and factor, so these must come from one placement. Only
 * WheelAccumulator keeps state between calls; the rest depends on its arguments alone.
 */
#include "preview/PreviewGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "preview/PreviewTools.h"

namespace PreviewGeometry {

int FitDenominator(wxSize image, wxSize available) {
    // Guards the divisions below, since AvailableSize may return 0 on an axis.
    if (image.x <= 0 || image.y <= 0 || available.x <= 0 || available.y <= 0) return 1;
    // The tighter axis decides: 1000 x 600 in 300 x 300 needs 4 across and 2 down, so 4. The
    // leading 1 keeps a small image from being enlarged.
    return std::max({1, CeilDiv(image.x, available.x), CeilDiv(image.y, available.y)});
}

// Relies on the table running from the furthest reduction to the largest magnification, because
// the search stops at the first entry that zooms in further.
int ZoomTableIndex(const std::vector<Zoom>& table, Zoom zoom) {
    if (table.empty()) return -1;
    const size_t first = (table[0] == Zoom{0, 0}) ? 1 : 0;
    for (size_t i = first; i < table.size(); ++i) {
        const Zoom& e = table[i];
        // With entries 1:4, 1:2, 1:1, a zoom of 1:3 stops at 1:2 (2 < 3) and steps back to 1:4. A
        // zoom further out than the first ratio ends at index 0.
        if (e.den < zoom.den || e.num > zoom.num) return std::max(0, static_cast<int>(i) - 1);
    }
    return static_cast<int>(table.size()) - 1;
}

int ZoomStepIndex(const std::vector<Zoom>& table, int index, bool in) {
    if (index < 0 || table.empty()) return -1;
    if (in) return std::min(index + 1, static_cast<int>(table.size()) - 1);
    return std::max(index - 1, 0);
}

Zoom NormaliseZoom(Zoom z, bool imageOpen, const std::vector<Zoom>& table, int fitDen) {
    if (!imageOpen) return {1, 1};
    // Only a valid ratio is looked up; a malformed one goes straight to the fit fallback below.
    if (!table.empty() && z.num > 0 && z.den > 0 && (z.num == 1 || z.den == 1)) {
        const int index = ZoomTableIndex(table, z);
        z = index >= 0 ? table[static_cast<size_t>(index)] : Zoom{0, 0};
    }
    // Also catches a 0:0 entry the table lookup returned, which is how the fit entry turns into a
    // real ratio.
    if (z.num < 1 || z.den < 1 || (z.num != 1 && z.den != 1)) return {1, std::max(1, fitDen)};
    return z;
}

double QuantiseDisplayFactor(int displayMode, double factor, int den) {
    // Written as a negated comparison so that a NaN factor gives 1.0 too.
    if (displayMode != kFreeZoom || !(factor > 0.0)) return 1.0;
    // For den 2 the step is 1/512: a factor of 1.3 gives 665.6, cut to 665, so about 1.2988.
    const double b = den * 256.0;
    return std::trunc(b * factor) / b;
}

// Works in image pixels as doubles, then tests the leading edge, the trailing edge and the middle
// in that order. The factor is a divisor in free zoom, so it must be positive there.
AxisPlacement PlaceAxis(double x, int align, int imageStart, int imageLength, int available, Zoom zoom,
                        int displayMode, double factor) {
    AxisPlacement out;
    if (imageLength <= 0) return out;
    const int num = zoom.num, den = zoom.den;
    const int imageEnd = imageStart + imageLength;  // one past the last pixel
    // The length check above keeps the bounds in order, which std::clamp requires.
    x = std::clamp(x, static_cast<double>(imageStart), static_cast<double>(imageEnd));
    const bool freeZoom = displayMode == kFreeZoom;
    // Image pixels that fill the pane: 100 display pixels at 4:1 hold 25, at 1:4 they hold 400.
    const double perPane = static_cast<double>(available) * den / num;
    const double vw = freeZoom ? std::min<double>(imageLength, std::trunc(perPane / factor))
                           : std::min<double>(perPane, imageLength);
    double x0 = x, x1 = x + vw;
    if (align == 1) {
        x0 = x - vw / 2;
        x1 = x0 + vw;
    } else if (align == 2) {
        x1 = x;
        x0 = x - vw;
    }
    // Whole pane at an image edge: as many pixels as the pane can show at least partly.
    const int edgeWidth = freeZoom ? static_cast<int>(std::min<double>(imageLength, std::trunc(perPane / factor)))
                               : std::min(imageLength, std::max(0, (available - 1 + num)) * den / num);
    // Tested first, so an image that fits and would begin at or before the pane's edge is pinned
    // to its first pixel.
    if (x0 <= imageStart) {
        out.visibleStart = imageStart;
        out.visibleLength = edgeWidth;
    } else if (x1 >= imageEnd) {
        out.visibleLength = edgeWidth;
        out.visibleStart = imageEnd - edgeWidth;
        // The last column ends on the pane's last pixel: the first one sticks out to the left.
        const int remainder = available > 0 ? available % num : 0;
        // At 3:1 in 100 display pixels, 34 columns take 102; an offset of 2 hides the excess on
        // the left and the last column ends flush.
        out.scrollOffset = remainder == 0 ? 0 : num - remainder;
        // When the columns do not fill the pane there is nothing to hide: 20 pixels at 3:1 take 60
        // of 100, so the offset returns to 0.
        if (static_cast<int64_t>(CeilDiv(edgeWidth, den)) * num <= available) out.scrollOffset = 0;
    } else {
        const double whole = std::floor(x0);
        // The fraction of a pixel becomes display pixels. At 4:1 a start of 10.5 gives pixel 10
        // with offset 2.
        out.scrollOffset = static_cast<int>((x0 - whole) * num);
        out.visibleStart = static_cast<int>(whole);
        // Rounding the end up counts the partly shown last pixel: 10.5 to 35.5 spans 26 pixels
        // from 10.
        out.visibleLength = static_cast<int>(std::ceil(x1)) - static_cast<int>(whole);
    }
    return out;
}

ViewPlacement PlaceView(double x, double y, int flags, const wxRect& image, wxSize available, Zoom zoom,
                        int displayMode, double factor) {
    ViewPlacement out;
    if (image.width <= 0 || image.height <= 0) return out;
    // The centre bit wins when both bits of an axis are set; with neither, the point is the left
    // or top edge.
    const int alignX = (flags & kAlignCentreH) ? 1 : (flags & kAlignRight) ? 2 : 0;
    const int alignY = (flags & kAlignCentreV) ? 1 : (flags & kAlignBottom) ? 2 : 0;
    const AxisPlacement h = PlaceAxis(x, alignX, image.x, image.width, available.x, zoom, displayMode, factor);
    const AxisPlacement v = PlaceAxis(y, alignY, image.y, image.height, available.y, zoom, displayMode, factor);
    out.visible = wxRect(h.visibleStart, v.visibleStart, h.visibleLength, v.visibleLength);
    out.scrollOffset = wxPoint(h.scrollOffset, v.scrollOffset);
    return out;
}

// Undoes PlaceAxis for the pane's middle: start 10, offset 2 and a pane of 100 at 4:1 give 52 / 4
// + 10 = 23. Free zoom rounds the distance to whole image pixels.
double ViewCentreAxis(int visibleStart, int scrollOffset, int paneLength, Zoom zoom, int displayMode,
                      double factor) {
    if (displayMode == kFreeZoom)
        return visibleStart +
               std::trunc((scrollOffset + paneLength / 2.0) * zoom.den / zoom.num / factor + 0.5);
    return (paneLength / 2.0 + scrollOffset) * zoom.den / zoom.num + visibleStart;
}

// The orientation counts only for kViewSideBySide; the two fixed modes ignore it.
bool PanesLeftRight(int viewMode, int orientation) {
    return viewMode == kViewLeftRight || (viewMode == kViewSideBySide && orientation == kPanesLeftRight);
}

CaptionRoom CaptionRoomFor(const LayoutInput& in) {
    CaptionRoom room;
    if (!in.captions || in.displayMode != kFitZoom || !in.caption1) return room;
    if (in.captionHeight <= 0) {
        room.reserve = 8 + (in.caption2 ? 6 : 0);
        room.shift = -4 - (in.caption2 ? 3 : 0);
        return room;
    }
    // The captions start a pixel under the panes, on a tab with an edge of its own below them;
    // the frame's edge above. The fixed 14 pixels left a tall photo's facts off the window.
    room.reserve = kCaptionEdge + in.captionHeight + 1 + kCaptionEdge;
    // Centring puts half the reserve above the panes, and the shift trims that to the edge. A
    // height of 30 reserves 51 and shifts by -15; a pane of 449 in 500 then starts at 25 - 15 =
    // 10, with 41 left below.
    room.shift = kCaptionEdge - room.reserve / 2;
    return room;
}

wxSize AvailableSize(const LayoutInput& in) {
    int w = in.client.x, h = in.client.y;
    if (in.captions && in.displayMode == kFitZoom) {
        w -= in.frameInset.x;
        h -= in.frameInset.y;
        h -= CaptionRoomFor(in).reserve;
    }
    if (PanesSideBySide(in.viewMode)) {
        // The panes are laid out with the full gap between them, captions or not: taking
        // less here pushed the pair 24 px past the client's edges.
        if (PanesLeftRight(in.viewMode, in.orientation))
            w = (w - kPaneGap) / 2;
        else
            h = (h - kPaneGap) / 2;
    }
    // A client smaller than the gap or the caption reserve would otherwise yield a negative size.
    return wxSize(std::max(0, w), std::max(0, h));
}

PaneLayout LayoutPanes(const LayoutInput& in, wxSize visible, wxSize available, Zoom zoom, double factor,
                       wxSize toggleSize) {
    auto paneLength = [&](int vis, int avail) {
        // Adding den - 1 before truncating rounds a partial cell up: 10 pixels at 1:4 give 13 / 4,
        // so 3. The display mode is not tested here, so the factor must be 1 outside free zoom.
        const double len = std::trunc(static_cast<double>(vis + zoom.den - 1) * factor / zoom.den * zoom.num);
        return static_cast<int>(std::min<double>(len, avail));
    };
    const wxSize pane(paneLength(visible.x, available.x), paneLength(visible.y, available.y));
    const int shift = CaptionRoomFor(in).shift;
    PaneLayout out;
    if (!PanesSideBySide(in.viewMode)) {
        out.pane1 = wxRect((in.client.x - pane.x) / 2, (in.client.y - pane.y) / 2 + shift, pane.x, pane.y);
        return out;
    }
    wxRect gap;
    if (PanesLeftRight(in.viewMode, in.orientation)) {
        const int x = (in.client.x - (2 * pane.x + kPaneGap)) / 2;
        const int y = (in.client.y - pane.y) / 2 + shift;
        out.pane1 = wxRect(x, y, pane.x, pane.y);
        out.pane2 = wxRect(x + pane.x + kPaneGap, y, pane.x, pane.y);
        gap = wxRect(x + pane.x, y, kPaneGap, pane.y);
    } else {
        const int x = (in.client.x - pane.x) / 2;
        const int y = (in.client.y - (2 * pane.y + kPaneGap)) / 2 + shift;
        out.pane1 = wxRect(x, y, pane.x, pane.y);
        out.pane2 = wxRect(x, y + pane.y + kPaneGap, pane.x, pane.y);
        gap = wxRect(x, y + pane.y, pane.x, kPaneGap);
    }
    // Halving the difference centres the toggle even when it is larger than the gap, where it
    // overhangs both sides.
    out.toggle = wxRect(gap.x + (gap.width - toggleSize.x) / 2, gap.y + (gap.height - toggleSize.y) / 2,
                        toggleSize.x, toggleSize.y);
    return out;
}

wxRect FrameRect(const PaneLayout& layout, int viewMode, int orientation) {
    wxRect r = layout.pane1;
    if (PanesSideBySide(viewMode)) {
        if (PanesLeftRight(viewMode, orientation))
            r.width += kPaneGap + layout.pane2.width;
        else
            r.height += kPaneGap + layout.pane2.height;
    }
    return r;
}

namespace {
int ToPane(int d, int num, int den, int offset, int displayMode, double factor) {
    // Plain division would put pixels -1 and 0 in the same cell at 1:4; flooring puts -1 in cell
    // -1.
    const int cell = FloorDiv(d, den) * num;
    if (displayMode == kFreeZoom) return static_cast<int>(cell * factor) - offset;
    return cell - offset;
}
}  // namespace

wxPoint ImageToPane(wxPoint p, const wxRect& visible, wxPoint offset, Zoom zoom, int displayMode, double factor) {
    return wxPoint(ToPane(p.x - visible.x, zoom.num, zoom.den, offset.x, displayMode, factor),
                   ToPane(p.y - visible.y, zoom.num, zoom.den, offset.y, displayMode, factor));
}

wxRect DisplayRect(const wxRect& imageRect, const wxRect& visible, wxPoint offset, Zoom zoom, int displayMode,
                   double factor) {
    const wxRect r = imageRect.Intersect(visible);
    if (r.IsEmpty()) return wxRect();
    const wxPoint tl = ImageToPane(r.GetTopLeft(), visible, offset, zoom, displayMode, factor);
    // The last pixel covers num display pixels, so its inclusive corner lies num - 1 further on.
    wxPoint br = ImageToPane(r.GetBottomRight(), visible, offset, zoom, displayMode, factor) +
                 wxPoint(zoom.num - 1, zoom.num - 1);
    if (displayMode == kFreeZoom) {
        // A scaled cell is wider than num pixels: cover up to where the next cell starts.
        const wxPoint next = ImageToPane(r.GetBottomRight() + wxPoint(zoom.den, zoom.den), visible, offset, zoom,
                                         displayMode, factor);
        // At 2:1 with factor 1.5, cell 0 starts at 0 and the next at 3. The plain corner is 1, so
        // it grows to 2 and leaves no seam.
        br.x = std::max(br.x, next.x - 1);
        br.y = std::max(br.y, next.y - 1);
    }
    return wxRect(tl, br);
}

Span BlockSpan(int i, int blockSize, int scale, int length) {
    const int64_t last = length - 1;
    const int64_t b = blockSize, s = std::max(1, scale);
    Span out;
    out.start = static_cast<int>((int64_t{i} * b) / s * s);
    // Uses the formula of the next block's start, less 1, so blocks neither overlap nor leave
    // gaps. Size 100, scale 3 and length 250 give 0-98, 99-197 and 198-249.
    int64_t end = ((int64_t{i} + 1) * b) / s * s - 1;
    if (end > last || i == last / b) end = last;
    out.end = static_cast<int>(end);
    return out;
}

Span PulledBackBlockSpan(int i, int blockSize, int den, int length) {
    const int64_t p = int64_t{i} * blockSize;
    int64_t start = p;
    const int limit = std::max(den, 32);
    // Block 1 of size 256 with den 1 tries 2 to 31; 29 x 8 = 232 is lowest, so it starts at 232
    // and overlaps block 0 by 24 pixels.
    for (int k = 2; k < limit; ++k) start = std::min(start, k * (p / k));
    Span out;
    out.start = static_cast<int>(start);
    out.end = static_cast<int>(std::min<int64_t>((int64_t{i} + 1) * blockSize - 1, length - 1));
    return out;
}

int TilesPerBlock(int blockLength, int num, int tileBlock) {
    if (blockLength <= 0 || tileBlock <= 0) return 0;
    const int64_t display = int64_t{blockLength} * num;
    // 100 image pixels at 3:1 make 300 display pixels, so two tiles of 256. The cap at num leaves
    // one tile per block at any reduction.
    return static_cast<int>(std::min<int64_t>(num, (display + tileBlock - 1) / tileBlock));
}

Span TileSpan(const Span& block, int k, int n) {
    const int64_t len = block.end - block.start + 1;
    // Multiplying before dividing spreads the remainder, and each end is the next start less 1:
    // 100 pixels in 3 tiles give 0-32, 33-65 and 66-99.
    return {static_cast<int>(block.start + len * k / n), static_cast<int>(block.start - 1 + (k + 1) * len / n)};
}

wxSize TileBitmapSize(wxSize rect, Zoom zoom) {
    return wxSize(CeilDiv(rect.x, zoom.den) * zoom.num, CeilDiv(rect.y, zoom.den) * zoom.num);
}

RenderBlocks TileRenderBlocks(wxSize bitmap) {
    RenderBlocks out;
    if (bitmap.x <= 0 || bitmap.y <= 0) return out;
    out.across = CeilDiv(bitmap.x, 256);
    out.down = CeilDiv(bitmap.y, 256);
    // Divides evenly instead of leaving a sliver: 600 pixels become three blocks of 200, and 257
    // become 129 and 128 once Block clips the last.
    out.blockSize = wxSize(CeilDiv(bitmap.x, out.across), CeilDiv(bitmap.y, out.down));
    return out;
}

// Blocks count row by row from the top left. The guard also keeps an empty grid from dividing by
// zero.
wxRect RenderBlocks::Block(int index, wxSize bitmap) const {
    if (across <= 0 || down <= 0) return wxRect();
    const int col = index % across, row = index / across;
    return wxRect(col * blockSize.x, row * blockSize.y, blockSize.x, blockSize.y)
        .Intersect(wxRect(0, 0, bitmap.x, bitmap.y));
}

bool ShowLowResolutionFiltered(bool lowReady, bool lowChanged, bool fresh, int wait, int channelView) {
    if (!lowReady || !(lowChanged || fresh)) return false;
    return fresh || (wait >= 10 && channelView != 0) || wait > 80;
}

CaptionPixel CaptionShadowPixel(int s, int b, int text, int shadow) {
    // Alpha is the joint coverage of text and shadow, and the channel comes already multiplied by
    // it. With s 128, b 255, white text and black shadow, alpha is 255 and the channel 128.
    return {s + b - s * b / 255, ((255 - s) * b * shadow / 255 + s * text) / 255};
}

std::optional<int> ZoomLabelPercent(int displayMode, Zoom zoom, double factor, int tool) {
    if (tool == PreviewTools::kNone || tool == PreviewTools::kNavigatorCustom) return std::nullopt;
    // A fixed reduction such as 1:2 gets no label, nor does fit zoom; free zoom is labelled at any
    // ratio, so 1:2 with factor 1.3 reads 65.
    if (displayMode == kFixedZoom && zoom.den == 1) return zoom.num * 100;
    if (displayMode == kFreeZoom)
        return static_cast<int>(std::trunc(zoom.num * factor / zoom.den * 100 + 0.5));
    return std::nullopt;
}

std::optional<int> ProgressLineLength(int indicatorWidth, double progress) {
    if (!(progress > 0.0)) return std::nullopt;
    // The full line is 20 pixels shorter than the indicator: width 120 at 0.25 gives 25. Progress
    // above 1 counts as complete.
    return static_cast<int>(std::trunc((indicatorWidth - 20) * std::min(progress, 1.0)));
}

FramePieces FrameDecoration(wxSize spare, bool frameEmpty) {
    FramePieces out;
    out.paneFrame = spare.x >= 40 && spare.y >= 40 && !frameEmpty;
    out.clientPieces = true;
    // Spare space of 20 to 39 on the tighter axis gets the client pieces alone, unclipped.
    out.clipToFrame = spare.x < 20 || spare.y < 20;
    return out;
}

std::vector<wxRect> SubtractRect(const wxRect& a, const wxRect& b) {
    if (a.IsEmpty()) return {};
    const wxRect cut = a.Intersect(b);
    if (cut.IsEmpty()) return {a};
    std::vector<wxRect> out;
    // The bands above and below take the full width and the side pieces only the cut's height, so
    // no corner is covered twice.
    if (cut.y > a.y) out.emplace_back(a.x, a.y, a.width, cut.y - a.y);
    if (cut.GetBottom() < a.GetBottom()) out.emplace_back(a.x, cut.GetBottom() + 1, a.width, a.GetBottom() - cut.GetBottom());
    if (cut.x > a.x) out.emplace_back(a.x, cut.y, cut.x - a.x, cut.height);
    if (cut.GetRight() < a.GetRight()) out.emplace_back(cut.GetRight() + 1, cut.y, a.GetRight() - cut.GetRight(), cut.height);
    return out;
}

std::vector<wxRect> ClientBorderArea(wxSize client, const wxRect& exclude, int horizontal, int vertical) {
    auto span = [](int length, int half, int& from, int& size) {
        const int middle = length / 2;
        // An odd length gives its extra pixel to the second half: 101 splits into 50 from 0 and 51
        // from 50.
        from = half > 0 ? middle : 0;
        size = half < 0 ? middle : half > 0 ? length - middle : length;
    };
    wxRect side;
    span(client.x, horizontal, side.x, side.width);
    span(client.y, vertical, side.y, side.height);
    return SubtractRect(side, exclude);
}

int WheelAccumulator::Add(int rotation, int delta) {
    if (delta <= 0) return 0;
    accumulated_ += rotation;
    // Division truncates towards zero, so the remainder keeps its direction. With delta 120, -100
    // gives no step, and a further -50 gives -1 and leaves -30.
    const int steps = accumulated_ / delta;
    accumulated_ -= steps * delta;
    return steps;
}

}  // namespace PreviewGeometry
