// The strip of quick-save slots in the main window's tool area: a row for the filter's
// default settings, then one row per custom slot with its number, its name (or a
// placeholder) and a set button. Clicks are reported to the parent as NotificationEvents;
// the main window owns the slot files and the names.
#pragma once

#include "dialogs/SlotNameRefusal.h"

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/panel.h>

#include <functional>
#include <vector>

class QuickSaveSlotPanel : public wxPanel {
public:
    enum HitKind { kNothing = 0, kDefaultRow = 1, kSlotRow = 2, kSetButton = 3 };
    // A row's height and the strip's width at 96 dpi; larger desktop text makes the rows
    // higher (RowHeight) and lets the strip take its column's width.
    static constexpr int kRowHeight = 15;
    static constexpr int kWidth = 200;

    QuickSaveSlotPanel(wxWindow* parent, wxWindowID id, int slotCount, bool showNumbers,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                       const wxString& name = "QuickSaveSlotPanel", bool showDefaultRow = true,
                       const wxString& defaultLabel = wxString(), const wxString& placeholder = wxString(),
                       const wxString& buttonLabel = wxString());

    int GetSlotCount() const { return static_cast<int>(names_.size()); }
    int RowHeight() const { return rowHeight_; }
    // Where a row's text starts.
    int TextX() const { return textX_; }
    void SetSlotCount(int n);
    void SetSlotName(int n, const wxString& name);
    wxString GetSlotName(int n) const;
    int GetSelectedSlot() const { return selected_; }
    void SelectSlot(int n);
    void ClearSelection() { SelectSlot(-1); }
    // Whether `name` may become slot n's name, and why not.
    SlotNameRefusal CheckSlotName(const wxString& name, int n) const;
    void SetShowNumbers(bool show);
    void SetShowDefaultRow(bool show);

    bool AcceptsFocusFromKeyboard() const override { return false; }

    // The set button's left edge (valid after the first paint made the button images).
    int ButtonX() const;
    wxSize ButtonSize() const { return buttons_[0].IsOk() ? buttons_[0].GetSize() : wxSize(); }
    int HitTest(const wxPoint& point, int* row) const;
    int GetHoveredRow() const { return hovered_; }
    // The hovered row and set button taken from where the pointer is now, as the display
    // server has it: after a dialog that a click here opened, whose modal loop took the
    // pointer's leave from the strip.
    void FollowPointer();
    bool HasButtonImages() const { return buttons_[0].IsOk(); }

    // `text` shortened until it, followed by "...", is no wider than `maxWidth` (a text of one
    // character stays whole); unchanged when it fits.
    static wxString Ellipsize(const wxString& text, int maxWidth, const std::function<int(const wxString&)>& width);

    void OnMouse(wxMouseEvent& event);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void DrawRow(wxDC& dc, int row, int y);
    void MakeButtonBitmaps();
    void SendCommand(const wxString& text, int slot);
    void UpdateSize();

    int rowHeight_ = kRowHeight, textX_ = 23;
    int selected_ = -1;
    int hovered_ = -1;
    bool overButton_ = false;
    bool showNumbers_ = true;
    bool showDefaultRow_ = true;
    wxString defaultLabel_, placeholder_, buttonLabel_;
    std::vector<wxString> names_;
    wxFont nameFont_, placeholderFont_, buttonFont_;
    wxRect labelInk_;  // where the set buttons' label leaves ink, from where it is drawn
    bool leftDown_ = false;
    wxBitmap buttons_[3];  // normal, hover, pressed
};
