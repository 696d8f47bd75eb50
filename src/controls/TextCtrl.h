// Owner-drawn single-line text boxes on the EditText engine: TextCtrl, a plain framed box,
// and TextField, a labelled number field with a unit.
#pragma once

#include <wx/control.h>

#include "controls/DynamicControl.h"
#include "controls/EditText.h"

// A framed text box that works in two steps: the default constructor leaves it without an engine,
// and Create makes one. The accessors check for that, so they may be called earlier, but text set
// before Create is dropped.
class TextCtrl : public wxControl {
public:
    TextCtrl() = default;
    TextCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxString(), int maxLength = 0,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long flags = 0);
    ~TextCtrl() override;
    virtual bool Create(wxWindow* parent, wxWindowID id, const wxString& value = wxString(), int maxLength = 0,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long flags = 0);

    wxString GetValue() const { return m_engine ? m_engine->GetValue() : wxString(); }
    void SetValue(const wxString& text);
    void Clear() { SetValue(wxString()); }
    void WriteText(const wxString& text);
    void SetInsertionPoint(long position);
    void GetSelection(long* from, long* to) const;
    wxString GetStringSelection() const;

    void SetColours(const wxColour& text, const wxColour& background, const wxColour& topLeft,
                    const wxColour& bottomRight, const wxColour& selection, const wxColour& selectedText,
                    const wxColour& caret);
    void SetColourScheme(int scheme);

    bool SetFont(const wxFont& font) override;
    void SetFocus() override;
    void SetFocusFromKbd() override;

    // Null until Create has succeeded. The control keeps ownership, so callers must not delete it.
    EditText* GetEngine() const { return m_engine; }
    wxRect GetTextRect() const { return m_textRect; }

protected:
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void OnPaint(wxPaintEvent& event);

    // Owned through the event handler chain: the destructor's PopEventHandler(true) deletes it,
    // and a separate delete would free it twice.
    EditText* m_engine = nullptr;
    wxColour m_background, m_topLeft, m_bottomRight;
    // The client area less two pixels on each side, in client coordinates; the engine holds the
    // same rectangle.
    wxRect m_textRect;

    wxDECLARE_DYNAMIC_CLASS(TextCtrl);
};

// A label on the left and a small number box with a unit on the right. The number lives in the
// engine as text, and the parent hears of changes through wxEVT_TEXT under this control's id.
class TextField : public wxControl, public DynamicControl {
public:
    // Must differ from the control's own id, or the engine's raw events could not be told from the
    // finished ones sent to the parent.
    static constexpr int kEngineId = 2345;
    // The text shown at the start, and the one handed to RewriteNumber when editing ends.
    static constexpr const char* kPlaceholder = " - ";

    TextField(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& unit,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~TextField() override;

    using wxControl::Enable;
    // The value calls of DynamicControl do nothing here, and false tells the caller that no value
    // was written.
    void SetValue(const wxString&, int, const void*) override {}
    bool GetValue(const wxString&, int, void*) override { return false; }

    EditText* GetEngine() const { return m_engine; }
    wxRect GetFieldRect() const { return m_field; }
    bool IsEditing() const { return m_editing; }
    bool IsFieldHovered() const { return m_hovered; }
    void SetFocusFromKbd() override;

protected:
    void EnableFromParameter(bool enable) override { wxControl::Enable(enable); }
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void StartEditing(bool selectAll);
    void StopEditing();
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnEngineText(wxCommandEvent& event);
    void SendChanged();
    // The value field with the one-pixel frame around it.
    wxRect FieldFrameRect() const;

    // 0 while a press on the value box holds the capture, otherwise -1.
    int m_dragPart = -1;
    bool m_editing = false;
    bool m_hovered = false;
    // Which kind of button began the press; it has meaning only while m_dragPart is 0.
    bool m_pressedLeft = false;
    EditText* m_engine = nullptr;
    // Recomputed at each resize, so its position is good only for the current width.
    wxRect m_field;
    wxString m_label;
    wxFont m_font;
};
