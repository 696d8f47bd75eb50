#include "dialogs/WindowGeometry.h"

#include <wx/confbase.h>
#include <wx/display.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace geometry {
namespace {

std::optional<int> ReadInt(wxConfigBase& config, const wxString& key) {
    long value = 0;
    if (!config.Read(key, &value)) return std::nullopt;
    return static_cast<int>(value);
}

// `rect` minus `hole`, as up to four rectangles.
void Subtract(const wxRect& rect, const wxRect& hole, std::vector<wxRect>& out) {
    const wxRect cut = rect.Intersect(hole);
    if (cut.IsEmpty()) {
        out.push_back(rect);
        return;
    }
    if (cut.y > rect.y) out.emplace_back(rect.x, rect.y, rect.width, cut.y - rect.y);
    if (cut.GetBottom() < rect.GetBottom())
        out.emplace_back(rect.x, cut.GetBottom() + 1, rect.width, rect.GetBottom() - cut.GetBottom());
    if (cut.x > rect.x) out.emplace_back(rect.x, cut.y, cut.x - rect.x, cut.height);
    if (cut.GetRight() < rect.GetRight())
        out.emplace_back(cut.GetRight() + 1, cut.y, rect.GetRight() - cut.GetRight(), cut.height);
}

bool Inside(const wxRect& outer, const wxRect& rect) {
    return rect.x >= outer.x && rect.y >= outer.y && rect.x + rect.width <= outer.x + outer.width &&
           rect.y + rect.height <= outer.y + outer.height;
}

}  // namespace

wxRect Displays::ScreenArea() const {
    if (monitors.empty()) return wxRect(wxPoint(0, 0), primary);
    wxRect area = monitors.front();
    for (const wxRect& monitor : monitors) area.Union(monitor);
    return area;
}

StoredGeometry Read(wxConfigBase& config, const wxString& prefix) {
    StoredGeometry stored;
    stored.x = ReadInt(config, prefix + "DialogX");
    stored.y = ReadInt(config, prefix + "DialogY");
    stored.width = ReadInt(config, prefix + "DialogWidth");
    stored.height = ReadInt(config, prefix + "DialogHeight");
    stored.displayWidth = ReadInt(config, prefix + "DisplayWidth");
    stored.displayHeight = ReadInt(config, prefix + "DisplayHeight");
    bool state = false;
    config.Read(prefix + "DialogState", &state, false);
    if (state) {
        stored.width = ReadInt(config, prefix + "DialogOWidth");
        stored.height = ReadInt(config, prefix + "DialogOHeight");
    }
    return stored;
}

void Write(wxConfigBase& config, const wxString& prefix, const wxRect& rect, const wxSize& primary) {
    config.Write(prefix + "DialogX", static_cast<long>(rect.x));
    config.Write(prefix + "DialogY", static_cast<long>(rect.y));
    config.Write(prefix + "DialogWidth", static_cast<long>(rect.width));
    config.Write(prefix + "DialogHeight", static_cast<long>(rect.height));
    config.Write(prefix + "DisplayWidth", static_cast<long>(primary.x));
    config.Write(prefix + "DisplayHeight", static_cast<long>(primary.y));
    if (config.HasEntry(prefix + "DialogState")) config.Write(prefix + "DialogState", false);
}

Displays Measure() {
    Displays displays;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i) {
        wxDisplay display(i);
        displays.monitors.push_back(display.GetGeometry());
        if (display.IsPrimary()) displays.primary = display.GetGeometry().GetSize();
    }
    if (displays.primary == wxSize() && !displays.monitors.empty())
        displays.primary = displays.monitors.front().GetSize();
    return displays;
}

wxRect DefaultRect(const Displays& displays, const wxSize& minSize, double fractionWidth, double fractionHeight) {
    const int dw = displays.primary.x, dh = displays.primary.y;
    double w = fractionWidth, h = fractionHeight;
    if (fractionWidth <= 1.0 && fractionHeight <= 1.0) {
        w *= dw;
        h *= dh;
    }
    int width = static_cast<int>(std::clamp(w, 0.0, static_cast<double>(dw)));
    int height = static_cast<int>(std::clamp(h, 0.0, static_cast<double>(dh)));
    width = std::max(width, minSize.x);
    height = std::max(height, minSize.y);
    return wxRect((dw - width) / 2, (dh - height) / 2, width, height);
}

wxRect UncoveredBounds(const wxRect& rect, const std::vector<wxRect>& monitors) {
    std::vector<wxRect> left{rect};
    for (const wxRect& monitor : monitors) {
        std::vector<wxRect> next;
        for (const wxRect& piece : left) Subtract(piece, monitor, next);
        left.swap(next);
    }
    wxRect bounds;
    for (const wxRect& piece : left) bounds = bounds.IsEmpty() ? piece : bounds.Union(piece);
    return bounds;
}

