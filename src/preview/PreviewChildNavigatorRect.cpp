/*
 * Draws the navigator's frame over the image and turns mouse presses and drags into moves of that
 * frame. The mouse handlers classify a point with HitPart and keep the answer in hitPart_, which
 * both the cursor and OnDrag read. OnLeftDown stores press_ and start_, so it has to run before
 * OnDrag, which works out each position from that pair. Both moves by mouse go through Clamped,
 * and the area they touch reaches the list's listeners through the base class.
 */
#include "preview/PreviewChildNavigatorRect.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>
#include <wx/window.h>

wxIMPLEMENT_DYNAMIC_CLASS(PreviewChildNavigatorRect, PreviewChildObject);

PreviewChildNavigatorRect::PreviewChildNavigatorRect(PreviewChildObjectList* list, const wxRect& rect,
                                                     const wxFont& font, const wxRect& visible, const wxRect& image,
                                                     const wxColour& colour)
    : PreviewChildObject(list, rect, font), visible_(visible), image_(image) {
    // Listeners are told of kAdded inside this call, so both rectangles must be set before it, as
    // the initialiser list does.
    AttachToList();
    colour_ = colour;
}

void PreviewChildNavigatorRect::SetImageRect(const wxRect& image) {
    if (image == image_) return;
    image_ = image;
    NotifyChanged(visible_, true, false, 0);
}

void PreviewChildNavigatorRect::SetVisibleRect(const wxRect& visible) {
    // An equal rectangle sends nothing, so a listener that sets the same value back does not start
    // another round.
    if (visible == visible_) return;
    const wxRect old = visible_;
    visible_ = visible;
    NotifyChanged(old.Union(visible_), true, false, 0);
}

wxPoint PreviewChildNavigatorRect::DrawingTopLeft(const wxRect& r, const PreviewViewInfo& view) {
    return view.ImageToDrawing(r.GetTopLeft());
}

wxPoint PreviewChildNavigatorRect::DrawingBottomRight(const wxRect& r, const PreviewViewInfo& view) {
    // One image pixel covers num drawing pixels, hence the num - 1: at 4:1 with the view starting
    // at 0, a rectangle with x 0 and width 10 ends in pixel 9, which spans 36 to 39.
    return view.ImageToDrawing(wxPoint(r.x + r.width - 1, r.y + r.height - 1)) + wxPoint(view.num - 1, view.num - 1);
}

int PreviewChildNavigatorRect::HitPart(wxPoint p, const PreviewViewInfo& view) const {
    wxRect frame(DrawingTopLeft(visible_, view), DrawingBottomRight(visible_, view));
    frame.Inflate(1, 1);
    return frame.Contains(p) ? 1 : 2;
}

// Fills a bitmap the size of the image's drawn area and blends it over the picture. The loops
// compare bitmap positions directly with drawing coordinates, which agree because the image starts
// at drawing (0, 0).
void PreviewChildNavigatorRect::Draw(wxDC& dc, const wxRect&, const PreviewViewInfo& view, bool, bool, bool) {
    const wxPoint i0 = DrawingTopLeft(image_, view), i1 = DrawingBottomRight(image_, view);
    const int w = i1.x - i0.x + 1, h = i1.y - i0.y + 1;
    if (w <= 0 || h <= 0) return;
    const wxPoint v0 = DrawingTopLeft(visible_, view), v1 = DrawingBottomRight(visible_, view);
    // Shade outside the frame at a quarter, the frame itself opaque in its colour, clear inside;
    // written straight into the pixels (straight alpha on this toolkit).
    wxBitmap bitmap(w, h, 32);
    {
        // The enclosing block ends the pixel access before DrawBitmap uses the bitmap.
        wxAlphaPixelData data(bitmap);
        if (!data) return;
        wxAlphaPixelData::Iterator row(data);
        for (int i = 0; i < h; ++i) {
            wxAlphaPixelData::Iterator px = row;
            for (int j = 0; j < w; ++j, ++px) {
                const bool outside = j < v0.x || j > v1.x || i < v0.y || i > v1.y;
                const bool border = !outside && (j == v0.x || j == v1.x || i == v0.y || i == v1.y);
                if (border) {
                    px.Red() = colour_.Red();
                    px.Green() = colour_.Green();
                    px.Blue() = colour_.Blue();
                    px.Alpha() = 255;
                } else {
                    px.Red() = px.Green() = px.Blue() = 0;
                    px.Alpha() = outside ? 64 : 0;
                }
            }
            row.OffsetY(data, 1);
        }
    }
    dc.DrawBitmap(bitmap, i0, true);
}

