// The program's two top-level window bases. Both drop the native caption and border and
// draw their own frame: a title row from skin pictures, side and bottom strips, bevelled
// bottom corners and top corners curved by the window shape. Callers place their controls
// through SetContentSizer; DrawContent paints the area inside the frame. Pressing the
// window's own surface drags it (the frame only by its title row).
#pragma once

#include "dialogs/WindowGeometry.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/region.h>

#include <memory>
#include <optional>
#include <vector>

class TextBitmap;
class wxConfigBase;

// The pieces of a frame skin, shared by all windows (built on first use after the skins).
struct WindowSkin {
    wxBitmap titleLeft, titleRight;
    wxImage title;                          // 1 pixel wide: one colour per row
    wxImage leftStrip, rightStrip, bottom;  // one colour per column (sides) or row (bottom)
    wxBitmap bottomLeft, bottomRight;
    wxImage maskLeft, maskRight;  // black inside the window, white outside

    int TitleHeight() const { return title.GetHeight(); }
    int LeftWidth() const { return leftStrip.GetWidth(); }
    int RightWidth() const { return rightStrip.GetWidth(); }
    int BottomHeight() const { return bottom.GetHeight(); }

    // 30-pixel title row with room for the icon (the frame; dialogs of title style 0).
    static const WindowSkin& Large();
    // 26-pixel title row with the title text (dialogs of title style 1).
    static const WindowSkin& Dialog();
};

namespace window_chrome {
// The window shape for a w x h window: curved top corners from the masks, three pixels
// cut from each bottom corner.
wxRegion Shape(const WindowSkin& skin, int w, int h);
// What a resize from `old` to (width, height) must repaint (-1 keeps that dimension);
// empty when the size did not change.
std::vector<wxRect> ResizeRefresh(const WindowSkin& skin, const wxSize& old, int width, int height);
// The frame around the content; corner bitmaps with their masks when `maskedCorners`.
void Paint(wxDC& dc, const WindowSkin& skin, const wxSize& size, const wxBitmap& title, const wxBitmap& icon,
           bool maskedCorners);
wxRect ContentRect(const WindowSkin& skin, const wxSize& size);
// The caller's sizer inside the frame's title row, side strips and bottom strip.
wxSizer* WrapContent(const WindowSkin& skin, wxSizer* content);
// The window font: Arial, normal weight, 11 pixels.
wxFont WindowFont();
// Asks the compositor to move the window (Wayland, where a client cannot place itself);
// false when that is not available, and the caller moves the window itself.
bool BeginCompositorMove(wxWindow* window, const wxPoint& screenPoint);
// Whether the window manager has made the top-level `window` maximised or full screen, as the
// display server holds it now: the toolkit hears of that a moment after the window's new
// rectangle, at times in a later round of events. False where it cannot be asked (not X11).
bool EnlargedOnServer(const wxWindow* window);
// Tells the window manager `least` as the top-level `window`'s least size and no greatest (the
// toolkit tells the largest size it knows where no greatest is set). False where it cannot.
bool TellLeastSizeAlone(wxWindow* window, const wxSize& least);
// Where the display server has the top-level `window`'s outer top-left corner now, asked as the
// toolkit asks it where it has no notice of its own; none where it cannot be asked (not X11).
std::optional<wxPoint> PlacedOnServer(const wxWindow* window);
// Where the display server shows the top-level `window` once the window manager has placed it:
// the outer top-left corner (the window manager's frame) and that of the window's own surface.
// None while the server shows it nowhere (not yet placed, minimised, hidden): a window manager
// maps its frame once the window stands where it puts it. None where it cannot be asked (not X11).
struct ServerPlace {
    wxPoint outer, surface;
};
std::optional<ServerPlace> ShownOnServer(const wxWindow* window);
}  // namespace window_chrome

