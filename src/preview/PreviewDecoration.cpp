/*
 * Paints what surrounds and overlays the preview's panes: window border and pane frame, captions,
 * separator handle, gap, zoom label, notes and focus ring. appearance_ picks the colours and most
 * of the pictures. The captions are rendered ahead into a bitmap with alpha whenever their text,
 * the appearance or the room for them changes, and DrawCaptions only copies that bitmap, on a tab
 * where there is a pane frame. The positions come from the view state and the PreviewGeometry
 * helpers at each call, so the other drawing methods keep nothing between paints.
 */
#include "preview/PreviewDecoration.h"

#include <algorithm>
#include <array>
#include <vector>

#include <wx/dc.h>
#include <wx/dcmemory.h>

#include "controls/FontHelper.h"
#include "controls/LineBreaking.h"
#include "controls/Localization.h"
#include "controls/Palette.h"
#include "preview/PreviewArt.h"
#include "preview/PreviewSeparator.h"

namespace G = PreviewGeometry;
namespace P = pictures::Preview;

namespace {
// These tables are indexed with appearance_, which is why it is held within 0 to 2 wherever it is
// set.
const auto& kAppearanceBackground = skin::colour::kPreviewBackground;
const auto& kCaptionText = skin::colour::kPreviewCaption;
const auto& kCaptionShadow = skin::colour::kPreviewCaptionShadow;
constexpr int kMessageMargin = 15;  // between the message's lines and its ground's sides
}  // namespace

// An appearance outside the range is pulled to the nearest one, so 7 becomes 2 and -1 becomes 0.
PreviewDecoration::PreviewDecoration(int appearance) : appearance_(std::clamp(appearance, 0, 2)) {}

// The text and shadow colours are baked into the caption bitmap, so a new appearance needs it
// rendered again; that also drops the tab, which is built for one appearance.
void PreviewDecoration::SetAppearance(int appearance) {
    appearance_ = std::clamp(appearance, 0, 2);
    BuildCaptionBitmap();
}

// The second caption depends on the first: with an empty first caption, or with enabled false,
// neither is shown, though both texts are kept.
void PreviewDecoration::SetCaptions(const wxString& caption1, const wxString& caption2, bool enabled) {
    caption1_ = caption1;
    caption2_ = caption2;
    caption1Shown_ = enabled && !caption1_.empty();
    caption2Shown_ = caption1Shown_ && !caption2_.empty();
    BuildCaptionBitmap();
}

// The tab bitmap may stay behind here, because DrawCaptions returns before using it while
// caption1Shown_ is false, and the next build discards it.
void PreviewDecoration::ClearCaptions() {
    caption1_.clear();
    caption2_.clear();
    shownCaption1_.clear();
    caption1Shown_ = caption2Shown_ = false;
    captionBitmap_ = wxBitmap();
}

// Returns true only when the state changed, so a caller can skip a repaint while the mouse moves
// about on the same side of the toggle's edge.
bool PreviewDecoration::SetToggleHovered(bool over) {
    if (over == toggleHovered_) return false;
    toggleHovered_ = over;
    return true;
}

