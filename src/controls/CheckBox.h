// The owner-drawn check box and the radio button bar and group.
#pragma once

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/control.h>

#include <vector>

#include "controls/ControlLogic.h"
#include "controls/DynamicControl.h"

// A box with a mark and a label, which toggles when the mouse is pressed and released inside it.
// The state changes before the event is sent, and the rectangles are kept from the last layout, so
// painting does no measuring.
class CheckBox : public wxControl, public DynamicControl {
public:
    CheckBox(wxWindow* parent, wxWindowID id, const wxString& label, bool labelLeft,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
             const wxValidator& validator = wxDefaultValidator, const wxString& name = "checkBox");

    void SetValue(bool value);
    bool GetValue() const { return m_ticked; }
    using wxControl::Enable;
    // Refuses focus altogether, so the box is operated by mouse or by SetValue, not by keyboard.
    bool AcceptsFocus() const override { return false; }

    void SetValue(const wxString& name, int type, const void* value) override;
    bool GetValue(const wxString& name, int type, void* out) override;

    wxRect GetBoxRect() const { return m_box; }
    wxRect GetMarkRect() const { return m_mark; }
    wxRect GetTextRect() const { return m_text; }
    bool IsPressed() const { return m_pressed; }

protected:
    // Goes through wxControl::Enable, which calls DoEnable and so swaps the pictures as well.
    void EnableFromParameter(bool enable) override { wxControl::Enable(enable); }
    void DoEnable(bool enable) override;
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    // Must run before DoLayout, which reads the sizes of the bitmaps chosen here.
    void LoadImages();
    void DoLayout();
    void Click();
    void SendToParent(int value);
    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxString m_label;
    // Used for measuring as well as drawing, so both have to pass it explicitly; the widget's own
    // font may differ.
    wxFont m_font;
    bool m_pressed = false;
    bool m_ticked = false;
    // Client coordinates, all set by DoLayout. m_area is the union of box and mark, and the best
    // size is built from it.
    wxRect m_area, m_box, m_mark, m_text;
    wxBitmap m_boxImage, m_markImage;
    bool m_labelLeft;
};

// A row of image segments of which exactly one is selected.
class RadioButtonBar : public wxControl, public DynamicControl {
public:
    RadioButtonBar(wxWindow* parent, wxWindowID id, int count, const wxBitmap* normal, const wxBitmap* selected,
                   const wxArrayString& tooltips);

    void SetSelection(int index);
    // Selects and then sends wxEVT_RADIOBOX, whereas SetSelection is silent.
    void Select(int index);
    int GetSelection() const { return m_selection; }
    int GetPressed() const { return m_pressed; }
    int GetHover() const { return m_hover; }
    // Gives the segment number that OnMouse compares between press and release, with a negative
    // number for a miss.
    int HitTest(int x, int y) const { return m_geometry.HitTest(x, y); }
    const controls::SegmentGeometry& Geometry() const { return m_geometry; }
    // Segments repainted since construction (a count, for checking that nothing repaints).
    int GetRepaintCount() const { return m_repaints; }
    using wxControl::Enable;
    // Refuses just the Tab key; unlike the check box, it leaves AcceptsFocus as it is.
    bool AcceptsFocusFromKeyboard() const override { return false; }

    void SetValue(const wxString& name, int type, const void* value) override;
    bool GetValue(const wxString& name, int type, void* out) override;

protected:
    void EnableFromParameter(bool enable) override { wxControl::Enable(enable); }
    wxSize DoGetBestSize() const override;

private:
    void RefreshSegment(int i);
    void SetHover(int index);
    void SetPressed(int index, bool repaint);
    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    // One entry per segment in each; an invalid bitmap means that segment shows no icon.
    std::vector<wxBitmap> m_normal, m_selected;
    // The selection starts at 0 and stays in range, while -1 in the other two means no segment.
    int m_selection = 0, m_pressed = -1, m_hover = -1;
    // True from the press until the release or the loss of the capture; a release without it is
    // not treated as a click.
    bool m_captured = false;
    wxArrayString m_tooltips;
    wxBitmap m_pieces[3][4];  // left, middle, right in four looks
    controls::SegmentGeometry m_geometry;
    int m_repaints = 0;
};

// A row of options, each a radio picture followed by its label; one is selected.
class RadioButtonGroup : public wxControl, public DynamicControl {
public:
    RadioButtonGroup(wxWindow* parent, wxWindowID id, int count, const wxArrayString& labels,
                     const wxArrayString& reserved);

    void SetSelection(int index);
    void Select(int index);
    int GetSelection() const { return m_selection; }
    int HitTest(int x, int y) const;
    // x where option i starts.
    int OptionX(int i) const;
    using wxControl::Enable;

    void SetValue(const wxString& name, int type, const void* value) override;
    bool GetValue(const wxString& name, int type, void* out) override;

protected:
    void EnableFromParameter(bool enable) override { wxControl::Enable(enable); }
    wxSize DoGetBestSize() const override { return m_size; }

private:
    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxFont m_font;
    wxBitmap m_off, m_on, m_offDisabled, m_onDisabled;
    int m_count;
    wxArrayString m_labels, m_reserved;
    // Full width of each option, paddings included. OptionX and HitTest both add these up, so
    // drawing and clicking agree.
    std::vector<int> m_widths;
    int m_selection = 0, m_pressed = -1;
    bool m_captured = false;
    // Fixed by the constructor from the labels, and returned as the best size.
    wxSize m_size;
};

