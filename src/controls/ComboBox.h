// The skinned, owner-drawn, read-only drop-down list. Moving through the open list (mouse
// or keys) previews each item by posting its selection event; closing without a choice
// posts the committed item again, so a listener that applies every event shows the
// previewed item and returns to the chosen one. Items with empty text are separators.
// It can also choose the pages of a page container (NotebookControlInterface).
// As GTK's combo box: the open list has the keys alone and Escape closes it keeping the
// committed item; a press on the face, a drag to an item and a release there choose it; a
// click on a separator or a disabled item does nothing; the wheel over the closed list
// steps the committed item and opens nothing.
#pragma once

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/odcombo.h>
#include <wx/weakref.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/Notebook.h"

class ComboBox;

namespace controls {

// The keys that move through a combo box's list.
enum class ComboKey { Up, Down, PageUp, PageDown, Home, End, Other };
ComboKey ComboKeyOf(int keyCode);

// Where a key moves the highlight of a list whose items `skipped` marks as separators
// (never highlighted), starting from `start` (-1: none). `handled` is false for keys
// the list does not take; `index` is the item to highlight, or -1 when nothing changes.
// Up/down step to the next item (wrapping unless `saturate`); page up goes to the first
// item of the group, or of the group above when already there; page down to the first
// item of the next group; home and end to the first and the last item.
struct ComboKeyResult {
    bool handled = false;
    int index = -1;
};
ComboKeyResult ComboKeyTarget(const std::vector<bool>& skipped, int start, ComboKey key, bool saturate);

// Row heights of the open list: one text line and 5 px, with 10 px of room above the
// first item and 4 px below the last.
int ComboRowHeight(int charHeight, int item, int count);

}  // namespace controls

// The open list of a ComboBox.
class ComboBoxPopup : public wxVListBoxComboPopup {
public:
    ComboBoxPopup();
    ~ComboBoxPopup() override;

    bool Create(wxWindow* parent) override;
    void SetNotebook(NotebookInterface* notebook) { m_notebook = notebook; }

    // Posts the selection event for `index` when it is an enabled item with text.
    virtual void PreviewItem(int index);
    // Closes the list and commits its highlighted item when that is selectable.
    void DismissWithEvent();
    // Moves the highlight by a key (see controls::ComboKeyTarget); false for keys it
    // does not take.
    bool HandleKey(int keyCode, bool saturate);
    // A key while the list is open, which takes every key as GTK's does: Escape closes it,
    // Enter and Space choose the highlighted item, the arrow, page, Home and End keys move,
    // and any other key (a letter, a shortcut of the window, Tab) does nothing.
    void OpenListKey(const wxKeyEvent& event);
    // A key on the closed list with the keyboard: Enter and Space open it; Home and Page Up
    // choose the first item, End and Page Down the last, as GTK's combo box does. False for
    // the keys it leaves alone.
    bool ClosedListKey(const wxKeyEvent& event);
    // Commits the selectable item below (or above) the committed one, as the wheel over
    // GTK's closed combo box does: no wrapping, nothing when no item is committed.
    void StepCommitted(bool down);
    // The press that opened the list is still held: its release over an item chooses it.
    void HoldOpeningPress();

    // Asked of the owning ComboBox; true, the item's text and false for another owner.
    bool IsItemEnabled(int index) const;
    wxString GetItemToolTip(int index) const;
    bool HasItemToolTips() const;

    // One client-data slot per item: the toolkit's list gives none to the items it was
    // created with, and setting their data would write past its slots.
    void ReserveClientData() {
        if (m_clientDatas.size() < m_strings.size()) m_clientDatas.resize(m_strings.size(), nullptr);
    }

    int GetHoveredItem() const { return m_hovered; }
    int GetCommitted() const { return m_value; }
    int GetHighlighted() const;

    void OnDismiss() override;
    void PaintComboControl(wxDC& dc, const wxRect& rect) override;
    void OnComboKeyEvent(wxKeyEvent& event) override;
    void OnComboCharEvent(wxKeyEvent& event) override;
    void OnComboDoubleClick() override;
    wxSize GetAdjustedSize(int minWidth, int prefHeight, int maxHeight) override;

protected:
    ComboBox* Owner() const;
    // An item that may be previewed and committed.
    virtual bool IsSelectable(int index) const;
    // An item the keys never land on.
    virtual bool IsSkippedByKeys(int index) const;
    void PostSelection(int index);
    void Highlight(int index);
    // Makes `index` the committed item, with the selection event and the page container told.
    void Commit(int index);
    // The row under `y` (client pixels; above the list, the first shown), or -1 below
    // the last row; `bottom` gets the row's lower edge.
    int RowAt(int y, int* bottom = nullptr) const;
    // Hover: the row under `point` gets its tooltip and, when wholly shown, the highlight.
    void Track(const wxPoint& point);
    void ReleaseOpeningPress();