// Renders the captions in two steps: the text goes white on black into an opaque bitmap, then each
// pixel's coverage is turned into text colour, shadow and alpha. With no caption shown all results
// stay empty, which DrawCaptions takes as nothing to draw.
void PreviewDecoration::BuildCaptionBitmap() {
    captionBitmap_ = wxBitmap();
    // With the tab invalid, BuildCaptionBackground has to build it again even when the size it is
    // asked for is unchanged.
    captionBackground_ = wxBitmap();
    shownCaption1_.clear();
    if (!caption1Shown_) return;
    // The facts are bold too, only smaller: the thin strokes of a regular 10-pixel face never
    // reach their colour, and read at less than 4.5:1 on every ground.
    const wxFont font1 = FontHelper::MakeFont(11, true), font2 = FontHelper::MakeFont(10, true);
    // A memory DC needs a bitmap selected before it can measure text, and the real size is known
    // only after measuring, so one pixel serves until then.
    wxBitmap coverage(1, 1, 24);
    wxMemoryDC dc(coverage);
    // Shortens a caption to captionRoom_, measuring with the font now selected in the DC, so the
    // caption's own font must be set before each call. A room of 0 or less means no limit;
    // DrawCaptions sets the real one and builds again.
    const auto fitted = [&](const wxString& caption) {
        if (captionRoom_ <= 0) return caption;
        return linebreak::ElidedInTheMiddle(caption, captionRoom_,
                                            [&](const wxString& t) { return dc.GetTextExtent(t).x; });
    };
    dc.SetFont(font1);
    const wxString caption1 = shownCaption1_ = fitted(caption1_);
    const wxSize s1 = dc.GetTextExtent(caption1);
    wxString caption2;
    wxSize s2;
    if (caption2Shown_) {
        dc.SetFont(font2);
        caption2 = fitted(caption2_);
        s2 = dc.GetTextExtent(caption2);
    }
    // At least one pixel wide, since a bitmap of width 0 is not valid.
    const int width = std::max({s1.x, s2.x, 1});
    // Allows five rows above the first line, one between the lines and three below the last. With
    // line heights 14 and 13 the height is 14 + 8 + 1 + 13 = 36: the first line fills rows 5 to
    // 18, the second rows 20 to 32. The rows below leave room for the shadow.
    const int height = s1.y + 8 + (caption2Shown_ ? 1 + s2.y : 0);
    // The bitmap must be out of the DC before it is replaced.
    dc.SelectObject(wxNullBitmap);
    coverage = wxBitmap(width, height, 24);
    dc.SelectObject(coverage);
    // White on black: the red channel is each pixel's coverage by the text.
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(font1);
    // Both lines end at the bitmap's right side, so they stay aligned with the frame's right edge
    // when the bitmap is placed there.
    dc.DrawText(caption1, width - s1.x, 5);
    if (caption2Shown_) {
        dc.SetFont(font2);
        dc.DrawText(caption2, width - s2.x, s1.y + 6);
    }
    // Deselected first, so that the finished pixels can be read from the bitmap.
    dc.SelectObject(wxNullBitmap);
    const wxImage cover = coverage.ConvertToImage();
    wxImage out(width, height);
    out.InitAlpha();
    const wxColour text = kCaptionText[appearance_], shadow = kCaptionShadow[appearance_];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The coverage of the pixel above gives the shadow, which therefore falls one pixel
            // below the text; the top row has nothing above it.
            const int s = cover.GetRed(x, y), b = y > 0 ? cover.GetRed(x, y - 1) : 0;
            const G::CaptionPixel r = G::CaptionShadowPixel(s, b, text.Red(), shadow.Red());
            const G::CaptionPixel g = G::CaptionShadowPixel(s, b, text.Green(), shadow.Green());
            const G::CaptionPixel bl = G::CaptionShadowPixel(s, b, text.Blue(), shadow.Blue());
            // The formula gives colour over nothing (premultiplied); the toolkit reads it straight.
            auto straight = [&](int c) { return r.alpha ? std::min(255, c * 255 / r.alpha) : 0; };
            // A channel of 64 at alpha 128 becomes 64 * 255 / 128 = 127. At alpha 0 the colour is
            // set to 0, which avoids a division by zero. The alpha of the red calculation serves
            // all three channels.
            out.SetRGB(x, y, straight(r.channel), straight(g.channel), straight(bl.channel));
            out.SetAlpha(x, y, static_cast<unsigned char>(r.alpha));
        }
    captionBitmap_ = wxBitmap(out, 32);
}

