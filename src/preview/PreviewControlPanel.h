// The tool bar above the main preview: filter-browser buttons, the view buttons (single,
// split, side by side), the Preview check box, the display modes and the tool buttons (arrow,
// loupe, hand, background brightness). It drives the preview directly, tells its parent about
// tools, the filter browser and modes through command events with its own id, and keeps its
// state in the settings store between runs.
#pragma once

#include <wx/arrstr.h>

#include "dialogs/TopPanel.h"

class CheckBox;
class ComboBox;
class Preview;
class RadioButtonBar;
class ToolBarButton;
class wxConfigBase;
class wxStaticText;

class PreviewControlPanel : public TopPanel {
public:
    // The children's ids, local to the panel.
    enum ChildId : int {
        kArrowId = 0,
        kLoupeId = 1,
        kHandId = 2,
        kAppearanceId = 3,
        kViewBarId = 4,
        kBrowserBarId = 5,
        kModesId = 6,
        kPreviewCheckId = 7,
    };
    enum Tool : int { kToolArrow = 0, kToolLoupe = 1, kToolHand = 2 };

    // Reads its start state from `settings` (the store's root; may be null: the defaults), sends
    // the filter-browser selection and the tool to the parent while it is built.
    PreviewControlPanel(wxWindow* parent, wxWindowID id, int colourSpace, wxConfigBase* settings);

    void SetPreview(Preview* preview) { preview_ = preview; }
    int GetPreviewMode() const { return viewMode_; }
    void SetColourSpaceValue(int colourSpace) { colourSpace_ = colourSpace; }
    bool IsZoomFit() const { return zoomFit_; }
    void SetZoomFit(bool fit) { zoomFit_ = fit; }
    // Both 0 when zoom fit.
    void GetScale(int* num, int* den) const;
    void SetScale(int num, int den);
    int GetAppearance() const { return appearance_ == 1 || appearance_ == 2 ? appearance_ : 0; }
    // -1 applies the stored tool again.
    void SetTool(int tool);
    void ApplyTool() { SetTool(-1); }
    int GetTool() const { return tool_; }
    void SetFilterbrowserMode(int index);
    // Enables the effect-overlay entry and, unless the image is grey, the effect-mask entry;
    // disabling moves a selected one back to the original (channel view 0, no event).
    void EnableMaskViews(bool enable);
    // The sizer's minimum widened by as much as the modes list wants beyond its width.
    wxSize GetMinSize() const override;
    void SaveSettings(wxConfigBase* settings) const;

    RadioButtonBar* GetViewBar() const { return viewBar_; }
    RadioButtonBar* GetBrowserBar() const { return browserBar_; }
    CheckBox* GetPreviewCheck() const { return previewCheck_; }
    ComboBox* GetModes() const { return modes_; }
    ToolBarButton* GetToolButton(int index) const { return tools_[index]; }

private:
    void Build();
    void OnTool(int tool);
    void OnAppearance();
    void OnViewBar();
    void OnBrowserBar(wxCommandEvent& event);
    void OnPreviewCheck();
    void OnMode(wxCommandEvent& event);
    void ApplyChannelView();

    Preview* preview_ = nullptr;
    int viewMode_ = 1;
    bool zoomFit_ = true;
    int scaleNum_ = 1, scaleDen_ = 1;
    int appearance_ = 0;
    bool previewOn_ = true;
    int colourSpace_ = 0;
    int tool_ = 0;
    RadioButtonBar* browserBar_ = nullptr;
    RadioButtonBar* viewBar_ = nullptr;
    CheckBox* previewCheck_ = nullptr;
    wxStaticText* viewsLabel_ = nullptr;
    wxStaticText* modesLabel_ = nullptr;
    ComboBox* modes_ = nullptr;
    int firstModeEntry_ = 0, firstMaskEntry_ = 2;
    ToolBarButton* tools_[4] = {};
    wxSizer* row_ = nullptr;
};