wxRect FitInside(const wxRect& rect, const wxRect& area) {
    wxRect r = rect;
    r.width = std::min(r.width, area.width);
    r.height = std::min(r.height, area.height);
    r.x = std::clamp(r.x, area.x, area.x + area.width - r.width);
    r.y = std::clamp(r.y, area.y, area.y + area.height - r.height);
    return r;
}

namespace {

// The first of `tries` (top-left corners of a window of `size`, each moved inside `area`) that
// covers none of `keep`, else the one that covers least of it, the earlier where they tie.
wxPoint LeastCovering(const wxRect& keep, const wxSize& size, const wxRect& area,
                      std::initializer_list<wxPoint> tries) {
    wxPoint best;
    long bestCovered = -1;
    for (const wxPoint& at : tries) {
        const wxRect placed = FitInside(wxRect(at, size), area);
        const wxRect covered = placed.Intersect(keep);
        const long coveredPixels = covered.IsEmpty() ? 0 : long(covered.width) * covered.height;
        if (coveredPixels == 0) return placed.GetPosition();
        if (bestCovered < 0 || coveredPixels < bestCovered) {
            best = placed.GetPosition();
            bestCovered = coveredPixels;
        }
    }
    return best;
}

// The top-left corner of a window of `size` centred on `r`.
wxPoint CentredOn(const wxRect& r, const wxSize& size) {
    return {r.x + (r.width - size.x) / 2, r.y + (r.height - size.y) / 2};
}

// The toolkit tells one change of place and size as a move, with the size the window had, then a
// size at the new place: the move's rectangle (`told`) is half of the next (`then`), no place the
// window ever had.
bool HalfOf(const wxRect& told, const wxRect& then) {
    return told.GetPosition() == then.GetPosition() && told.GetSize() != then.GetSize();
}

}  // namespace

wxPoint PlaceClearOf(const wxRect& other, const wxSize& size, const wxRect& area, int gap) {
    const wxPoint middle = CentredOn(other, size);
    return LeastCovering(other, size, area,
                         {{other.GetRight() + 1 + gap, middle.y},
                          {other.x - gap - size.x, middle.y},
                          {middle.x, area.GetBottom() + 1 - size.y},
                          {middle.x, area.y}});
}

wxPoint PlaceBeside(const wxRect& keep, const wxSize& size, const wxRect& area) {
    const wxPoint centred = CentredOn(keep, size);
    return LeastCovering(keep, size, area,
                         {{centred.x, keep.GetBottom() + 1},
                          {centred.x, keep.y - size.y},
                          {keep.GetRight() + 1, centred.y},
                          {keep.x - size.x, centred.y}});
}

void KeptRect::SetByWindow(const wxRect& rect, Shown shown) {
    if (shown == Shown::Normal) kept_ = rect;
}

bool KeptRect::Moved(const wxRect& rect, Shown shown) {
    if (shown == Shown::Minimised) return false;
    if (shown == Shown::Enlarged) {
        if (!inState_) {
            EnterState(rect);
        } else if (undone_ && rect != *undone_ && !HalfOf(*undone_, rect)) {
            kept_ = *undone_;  // the state came before this, its own rectangle: the one given back was normal
        }
        undone_.reset();
        return false;
    }
    inState_ = false;
    undone_.reset();
    const bool first = !due_;
    if (due_ && rect != *due_ && !HalfOf(*due_, rect)) earlier_ = due_;
    due_ = rect;
    return first;
}

void KeptRect::RoundEnded(Shown shown) {
    if (shown == Shown::Enlarged) {
        if (!inState_) EnterState(std::nullopt);
        return;
    }
    // The rectangles of a round that ends minimised came before it, in the normal state.
    if (due_) kept_ = *due_;
    due_.reset();
    earlier_.reset();
}

void KeptRect::StateEntered() {
    if (!inState_) EnterState(std::nullopt);
}

void KeptRect::ShownAgain(const wxRect& rect) {
    kept_ = rect;
    due_.reset();
    earlier_.reset();
    undone_.reset();
    inState_ = false;
}

void KeptRect::Settle(Shown shown, const std::optional<wxPoint>& at) {
    RoundEnded(shown);
    if (shown == Shown::Normal && at) kept_.SetPosition(*at);
}

void KeptRect::EnterState(const std::optional<wxRect>& stateRect) {
    inState_ = true;
    if (due_ && stateRect && *stateRect != *due_) {
        kept_ = *due_;  // this round's rectangles came before the state's own
    } else if (due_) {
        // A window manager tells a rectangle first, as a rule: this round's last is the state's.
        if (earlier_) kept_ = *earlier_;
        if (!stateRect) undone_ = due_;
    }
    // With no rectangle this round, the one taken last stands: its round ended with the display
    // server holding the normal state, so the state came later, where the window stood.
    due_.reset();
    earlier_.reset();
}