// Draws the captions below the frame, ending at its right side, and only in the fit zoom. It is
// not const: a frame of another width changes captionRoom_ and has the caption bitmap rendered
// again during the paint.
void PreviewDecoration::DrawCaptions(wxDC& dc, wxSize client, const PreviewViewState& view) {
    if (!caption1Shown_ || view.displayMode != G::kFitZoom || !captionBitmap_.IsOk()) return;
    const wxRect f = G::FrameRect({view.pane1, view.pane2, view.toggle}, view.viewMode, view.orientation);
    if (f.IsEmpty()) return;
    // GetRight and GetBottom are the last pixels inside, so the added 1 gives the first ones
    // outside: a frame at x 20 and 100 wide ends at 119, and under.x is 120.
    const wxPoint under(f.GetRight() + 1, f.GetBottom() + 1);
    constexpr int kEdge = G::kCaptionEdge, kPad = 6;
    // The same margin test as in DrawFrame, so a tab appears only where the pane frame it hangs
    // from has room.
    const bool onTab = G::FrameDecoration(client - f.GetSize(), false).paneFrame;
    // Never wider than the frame, and inside the tab's padding where it stands on one.
    const int widest = std::max(1, onTab ? f.width - 2 * kPad : f.width);
    // Rendering is costly, so it is repeated only when the width changed. A frame 200 wide leaves
    // 188 pixels on a tab and 200 without one.
    if (widest != captionRoom_) {
        captionRoom_ = widest;
        BuildCaptionBitmap();
        if (!captionBitmap_.IsOk()) return;
    }
    if (onTab) {
        // On a tab of the frame, as wide as the captions (at most the frame) and as tall as
        // the room under the frame allows.
        const int room = client.y - under.y - kEdge;
        // Must follow the rebuild above, since the tab's size is taken from the finished caption
        // bitmap: captions 100 wide ask for a tab of 112.
        BuildCaptionBackground(std::min(captionBitmap_.GetWidth() + 2 * kPad, f.width), room);
        if (captionBackground_.IsOk()) {
            // The tab reaches kEdge past the frame's right side, so that the area inside its
            // border ends exactly at under.x.
            const wxPoint at(under.x + kEdge - captionBackground_.GetWidth(), under.y);
            dc.DrawBitmap(captionBackground_, at, false);
            // Where the room below is short the tab is lower than the captions; the clip cuts them
            // off before they cover its side and bottom borders.
            wxDCClipper clip(dc, wxRect(at.x + kEdge, at.y, captionBackground_.GetWidth() - 2 * kEdge,
                                        captionBackground_.GetHeight() - kEdge));
            dc.DrawBitmap(captionBitmap_, under.x - kPad - captionBitmap_.GetWidth(), under.y, true);
            return;
        }
    }
    // Without a tab, or when its picture could not be made, the captions stand directly on the
    // background, flush with the frame's right edge.
    dc.DrawBitmap(captionBitmap_, under.x - captionBitmap_.GetWidth(), under.y, true);
}

// Makes the tab no taller than the captions and no taller than the given height. With no room
// left, or no caption bitmap, it empties both the tab and its key, and DrawCaptions falls back to
// drawing without one.
void PreviewDecoration::BuildCaptionBackground(int width, int height) {
    const wxSize size(std::max(width, 0), std::min(captionBitmap_.IsOk() ? captionBitmap_.GetHeight() : 0, height));
    if (size.x <= 0 || size.y <= 0) {
        captionBackground_ = wxBitmap();
        captionBackgroundKey_ = wxSize();
        return;
    }
    // Built again only when its size changed (or the captions or appearance did: they reset the key).
    if (captionBackground_.IsOk() && size == captionBackgroundKey_) return;
    captionBackgroundKey_ = size;
    const wxImage tab = PreviewArt::CaptionTab(appearance_, size, BackgroundColour());
    captionBackground_ = tab.IsOk() ? wxBitmap(tab, 24) : wxBitmap();
}

wxColour PreviewDecoration::BackgroundColour() const { return kAppearanceBackground[appearance_]; }

