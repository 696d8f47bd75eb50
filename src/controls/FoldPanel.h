// A vertical stack of collapsible sections in a scrolling panel: each section has a header
// (title, open/closed arrow, optional on/off check box and reset button) and below it its
// window in a margin frame. A click on the header opens or closes the section; the panel
// lays itself out again and tells its owner. Styles: 0 dark, 1 light, 2 pale.
#pragma once

#include <wx/control.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <memory>

#include "controls/DynamicControl.h"
#include "controls/ScrollPanel.h"

class TextBitmap;
class wxBoxSizer;
class FoldPanelContWin;

// A section's header.
class FoldPanelButton : public wxControl {
public:
    FoldPanelButton() = default;
    // Takes ownership of `headerImage` (may be null): its first column gives the rows of
    // the style-0 background.
    FoldPanelButton(wxWindow* parent, wxWindowID id, const wxString& label, wxWindow* content, bool hasArrow,
                    int style, wxImage* headerImage, bool hasCheckBox, bool hasReset,
                    const wxString& checkBoxTooltip, const wxString& resetTooltip, const wxString& name);
    ~FoldPanelButton() override;

    void SetOpen(bool open);
    void Toggle() { SetOpen(!m_open); }
    bool IsOpen() const { return m_open; }
    // The check box's state; no event.
    void SetEffect(bool on);
    bool GetEffect() const { return m_checkBoxOn; }
    bool IsContentShown() const;
    wxWindow* GetContent() const { return m_content; }
    wxRect GetArrowRect() const { return m_arrowRect; }
    wxRect GetCheckBoxRect() const { return m_checkBoxRect; }
    wxRect GetResetRect() const { return m_resetRect; }
    // Where the title bitmap is drawn (styles 0 and 2).
    wxRect GetTitleRect() const;

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_label; }
    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void UpdateRects();
    void Send(wxEventType type, int value, const wxString& text);
    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    std::unique_ptr<TextBitmap> m_renderer;
    wxBitmap m_labelBitmap;
    wxString m_label;
    std::unique_ptr<wxImage> m_headerImage;
    bool m_captured = false;
    wxRect m_arrowRect;
    bool m_open = false;
    wxWindow* m_content = nullptr;
    bool m_hasArrow = false;
    bool m_hasCheckBox = false;
    bool m_hasReset = false;
    int m_style = 0;
    wxBitmap m_checkBoxImages[4];  // off, off hovered, on, on hovered
    wxBitmap m_resetImages[2];     // normal, hovered
    wxRect m_checkBoxRect{-1, -1, -1, -1}, m_resetRect{-1, -1, -1, -1};
    bool m_checkBoxOn = true;
    bool m_hoverCheckBox = false, m_hoverReset = false;
    wxString m_checkBoxTooltip, m_resetTooltip, m_name;

    wxDECLARE_DYNAMIC_CLASS(FoldPanelButton);
};

// Frames one window with margins, on the style's framed background.
class FoldPanelArea : public wxPanel {
public:
    FoldPanelArea() = default;
    FoldPanelArea(wxWindow* parent, wxWindow* window, int top, int left, int right, int bottom, int style);
    wxWindow* GetContent() const { return m_window; }
    bool AcceptsFocus() const override { return m_window && m_window->AcceptsFocus(); }
    bool AcceptsFocusFromKeyboard() const override { return m_window && m_window->AcceptsFocusFromKeyboard(); }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void OnPaint(wxPaintEvent& event);

    wxWindow* m_window = nullptr;
    int m_style = 1;
    wxBitmap m_topLeft, m_topRight, m_bottomLeft, m_bottomRight;
    wxImage m_top, m_left, m_right, m_bottom;

    wxDECLARE_DYNAMIC_CLASS(FoldPanelArea);
};

class FoldPanel : public ScrollPanel, public DynamicControl {
public:
    FoldPanel() = default;
    FoldPanel(wxWindow* parent, int style, bool fitHeight);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long windowStyle,
                const wxString& name, int style, bool fitHeight);

    // Adds a section, open. Takes ownership of `headerImage`. A hidden header cannot be
    // toggled by the user; `extra` stays visible when the section closes.
    void AddSection(const wxString& label, wxWindow* content, bool hasArrow, int top, int left, int right,
                    int bottom, wxWindow* extra, wxImage* headerImage, bool hideHeader, bool hasCheckBox,
                    bool hasReset, const wxString& checkBoxTooltip, const wxString& resetTooltip,
                    const wxString& name);
    void AddSection(const wxString& label, wxWindow* content, bool hasArrow, wxWindow* extra,
                    const char* const* headerXpm, bool hideHeader);
    void AddSection(const wxString& label, wxWindow* content, bool hasArrow, int margin, wxWindow* extra,
                    wxImage* headerImage, bool hideHeader);

    // A section is named by its content window; null names the first section. Unknown
    // windows do nothing (or answer false).
    void OpenSection(wxWindow* content, bool open);
    bool IsSectionShown(wxWindow* content) const;
    void SetSectionLabel(wxWindow* content, const wxString& label);
    FoldPanelButton* FindHeader(wxWindow* content) const;
    FoldPanelButton* GetLastHeader() const { return m_lastHeader; }
    FoldPanelContWin* GetContainer() const { return m_container; }
    int GetStyle() const { return m_style; }

    void SetFooter(wxWindow* window);
    // Sets the title of the last section's header.
    void SetLabel(const wxString& label) override;

    void SetValue(const wxString& name, int type, const void* value) override;
    bool GetValue(const wxString& name, int type, void* out) override;
    using ScrollPanel::Enable;

protected:
    void EnableFromParameter(bool enable) override { ScrollPanel::Enable(enable); }
    void OnContentResized(const wxSize& oldSize, const wxSize& newSize) override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void Relayout();
    void OnSectionButton(wxCommandEvent& event);
    void OnSectionCheckBox(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    int SkinBarWidth() const;
    int SkinBarMinLength() const;

    int m_style = 0;
    FoldPanelContWin* m_container = nullptr;
    wxBoxSizer* m_sizer = nullptr;
    FoldPanelArea* m_footerArea = nullptr;
    int m_footerHeight = 0;
    bool m_fitHeight = false;
    FoldPanelButton* m_lastHeader = nullptr;

    wxDECLARE_DYNAMIC_CLASS(FoldPanel);
};

// The window inside the scroll panel that holds every header and area in one sizer,
// placed by the panel's scroll position.
class FoldPanelContWin : public wxPanel {
public:
    explicit FoldPanelContWin(FoldPanel* owner);
    bool Layout() override;
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    FoldPanel* m_owner;
};