wxRect WorkArea(const wxWindow* window) {
    // A window not yet shown has no place of its own: the one it will open over counts.
    for (const wxWindow* w = window; w; w = w->GetParent()) {
        if (!w->IsShown()) continue;
        const int index = wxDisplay::GetFromWindow(w);
        if (index != wxNOT_FOUND) return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    }
    return wxDisplay().GetClientArea();
}

wxRect WorkAreaAt(const wxPoint& point) {
    const int index = wxDisplay::GetFromPoint(point);
    return index != wxNOT_FOUND ? wxDisplay(static_cast<unsigned>(index)).GetClientArea() : wxDisplay().GetClientArea();
}

wxRect CentredOver(const wxWindow* parent, const wxSize& size) {
    const bool over = parent && parent->IsShownOnScreen();
    const wxRect work = WorkArea(parent);
    const wxRect area = over ? wxRect(parent->ClientToScreen(wxPoint(0, 0)), parent->GetClientSize()) : work;
    // On the screen whole, however the parent lies: its buttons must be within reach.
    return FitInside(wxRect(area.GetPosition() + (area.GetSize() - size) / 2, size), work);
}

wxRect Restore(const StoredGeometry& stored, const Displays& displays, const wxSize& minSize,
               double fractionWidth, double fractionHeight) {
    const int dw = displays.primary.x, dh = displays.primary.y;
    wxRect r;
    if (stored.x && stored.y && stored.width && stored.height) {
        r = wxRect(*stored.x, *stored.y, *stored.width, *stored.height);
        // A display size of 0 or below would divide by zero or flip the scale: such a key
        // counts as absent.
        const bool haveDisplay = stored.displayWidth && stored.displayHeight && *stored.displayWidth > 0 &&
                                 *stored.displayHeight > 0;
        if (haveDisplay && wxSize(*stored.displayWidth, *stored.displayHeight) != displays.primary) {
            const int pw = *stored.displayWidth, ph = *stored.displayHeight;
            const double fx = static_cast<double>(dw) / pw, fy = static_cast<double>(dh) / ph;
            double scale = 1.0;
            if (pw >= dw && ph >= dh)
                scale = std::max(fx, fy);
            else if (pw <= dw && ph <= dh)
                scale = std::min(fx, fy);
            if (scale != 1.0) {
                r.x = static_cast<int>(r.x * scale);
                r.y = static_cast<int>(r.y * scale);
                r.width = static_cast<int>(r.width * scale);
                r.height = static_cast<int>(r.height * scale);
            }
        }
        r.width = std::max(r.width, minSize.x);
        r.height = std::max(r.height, minSize.y);
        const wxRect area = displays.ScreenArea();
        if (!Inside(area, r)) {
            r.width = std::min(r.width, dw);
            r.height = std::min(r.height, dh);
            if (r.x < area.x) r.x = area.x;
            if (r.x + r.width > area.x + area.width) r.x = area.x + area.width - r.width;
            if (r.y < area.y) r.y = area.y;
            if (r.y + r.height > area.y + area.height) r.y = area.y + area.height - r.height;
        }
    } else {
        r = DefaultRect(displays, minSize, fractionWidth, fractionHeight);
    }

    const wxRect u = UncoveredBounds(r, displays.monitors);
    if (u.IsEmpty()) return r;
    bool placed = false;
    if (u.y == r.y && u.y + u.height < r.y + r.height) {
        // A strip along the top lies off the monitors: move down past it, or shorten.
        wxRect moved = r;
        moved.y = u.y + u.height;
        const wxRect v = UncoveredBounds(moved, displays.monitors);
        if (v.IsEmpty()) {
            r = moved;
            placed = true;
        } else if (r.height - v.height >= minSize.y) {
            r.y = moved.y;
            r.height -= v.height;
            placed = true;
        }
    } else if (u.y > r.y && u.y + u.height == r.y + r.height) {
        // A strip along the bottom: move up above it, or shorten.
        wxRect moved = r;
        moved.y = u.y - r.height;
        const wxRect v = UncoveredBounds(moved, displays.monitors);
        if (v.IsEmpty()) {
            r = moved;
            placed = true;
        } else if (r.height - v.height >= minSize.y) {
            r.y = v.y + v.height;
            r.height -= v.height;
            placed = true;
        }
    }
    if (!placed) r = DefaultRect(displays, minSize, fractionWidth, fractionHeight);
    return r;
}

}  // namespace geometry