// Draws the border along the client's edges and then, where there is room, a second frame around
// the panes. Both consist of four edge strips and four corner pieces, ten pixels deep.
void PreviewDecoration::DrawFrame(wxDC& dc, wxSize client, const PreviewViewState& view) const {
    const int a = appearance_;
    // One corner picture is tested for the whole set: without it no part of either frame is drawn.
    if (!PreviewArt::Bitmap(P::framePane(a, 0)).IsOk()) return;
    constexpr int kEdge = 10;
    const wxRect f = G::FrameRect({view.pane1, view.pane2, view.toggle}, view.viewMode, view.orientation);
    const G::FramePieces decoration = G::FrameDecoration(client - f.GetSize(), f.IsEmpty());
    // Where the client border may draw; everywhere for the pane frame.
    using Areas = std::vector<wxRect>;
    const Areas everywhere{wxRect(client)};
    const wxRect exclude = decoration.clipToFrame ? f : wxRect();
    // The two arguments name the side: -1 is left or top, 1 is right or bottom, and 0 means the
    // piece is not bound to a side in that direction.
    auto border = [&](int horizontal, int vertical) {
        return G::ClientBorderArea(client, exclude, horizontal, vertical);
    };
    // An edge strip: ten one-pixel lines, each the colour of one pixel of its edge image.
    auto strip = [&](PictureName name, const wxRect& r, bool rows, const Areas& areas) {
        const wxImage colours = PreviewArt::Bitmap(name).ConvertToImage();
        // In a client narrower than 20 pixels the strip between the corners gets a negative
        // length; it counts as empty and is skipped.
        if (!colours.IsOk() || r.IsEmpty()) return;
        for (int i = 0; i < kEdge; ++i) {
            const int cx = rows ? 0 : i, cy = rows ? i : 0;
            // An edge image with fewer than ten pixels ends the strip early, so no pixel outside
            // it is read.
            if (cx >= colours.GetWidth() || cy >= colours.GetHeight()) break;
            dc.SetBrush(wxBrush(wxColour(colours.GetRed(cx, cy), colours.GetGreen(cx, cy), colours.GetBlue(cx, cy))));
            const wxRect line = rows ? wxRect(r.x, r.y + i, r.width, 1) : wxRect(r.x + i, r.y, 1, r.height);
            for (const wxRect& area : areas) {
                const wxRect part = line.Intersect(area);
                if (!part.IsEmpty()) dc.DrawRectangle(part);
            }
        }
    };
    // A corner piece, only its part inside the areas.
    auto piece = [&](PictureName name, wxPoint at, const Areas& areas) {
        const wxBitmap bitmap = PreviewArt::Bitmap(name);
        if (!bitmap.IsOk()) return;
        const wxRect whole(at, bitmap.GetSize());
        for (const wxRect& area : areas) {
            // A corner that is partly covered is cut to the visible part: with the piece at x 5
            // and an area starting at x 8, the copy begins at column 3 of the bitmap.
            const wxRect part = whole.Intersect(area);
            if (part == whole)
                dc.DrawBitmap(bitmap, at, false);
            else if (!part.IsEmpty())
                dc.DrawBitmap(bitmap.GetSubBitmap(wxRect(part.GetTopLeft() - at, part.GetSize())), part.GetTopLeft(),
                              false);
        }
    };
    // Without this the pen would outline each one-pixel rectangle and hide the brush colour.
    dc.SetPen(*wxTRANSPARENT_PEN);
    // In a client under 20 pixels one way, opposite sides share it half and half.
    strip(P::frameClientEdge(a, 0), wxRect(kEdge, 0, client.x - 2 * kEdge, kEdge), true, border(0, -1));
    strip(P::frameClientEdge(a, 1), wxRect(client.x - kEdge, kEdge, kEdge, client.y - 2 * kEdge), false, border(1, 0));
    strip(P::frameClientEdge(a, 2), wxRect(kEdge, client.y - kEdge, client.x - 2 * kEdge, kEdge), true, border(0, 1));
    strip(P::frameClientEdge(a, 3), wxRect(0, kEdge, kEdge, client.y - 2 * kEdge), false, border(-1, 0));
    // The picture index runs clockwise: corners from the top left, edges from the top.
    piece(P::frameClient(a, 0), {0, 0}, border(-1, -1));
    piece(P::frameClient(a, 1), {client.x - kEdge, 0}, border(1, -1));
    piece(P::frameClient(a, 2), {client.x - kEdge, client.y - kEdge}, border(1, 1));
    piece(P::frameClient(a, 3), {0, client.y - kEdge}, border(-1, 1));
    // The pane frame only where there is room for it on every side.
    if (!decoration.paneFrame) return;
    // All these pieces lie outside f, so they never cover the panes.
    strip(P::framePaneEdge(a, 0), wxRect(f.x, f.y - kEdge, f.width, kEdge), true, everywhere);
    strip(P::framePaneEdge(a, 1), wxRect(f.GetRight() + 1, f.y, kEdge, f.height), false, everywhere);
    strip(P::framePaneEdge(a, 2), wxRect(f.x, f.GetBottom() + 1, f.width, kEdge), true, everywhere);
    strip(P::framePaneEdge(a, 3), wxRect(f.x - kEdge, f.y, kEdge, f.height), false, everywhere);
    piece(P::framePane(a, 0), {f.x - kEdge, f.y - kEdge}, everywhere);
    piece(P::framePane(a, 1), {f.GetRight() + 1, f.y - kEdge}, everywhere);
    piece(P::framePane(a, 2), {f.GetRight() + 1, f.GetBottom() + 1}, everywhere);
    piece(P::framePane(a, 3), {f.x - kEdge, f.GetBottom() + 1}, everywhere);
}

