// The tool bar above the main preview: filter-browser buttons, the view buttons (single,
// split, side by side), the Preview check box, the display modes and the tool buttons (arrow,
// loupe, hand, background brightness). It drives the preview directly, tells its parent about
// tools, the filter browser and modes through command events with its own id, and keeps its
// state in the settings store between runs.
#pragma once

#include <wx/arrstr.h>

#include "dialogs/TopPanel.h"
#include "preview/PreviewGeometry.h"
#include "preview/PreviewTools.h"

class CheckBox;
class ComboBox;
class Preview;
class RadioButtonBar;
class ToolBarButton;
class wxConfigBase;
class wxSizerItem;
class wxStaticText;

class PreviewControlPanel : public TopPanel {
public:
    // The children's ids, local to the panel. The tool buttons take 0-2, their index in
    // PreviewTools::kToolButtons.
    enum ChildId : int {
        kAppearanceId = 3,
        kViewBarId = 4,
        kBrowserBarId = 5,
        kModesId = 6,
        kPreviewCheckId = 7,
    };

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
    // The tool of the bar's buttons (arrow, loupe or hand): its button shows pressed, the
    // preview takes it and the parent hears the button's index. ApplyTool does the same with
    // the chosen tool again.
    void SetTool(PreviewTools::Tool tool);
    void ApplyTool();
    PreviewTools::Tool GetTool() const { return tool_; }
    void SetFilterbrowserMode(int index);
    // Enables the effect-overlay entry and, unless the image is grey, the effect-mask entry;
    // disabling moves a selected one back to the original (channel view 0, no event).
    void EnableMaskViews(bool enable);
    // The sizer's minimum with the gaps between groups at their full width, whatever the last
    // layout gave them, widened by as much as the modes list wants beyond its width.
    wxSize GetMinSize() const override;
    // Where the row is narrower than that minimum (a window held inside a small screen), the gaps
    // before the Preview check box and before the modes label give way before any control does.
    bool Layout() override;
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
    // How much the two gaps between groups lack of their full width now.
    int GapShortfall() const;

    Preview* preview_ = nullptr;
    int viewMode_ = PreviewGeometry::kViewFiltered;
    bool zoomFit_ = true;
    int scaleNum_ = 1, scaleDen_ = 1;
    int appearance_ = 0;
    bool previewOn_ = true;
    int colourSpace_ = 0;
    PreviewTools::Tool tool_ = PreviewTools::kArrow;
    RadioButtonBar* browserBar_ = nullptr;
    RadioButtonBar* viewBar_ = nullptr;
    CheckBox* previewCheck_ = nullptr;
    wxStaticText* viewsLabel_ = nullptr;
    wxStaticText* modesLabel_ = nullptr;
    ComboBox* modes_ = nullptr;
    int firstModeEntry_ = 0, firstMaskEntry_ = 2;
    ToolBarButton* tools_[4] = {};
    wxSizer* row_ = nullptr;
    wxSizerItem* checkGap_ = nullptr;  // the Preview check box's item: its left border
    wxSizerItem* modesGap_ = nullptr;  // the modes label's
};