// Sets the cursor only when the part changes. Part 0 is remembered without touching the window, so
// coming back over the same part after a leave sets the cursor again.
void PreviewChildNavigatorRect::UpdateCursor(wxWindow* window, int part) {
    if (part == cursorPart_) return;
    cursorPart_ = part;
    if (!window || part == 0) return;
    window->SetCursor(wxCursor(part == 1 ? wxCURSOR_SIZING : wxCURSOR_ARROW));
}

wxPoint PreviewChildNavigatorRect::Clamped(wxPoint p, const wxRect& image) const {
    // The lower clamp first: a frame wider than the image ends left of its origin.
    p.x = std::max(p.x, image.x);
    p.y = std::max(p.y, image.y);
    const int right = image.x + image.width - 1, bottom = image.y + image.height - 1;
    // With an image of x 0 and width 100, right is 99; a frame 20 wide asked to start at 85 is put
    // at 80 and covers 80 to 99.
    if (p.x + visible_.width > right) p.x = right - visible_.width + 1;
    if (p.y + visible_.height > bottom) p.y = bottom - visible_.height + 1;
    return p;
}

void PreviewChildNavigatorRect::OnMouseEnter(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool) {
    hitPart_ = HitPart(p, view);
    UpdateCursor(window, hitPart_);
}
void PreviewChildNavigatorRect::OnMouseMove(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool s) {
    OnMouseEnter(p, view, window, s);
}
void PreviewChildNavigatorRect::OnRightDown(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool s) {
    OnMouseEnter(p, view, window, s);
}
void PreviewChildNavigatorRect::OnLeftUp(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool s) {
    OnMouseEnter(p, view, window, s);
}

// Part 0 also makes OnDrag leave the frame where it is until another handler sets the part again.
void PreviewChildNavigatorRect::OnMouseLeave(wxPoint, const PreviewViewInfo&, wxWindow* window) {
    hitPart_ = 0;
    UpdateCursor(window, 0);
}

// A press outside the frame first centres it on the point and then counts as a press inside, so
// the same gesture can go on as a drag.
void PreviewChildNavigatorRect::OnLeftDown(wxPoint p, const PreviewViewInfo& view, wxWindow* window, bool) {
    hitPart_ = HitPart(p, view);
    if (hitPart_ != 0) {
        const wxRect old = visible_;
        wxRect changed = old;
        if (hitPart_ == 2) {
            const wxRect& image = view.imageRect;
            // Multiplying before dividing keeps the precision: at 1:8 with the image at 0 and a
            // frame 200 wide, a press at 50 becomes 400 and the frame starts at 300.
            const wxPoint centred(p.x * view.den / view.num + image.x - visible_.width / 2,
                                  p.y * view.den / view.num + image.y - visible_.height / 2);
            visible_.SetPosition(Clamped(centred, image));
            changed = old.Union(visible_);
            NotifyChanged(changed, false, false, 0);
            hitPart_ = 1;
        }
        // The rectangle marks this as a click selection, on which PreviewChildSelectListener
        // deselects the other objects.
        SetSelectedAt(changed, true);
    }
    press_ = p;
    // Taken after the jump, so that a following drag starts from the centred frame and not from
    // the old one.
    start_ = visible_;
    UpdateCursor(window, hitPart_);
}

void PreviewChildNavigatorRect::OnDrag(wxPoint p, const PreviewViewInfo& view, wxWindow*) {
    wxRect old = visible_;
    if (hitPart_ == 1) {
        // Measured from the press and not from the last drag, so rounding does not add up. At 1:4
        // a pointer moved by 10 moves the frame by 40 image pixels.
        const wxPoint d((p.x - press_.x) * view.den / view.num, (p.y - press_.y) * view.den / view.num);
        visible_.SetPosition(Clamped(start_.GetTopLeft() + d, view.imageRect));
        old = old.Union(visible_);
    }
    NotifyChanged(old, true, false, 0);
}