    void OnMouseMove(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnLeftClick(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnCharHook(wxKeyEvent& event);

    NotebookInterface* m_notebook = nullptr;
    int m_hovered = -1;
    // Sees the list's mouse events before the toolkit's combo control, which ignores the
    // list until the opening press is released; pushed on the list while that press is held.
    std::unique_ptr<wxEvtHandler> m_openingPress;
    bool m_openingPressHeld = false;
};

class ComboBox : public wxOwnerDrawnComboBox, public NotebookControlInterface {
    friend class ComboBoxPopup;

public:
    // Colours of a skin, by role.
    enum Colour {
        kRowBackground,
        kRowHighlight,
        kListText,
        kListTextHighlight,
        kListTextDisabled,
        kFaceText,
        kFaceTextActive,
        kFaceTextDisabled,
        kSeparatorUpper,
        kSeparatorLower,
        kListFrame,
        kFaceShadow,
        kUnused,
        kFaceShadowActive,
        kColourCount
    };
    // Face states: 0 normal, 1 hover, 2 open, 3 open and hover, 4 disabled.
    struct SkinGroup {
        wxBitmap left;   // left cap
        wxBitmap arrow;  // the right end of the face
        wxImage middle;  // one column: the face colour of each row
    };

    ComboBox();
    ComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxArrayString& choices, int skin,
             bool fitItems, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             const wxString& name = "comboBox");
    ComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxArrayString& choices,
             const wxArrayString& tooltips, int skin, bool fitItems, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, const wxString& name = "comboBox");
    ComboBox(wxWindow* parent, wxWindowID id, const wxString& value, int n, const wxString choices[], int skin,
             bool fitItems, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~ComboBox() override;

    void EnableItem(int index, bool enable);
    bool IsItemEnabled(int index) const;
    void SetItemToolTip(int index, const wxString& text);
    wxString GetItemToolTip(int index) const;
    bool HasItemToolTips() const { return m_tooltipsOn; }
    void SetBestWidth(int width);
    int ComputeBestWidth() const;
    void LoadSkin(int skin);
    bool IsFitToItems() const { return m_fit; }

    const SkinGroup& GetSkinGroup(int state) const { return m_skin[state]; }
    const wxColour& GetSkinColour(Colour c) const { return m_colours[c]; }
    // The face state the control shows now.
    int GetFaceState() const;
    // The background the face's corner pixels take.
    wxColour FindBackgroundColour() const;
    ComboBoxPopup* GetComboPopup();

    // NotebookControlInterface; SetSelection also serves the item container.
    void SetSelection(int index) override;
    void AddPage(const wxString& label) override;
    void SetNotebook(NotebookInterface* notebook) override;
    bool ShowsTabs() const override { return false; }

    // Tells the page container, then selects like SetSelection.
    void Select(int n) override;

    // In the main window Tab passes the list by; in a dialog it is a Tab stop (see
    // SetKeyboardStop).
    bool AcceptsFocusFromKeyboard() const override { return m_keyboardStop; }
    // A list of a dialog: Tab reaches it, a dotted ring shows when it has the keyboard, and
    // it answers the keys of a closed list (ComboBoxPopup::ClosedListKey).
    void SetKeyboardStop(bool stop);
    bool IsKeyPopupToggle(const wxKeyEvent& event) const override;
    // Notes where the keyboard is as the list opens: it goes back there when the list closes.
    void ShowPopup() override;
    // Whether the wheel over the closed list steps its committed item (GTK's way) or does
    // nothing; either way it opens no list.
    void SetWheelStepsItem(bool steps) { m_wheelSteps = steps; }

protected:
    wxSize DoGetBestSize() const override;
    void DoSetPopupControl(wxComboPopup* popup) override;
    void DoDeleteOneItem(unsigned int n) override;
    void DoClear() override;
    void DoSetItemClientData(unsigned int n, void* clientData) override;
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    // Draws the face; a subclass replaces the drawing here.
    virtual void OnPaint(wxPaintEvent& event);

    bool IsActiveFace() const;
    SkinGroup& MutableSkinGroup(int state) { return m_skin[state]; }
    // Turns item tooltips on after construction, one text per item.
    void KeepItemToolTips(const wxArrayString& tooltips) {
        m_tooltipsOn = true;
        m_tooltips = tooltips;
    }
    int SkinHeight() const;
    // Minimum and maximum height become the skin's; widths stay free.
    void FixHeight();
    int TextWidth(const wxString& text) const;

private:
    void Init(int skin, bool fitItems);
    void CreateControl(wxWindow* parent, wxWindowID id, const wxString& value, const wxArrayString& choices,
                       const wxPoint& pos, const wxSize& size, const wxString& name);
    void OnChar(wxKeyEvent& event);
    void OnHover(wxMouseEvent& event);
    void OnPress(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnCloseUp(wxCommandEvent& event);
    void DrawFace(wxDC& dc, const wxRect& rect) const;
    void DrawRowBackground(wxDC& dc, const wxRect& rect, int item, bool highlighted) const;

    SkinGroup m_skin[5];
    wxColour m_colours[kColourCount];
    bool m_fit = true;
    bool m_nameFace = false;
    bool m_tooltipsOn = false;
    wxArrayString m_tooltips;
    std::vector<std::uint16_t> m_enabled;
    int m_bestWidth = 0;
    NotebookInterface* m_notebook = nullptr;
    // The window that had the keyboard when the list opened.
    wxWeakRef<wxWindow> m_keyboardHome;
    // A left press on the face is being handled: the list it opens holds that press.
    bool m_pressing = false;
    bool m_wheelSteps = true;
    bool m_keyboardStop = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ComboBox);
};
