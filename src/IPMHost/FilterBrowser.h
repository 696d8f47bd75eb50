// The filter browser at the side of the main window: the filters of one category, one
// row each with a star for the favourites. A click picks a filter (a button command with
// the class id, int 1 for a double click), a click on a star toggles the favourite (after
// a notification carrying the class id). The list scrolls in its panel.
#pragma once

#include "IPMHost/FilterbrowserModel.h"
#include "controls/ScrollPanel.h"

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>

#include <optional>

class IPMHostFilterbrowser : public wxControl {
public:
    // `items` in display order; `favorites` belongs to the caller (changed in place);
    // `categoryNames` the nine translated names.
    IPMHostFilterbrowser(wxWindow* parent, wxWindowID id, std::vector<FilterbrowserItem> items,
                         std::vector<wxString>& favorites, std::vector<wxString> categoryNames);

    // Below 9 becomes current, negative the favourites; then a repaint and a notebook
    // page-changed event, so the scrolling panel lays the list out again.
    void SetCategory(int index);
    void SetSelectedFilter(const wxString& classId);
    std::vector<wxString> GetCategoryItemNames() const { return model_.GetCategoryItemNames(); }
    std::vector<wxString> GetCategoryItemIds() const { return model_.GetCategoryItemIds(); }
    wxString GetCategoryName() const { return model_.GetCategoryName(); }

    const FilterbrowserModel& GetModel() const { return model_; }
    int GetRowHeight() const { return tallest_ + 6; }
    // Where the last paint put each row (for the mouse and for tests).
    const BrowserLayout& GetLayout() const { return layout_; }
    int GetHoveredItem() const { return hoveredItem_; }
    int GetHoveredStar() const { return hoveredStar_; }
    // The last paint on the screen showed the list as it is now: its category, the selected
    // and the hovered filter, at the window's size (a test waits for it before a screenshot).
    bool IsPaintedAsIs() const { return painted_ == Shown(); }

    bool AcceptsFocus() const override { return false; }
    // Handles one mouse event as the window does (public for synthesized tests).
    void OnMouse(wxMouseEvent& event);
    // Draws the list as a paint does (for tests and benchmarks).
    void Draw(wxDC& dc, const wxSize& size);

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void ToggleFavorite(const wxString& classId);
    void SendClick(const wxString& classId, int kind);
    void UpdateSize();
    // What a paint shows.
    struct ShownState {
        int category = 0;
        wxString selected;
        int hoveredItem = -1, hoveredStar = -1;
        wxSize size;
        bool operator==(const ShownState&) const = default;
    };
    ShownState Shown() const;

    FilterbrowserModel model_;
    wxBitmap star_, starHover_, starFavorite_;
    wxFont font_;
    int widest_ = 0;
    int tallest_ = 0;
    int hoveredStar_ = -1;
    int hoveredItem_ = -1;
    BrowserLayout layout_;
    std::optional<ShownState> painted_;
};

// The browser's scrolled content: a plain panel whose sizer holds the browser.
class IPMHostFilterbrowserContWin : public wxPanel {
public:
    explicit IPMHostFilterbrowserContWin(ScrollPanel* parent);
    // The list at (0, -scroll offset), as tall as the window or the list, whichever is more.
    bool Layout() override;

private:
    ScrollPanel* panel_;
};

class IPMHostFilterbrowserPanel : public ScrollPanel {
public:
    IPMHostFilterbrowserPanel(wxWindow* parent, wxWindowID id, std::vector<FilterbrowserItem> items,
                              std::vector<wxString>& favorites, std::vector<wxString> categoryNames);

    IPMHostFilterbrowser* GetBrowser() const { return browser_; }
    IPMHostFilterbrowserContWin* GetContainer() const { return container_; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

private:
    void OnPageChanged(wxCommandEvent& event);

    IPMHostFilterbrowserContWin* container_ = nullptr;
    IPMHostFilterbrowser* browser_ = nullptr;
};