// Draws the separator's line and handle in the area around the panes. A position of (-1, -1) means
// there is none, and the line and the handle are tested separately, so either can appear without
// the other.
void PreviewDecoration::DrawSeparatorOutside(wxDC& dc, wxSize client, PreviewSeparator* s) const {
    if (!s) return;
    // The line runs on from the pane's edges to the window's.
    const std::array<wxPoint, 2> ends = s->GetLineEnds();
    if (ends[0] != wxPoint(-1, -1) && ends[1] != wxPoint(-1, -1)) {
        dc.SetPen(*wxRED_PEN);
        dc.DrawLine(ends[0], ends[1]);
    }
    const wxPoint at = s->GetHandlePosition();
    if (at == wxPoint(-1, -1)) return;
    // On the top border the tab hangs down beside the line; on another border it stands out
    // of the window's side under the line, and is left out where it would run past the client.
    const bool top = s->Geometry().WindowCuts().entry == 0;
    const wxBitmap handle = PreviewArt::Bitmap(
        (top ? P::separatorHandleTop : P::separatorHandleSide)(appearance_, s->IsHighlighted() ? 1 : 0));
    if (!handle.IsOk()) return;
    if (!top && !wxRect(client).Contains(wxRect(at, handle.GetSize()))) return;
    dc.DrawBitmap(handle, at, true);
}

void PreviewDecoration::DrawSeparatorEnds(wxDC& dc, PreviewSeparator* s, const wxRect& pane1) const {
    if (!s) return;
    const wxPoint at = s->GetHandlePosition();
    if (at == wxPoint(-1, -1)) return;
    // Where the pane reaches the window's edge it hides the handle: the end image over the
    // picture shows where to click.
    const wxRect handle(at, wxSize(SeparatorGeometry::kHandleWidth, SeparatorGeometry::kHandleHeight));
    const int state = s->IsHighlighted() ? 1 : 0;
    // The pane's first row lies within the handle's height, so the pane covers part of it. This
    // test and the one for the right side are independent, and near the corner both images can be
    // drawn.
    if (handle.y <= pane1.y && pane1.y <= handle.GetBottom())
        dc.DrawBitmap(PreviewArt::Bitmap(P::separatorEndTop(state)), at, true);
    if (handle.x <= pane1.GetRight() && pane1.GetRight() <= handle.GetRight())
        dc.DrawBitmap(PreviewArt::Bitmap(P::separatorEndSide(state)), at, true);
}

