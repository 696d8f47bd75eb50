// The drop-down list of the parameter panels: a ComboBox whose items may carry icons and
// be arranged in named groups (a header item "@Name" before each group; headers are never
// chosen and show their name beside the group's first item), bound to a parameter: an
// int selects by index, a text "a;b;c" replaces the items.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

#include <vector>

#include "controls/ComboBox.h"
#include "controls/DynamicControl.h"

namespace controls {

// The items of a ";"-separated text: where two separators meet, the rest from the second
// one on is the last item; an empty text has none.
std::vector<wxString> SplitComboItems(const wxString& text);

// `image` made `height` rows high by repeating the row at a quarter of the height (the
// rows above it and the bottom rows keep their place). Only colour is copied.
wxImage StretchImageToHeight(const wxImage& image, int height);
wxBitmap StretchBitmapToHeight(const wxBitmap& bitmap, int height);

}  // namespace controls

class IconicComboBoxPopup : public ComboBoxPopup {
protected:
    bool IsSelectable(int index) const override;
    bool IsSkippedByKeys(int index) const override;
};

class IconicComboBox : public ComboBox, public DynamicControl {
public:
    // Keeps one tooltip per item (the selector of a tab page).
    IconicComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxArrayString& choices,
                   const wxArrayString& tooltips, int skin, bool fitItems, const wxString& name = "comboBox");
    IconicComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxArrayString& choices, int skin,
                   bool fitItems, const wxString& name = "comboBox");
    // Grouped: `headers` are the group header texts ("@Name") found among the choices.
    IconicComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxArrayString& choices, int skin,
                   bool fitItems, const wxArrayString& headers, bool grouped, const wxString& name = "comboBox");
    ~IconicComboBox() override;

    // The icon of an item (not owned unless SetOwnsIcons). The first icon fixes the icon
    // size and the control's height; later ones change only their item.
    void SetItemBitmap(int index, wxBitmap* bitmap);
    wxBitmap* GetItemBitmap(int index) const;
    int AppendItem(const wxString& text, const wxString& tooltip, wxBitmap* bitmap);
    void SetOwnsIcons(bool owns) { m_ownsIcons = owns; }

    bool IsGrouped() const { return m_grouped; }
    bool HasIcons() const { return m_hasIcons; }
    wxSize GetIconSize() const { return wxSize(m_iconWidth, m_iconHeight); }
    int GetWidestGroupName() const { return m_widestGroupName; }
    bool IsHeader(int index) const;

    // An index that is negative, past the end, a separator or a header in the last row
    // is ignored; a header selects the item after it. Sends nothing.
    void SetSelection(int index) override;

    using ComboBox::Enable;
    void SetValue(const wxString& name, int type, const void* value) override;
    bool GetValue(const wxString& name, int type, void* out) override;
    using ComboBox::GetValue;
    using ComboBox::SetValue;

    // The minimum is the best size (measured directly: the toolkit raises the best size to
    // the minimum, so asking it here would go round in circles).
    wxSize GetMinSize() const override { return DoGetBestSize(); }

protected:
    void EnableFromParameter(bool enable) override { ComboBox::Enable(enable); }
    wxSize DoGetBestSize() const override;
    void DoSetPopupControl(wxComboPopup* popup) override;
    void DoClear() override;
    wxCoord OnMeasureItem(size_t item) const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    void OnPaint(wxPaintEvent& event) override;

private:
    void Init();
    void SetGroups(const wxArrayString& headers);
    void ReplaceItems(const wxString& text);
    void DeleteOwnedIcons();
    int WidestItemText() const;
    wxString Text(int index) const { return GetString(static_cast<unsigned>(index)); }

    bool m_ownsIcons = false;
    wxArrayString m_headerTexts;
    bool m_grouped = false;
    bool m_hasIcons = false;
    int m_iconWidth = 0, m_iconHeight = 0;
    int m_widestGroupName = 0;
    std::vector<int> m_headerIndices;
    struct Skin {
        wxBitmap highlightLeft;
        wxImage highlightGradient;
        wxBitmap highlightRight;
        wxBitmap marker;
        wxBitmap hoverMarker;
    } m_look;
};
