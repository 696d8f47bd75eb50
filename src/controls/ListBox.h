// The owner-drawn list of text items with a multiple selection: a plain click selects one
// item, Ctrl toggles one, Shift selects the range from the last item clicked without
// Shift. A parameter named "selectedIndex" marks an item.
#pragma once

#include <wx/control.h>
#include <wx/dynarray.h>
#include <wx/panel.h>

#include <vector>

#include "controls/DynamicControl.h"
#include "controls/Palette.h"
#include "controls/ScrollPanel.h"

namespace controls {

// A left press at `p` on rows `rows`: updates the marks and the anchor (the last item
// clicked without Shift; -1 none) and answers whether anything was visited (a press on
// a list with at least one row, wherever it lands).
bool ApplyListClick(const std::vector<wxRect>& rows, const wxPoint& p, bool ctrl, bool shift,
                    std::vector<bool>& marks, int& anchor);

}  // namespace controls

class ListBox : public wxControl, public DynamicControl {
public:
    ListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int n, const wxString choices[],
            long style = 0, const wxValidator& validator = wxDefaultValidator, const wxString& name = "listBox");
    ListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const wxArrayString& choices,
            long style = 0, const wxValidator& validator = wxDefaultValidator, const wxString& name = "listBox");

    int Append(const wxString& text);
    void Clear();
    void Deselect(int index);
    unsigned GetCount() const { return static_cast<unsigned>(m_items.size()); }
    wxString GetString(int index) const;
    // Appends the selected indices, ascending, to `out` and answers its new count.
    int GetSelections(wxArrayInt& out) const;
    // -1 clears every mark; an index of an item adds its mark; any other index is ignored.
    void SetSelection(int index);
    bool IsSelected(int index) const;
    int GetAnchor() const { return m_anchor; }
    const std::vector<wxRect>& GetRows() const { return m_rows; }
    const wxFont& GetListFont() const { return m_listFont; }

    using wxControl::Enable;
    void SetValue(const wxString& name, int type, const void* value) override;
    bool GetValue(const wxString& name, int type, void* out) override;

protected:
    void EnableFromParameter(bool enable) override { wxControl::Enable(enable); }
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    struct Item {
        wxString text;
        bool selected = false;
    };
    void Init(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const wxArrayString& choices,
              long style, const wxValidator& validator, const wxString& name);
    int RowHeight() const;
    void UpdateRows();
    void InitLook();
    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    std::vector<Item> m_items;
    std::vector<wxRect> m_rows;
    wxFont m_listFont;
    wxColour m_listBackground{skin::colour::kPanel};
    int m_anchor = -1;
};

class ListBoxPanel;

// The scrolled content of a ListBoxPanel: its sizer is laid out shifted by the panel's
// view start when the list is taller than the room.
class ListBoxContWin : public wxPanel {
public:
    explicit ListBoxContWin(ListBoxPanel* owner);
    bool Layout() override;
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    ListBoxPanel* m_owner;
};

// A list box in a scroll panel with the dark skinned bar.
class ListBoxPanel : public ScrollPanel {
public:
    ListBoxPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int n,
                 const wxString choices[], long style = 0, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = "listBox");
    ListBoxPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                 const wxArrayString& choices, long style = 0, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = "listBox");

    ListBox* GetListBox() const { return m_list; }

private:
    void Build(wxWindowID id, const wxPoint& pos, const wxSize& size, const wxArrayString& choices, long style,
               const wxValidator& validator, const wxString& name);

    ListBoxContWin* m_container = nullptr;
    ListBox* m_list = nullptr;
};