// Fills the space between two panes and puts the orientation toggle on it. Returns false, with
// nothing drawn, when the gradient picture is missing.
bool PreviewDecoration::DrawGap(wxDC& dc, const PreviewViewState& view) const {
    const int a = appearance_;
    const bool leftRight = view.LeftRight();
    const wxBitmap gradient = PreviewArt::Bitmap(P::gapGradient(a, leftRight ? P::kLeftRight : P::kTopBottom));
    if (!gradient.IsOk()) return false;
    const wxImage colours = gradient.ConvertToImage();
    constexpr int kCap = 10;
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (leftRight) {
        wxRect gap(view.pane1.GetRight() + 1, view.pane1.y, G::kPaneGap, view.pane1.height);
        // Caps are drawn only when the pane starts below the client's top; otherwise the bar runs
        // the pane's full height. A gap at y 40 and 200 high has caps from y 30 and y 230, and the
        // bar between them shrinks to y 50 and height 180.
        if (gap.y > 0) {
            dc.DrawBitmap(PreviewArt::Bitmap(P::gapCapTop.OfSkin(a)), gap.x - kCap, gap.y - kCap, true);
            dc.DrawBitmap(PreviewArt::Bitmap(P::gapCapBottom.OfSkin(a)), gap.x - kCap, gap.GetBottom() - kCap + 1,
                          true);
            gap.Deflate(0, kCap);
        }
        // Column i takes the colour of pixel i in the gradient's top row, and the loop stops at
        // the narrower of the two.
        for (int i = 0; i < gap.width && i < colours.GetWidth(); ++i) {
            dc.SetBrush(wxBrush(wxColour(colours.GetRed(i, 0), colours.GetGreen(i, 0), colours.GetBlue(i, 0))));
            dc.DrawRectangle(gap.x + i, gap.y, 1, gap.height);
        }
    } else {
        wxRect gap(view.pane1.x, view.pane1.GetBottom() + 1, view.pane1.width, G::kPaneGap);
        // The same turned by a quarter: caps left and right, and rows coloured from the gradient's
        // first column.
        if (gap.x > 0) {
            dc.DrawBitmap(PreviewArt::Bitmap(P::gapCapLeft.OfSkin(a)), gap.x - kCap, gap.y - kCap, true);
            dc.DrawBitmap(PreviewArt::Bitmap(P::gapCapRight.OfSkin(a)), gap.GetRight() - kCap + 1, gap.y - kCap,
                          true);
            gap.Deflate(kCap, 0);
        }
        for (int j = 0; j < gap.height && j < colours.GetHeight(); ++j) {
            dc.SetBrush(wxBrush(wxColour(colours.GetRed(0, j), colours.GetGreen(0, j), colours.GetBlue(0, j))));
            dc.DrawRectangle(gap.x, gap.y + j, gap.width, 1);
        }
    }
    // The toggle comes last, since the bar would otherwise paint over it.
    const wxBitmap toggle = PreviewArt::Bitmap(P::toggle(a, toggleHovered_ ? 1 : 0));
    if (toggle.IsOk()) dc.DrawBitmap(toggle, view.toggle.GetTopLeft(), true);
    return true;
}

// Puts the percentage at the pane's top right: the cap picture, then a stretched ground that
// carries the text. Nothing is drawn when ZoomLabelPercent gives no value for this mode and tool.
void PreviewDecoration::DrawZoomLabel(wxDC& dc, const wxFont& font, int paneWidth, const PreviewViewState& view,
                                      int tool) const {
    const std::optional<int> percent = G::ZoomLabelPercent(view.displayMode, view.zoom, view.factor, tool);
    if (!percent) return;
    const wxString text = wxString::Format("%d%%", *percent);
    dc.SetFont(font);
    const wxSize ts = dc.GetTextExtent(text);
    const wxBitmap cap = PreviewArt::Bitmap(P::zoomLabelCap);
    const wxBitmap stretch = PreviewArt::Bitmap(P::zoomLabelStretch);
    if (cap.IsOk() && stretch.IsOk()) {
        // In a pane 300 wide, with a cap of 18 and text of 30, the cap starts at 300 - (18 + 4 +
        // 30) = 248. The ground fills columns 266 to 299 and the text starts at 266, leaving four
        // pixels on its right.
        dc.DrawBitmap(cap, paneWidth - (cap.GetWidth() + 4 + ts.x), 0, true);
        for (int i = 1; i <= ts.x + 4; ++i) dc.DrawBitmap(stretch, paneWidth - i, 0, false);
        dc.SetTextForeground(*wxWHITE);
        dc.DrawText(text, paneWidth - ts.x - 4, (cap.GetHeight() - ts.y) / 2);
        return;
    }
    // Before the pictures are painted (a window without skins): the same in plain shapes.
    const int capWidth = 18, height = 15;
    const int x = paneWidth - (capWidth + 4 + ts.x);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(skin::colour::kPreviewBadge));
    dc.DrawRectangle(x, 0, paneWidth - x, height);
    // The magnifier of the cap.
    dc.SetPen(wxPen(skin::colour::kPreviewBadgeLine));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawCircle(x + 8, 6, 4);
    dc.DrawLine(x + 11, 9, x + 15, 13);
    dc.SetTextForeground(*wxWHITE);
    dc.DrawText(text, paneWidth - ts.x - 4, (height - ts.y) / 2);
}