// What the dialog and the frame share: the skin, the stored geometry, the repaint and reshape
// on a resize and the mouse capture. Base is wxDialog or wxFrame.
//
// The stored rectangle is the one the window is left at: it follows the window's own moves
// and resizes (DoSetSize) and those of the window manager (its keys, Alt+drag, tiling), but
// never takes a maximised or minimised one: the last normal rectangle stays. Shown again after
// it was minimised, normal, the window is where the display server shows it.
template <class Base>
class SkinnedTopLevel : public Base {
public:
    void SetContentSizer(wxSizer* content);
    virtual void DrawContent(wxDC& dc, const wxRect& content);

    // Writes the stored rectangle, brought up to date first.
    void SaveGeometry(wxConfigBase& config, const wxString& prefix);
    void RestoreGeometry(wxConfigBase& config, const wxString& prefix, const wxSize& minSize, double fractionWidth,
                         double fractionHeight, int* x, int* y, int* width, int* height) const;

    const wxRect& GetStoredRect() const { return placement.Kept(); }
    const WindowSkin& GetSkin() const { return *skin; }
    bool IsDragging() const { return dragging; }
    // The rectangles the last resize asked to repaint.
    const std::vector<wxRect>& LastResizeRefresh() const { return lastRefresh; }

protected:
    // Called once the native window exists: font, skin, shape and the event handlers.
    void InitChrome(const WindowSkin& windowSkin, const wxBitmap& iconBitmap);
    void DoSetSize(int x, int y, int width, int height, int sizeFlags = wxSIZE_AUTO) override;
    virtual void OnMouse(wxMouseEvent& event) = 0;
    virtual void OnPaint(wxPaintEvent& event) = 0;

    const WindowSkin* skin = nullptr;
    wxBitmap icon;
    bool dragging = false;

private:
    // How the window shows now; with `askServer`, maximised or full screen also where the
    // display server holds that state and the toolkit has not heard of it yet.
    geometry::Shown State(bool askServer) const;
    void OnMovedOrResized();
    void OnMaximisedOrFullScreen();
    // The shape and the frame's strips for a size the window has come to from outside.
    void Reshape(const wxSize& size);
    // Brings the toolkit's idea of where the window stands into step with the display server.
    void CheckPlace();
    void CheckPlaceLater();

    geometry::KeptRect placement;  // the stored rectangle
    std::vector<wxRect> lastRefresh;
    wxSize shapedSize;  // the size the window's shape was made for
    bool placeUnchecked = true;    // the window manager may have placed the window since the last check
    bool placeCheckQueued = false;
    std::optional<wxPoint> askedPlace;  // the window's own move while shown, until the server shows it
    bool minimised = false;             // minimised since the server last showed the window
};

extern template class SkinnedTopLevel<wxDialog>;
extern template class SkinnedTopLevel<wxFrame>;

class DialogBase : public SkinnedTopLevel<wxDialog> {
public:
    DialogBase();
    ~DialogBase() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& icon, const wxString& title, int titleStyle,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    bool IsIconized() const override { return false; }
    const TextBitmap* GetTitleText() const { return titleText.get(); }

    // Where the keyboard focus goes as the dialog opens (keys reach a window only through a
    // control with the focus): the OK (or Yes) button, else the first control Tab visits.
    virtual void FocusFirstControl();

private:
    void OnMouse(wxMouseEvent& event) final;
    void OnPaint(wxPaintEvent& event) final;

    int titleStyle = 1;
    std::unique_ptr<TextBitmap> titleText;
    wxPoint dragStartMouse, dragStartWindow;
};

class FrameBase : public SkinnedTopLevel<wxFrame> {
public:
    FrameBase();
    ~FrameBase() override;
    bool Create(const wxBitmap& icon, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

protected:
    // A window without a greatest size has none told to the window manager, so that it may be
    // maximised and resized as far as the window manager lets it.
    void DoSetSizeHints(int minW, int minH, int maxW, int maxH, int incW, int incH) override;

private:
    void OnMouse(wxMouseEvent& event) final;
    void OnPaint(wxPaintEvent& event) final;
    bool InMoveArea(const wxPoint& p) const;

    wxPoint dragStart;  // window coordinates of the press
};