// Shows a centred note with the host's text or, when that is empty, the translated label in a
// larger font, and a progress line if there is progress to show.
void PreviewDecoration::DrawWorkingIndicator(wxDC& dc, const wxRect& area) const {
    const bool custom = !workingText_.empty();
    const wxString text = custom ? workingText_ : Translate("@CommonCtrl.Preview.WorkingIndicator.Label");
    dc.SetFont(FontHelper::MakeFont(custom ? 14 : 18, true));
    const wxSize ts = dc.GetTextExtent(text);
    // Leaves 15 pixels at each side of the text and 8 above and below.
    const wxSize size(ts.x + 30, ts.y + 16);
    const wxPoint at(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(skin::colour::kPreviewNote));
    dc.DrawRoundedRectangle(wxRect(at, size), 6);
    const std::optional<int> line = G::ProgressLineLength(size.x, progress_);
    dc.SetTextForeground(skin::colour::kPreviewNoteText);
    // The text moves up by two pixels when a line is drawn under it. Text 20 high gives a note of
    // 36, with the text in rows 6 to 25 and the line in row 30.
    dc.DrawText(text, at.x + (size.x - ts.x) / 2, at.y + (size.y - ts.y) / 2 - (line ? 2 : 0));
    if (line) {
        dc.SetPen(wxPen(skin::colour::kPreviewProgress));
        const int y = at.y + size.y - 6;
        dc.DrawLine(at.x + 10, y, at.x + 10 + *line, y);
    }
}

// The transparent brush keeps the picture visible inside the ring, and the caption colour is used
// because it is chosen for this appearance's background.
void PreviewDecoration::DrawFocusRing(wxDC& dc, wxSize client) const {
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(kCaptionText[appearance_], 1, wxPENSTYLE_DOT));
    dc.DrawRectangle(0, 0, client.x, client.y);
}

// Shows message_ broken into lines on a rounded note, centred in the area.
void PreviewDecoration::DrawMessage(wxDC& dc, const wxRect& area) const {
    dc.SetFont(FontHelper::MakeFont(14, true));
    // Aims at two thirds of the area but at least 120, then gives way to the margins: an area of
    // 600 breaks at 400, one of 100 at 70. The outer limit of 1 keeps the width positive when the
    // area is narrower than its margins.
    const int width = std::max(1, std::min(std::max(120, area.width * 2 / 3), area.width - 2 * kMessageMargin));
    const std::vector<wxString> lines =
        linebreak::Break(message_, width, [&](const wxString& t) { return dc.GetTextExtent(t).x; });
    const int lineHeight = dc.GetCharHeight() + 2;
    int widest = 0;
    for (const wxString& l : lines) widest = std::max(widest, dc.GetTextExtent(l).x);
    // The note fits the widest line actually produced, not the width used for breaking, so a short
    // message gets a small note.
    const wxSize size(widest + 2 * kMessageMargin, lineHeight * int(lines.size()) + 16);
    const wxPoint at(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(skin::colour::kPreviewNote));
    dc.DrawRoundedRectangle(wxRect(at, size), 6);
    dc.SetTextForeground(skin::colour::kPreviewNoteText);
    for (size_t i = 0; i < lines.size(); ++i)
        dc.DrawText(lines[i], at.x + (size.x - dc.GetTextExtent(lines[i]).x) / 2, at.y + 8 + int(i) * lineHeight);
}
