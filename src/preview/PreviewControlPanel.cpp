/*
 * Runs the bar of controls that decides how the preview shows its picture. The constructor reads
 * the stored choices, lets Build create the controls and bind their events, and then brings the
 * controls into line with those choices. After that a control's handler updates the panel's own
 * state and passes it to preview_, if there is one; the browser bar, the modes and the tools also
 * send an event under the panel's id for the windows above. Layout and GetMinSize work together on
 * two gaps that shrink when the row is short of room. SaveSettings writes the state back under the
 * keys the constructor reads.
 */
#include "preview/PreviewControlPanel.h"

#include <algorithm>

#include <wx/config.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/FontHelper.h"
#include "controls/Localization.h"
#include "controls/Palette.h"
#include "controls/ToolBarButton.h"
#include "core/NotificationEvent.h"
#include "preview/FilterObject.h"
#include "preview/Preview.h"
#include "preview/PreviewArt.h"

namespace {

namespace G = PreviewGeometry;
namespace T = PreviewTools;

// The view bar's segments.
enum ViewBarEntry : int { kBarSingle = 0, kBarSplit = 1, kBarSideBySide = 2 };

// A two-pane view the bar stands for: side by side, or split with a fixed line (the free split
// is none of its choices, and a stored one starts as the filtered view).
bool TwoPaneView(int mode) { return G::PanesSideBySide(mode) || (G::SplitView(mode) && mode != G::kViewSplitFree); }

// Without a settings object each key yields its fallback, so the panel can start with no
// configuration at all.
long ReadLong(wxConfigBase* settings, const char* key, long fallback) {
    return settings ? settings->ReadLong(key, fallback) : fallback;
}

wxBitmap Icon(const PicturePart& look, int icon) { return PreviewArt::Bitmap(look.OfSkin(icon)); }

const wxColour kLabelColour = skin::colour::kLabelPale;

// The gaps that set the check box and the modes apart from the groups before them. Where the row
// is short of room (larger desktop text in a long language, the window held inside a small
// screen) they give way before any control is squeezed, down to the gap before "View:".
constexpr int kGroupGap = 60, kLeastGroupGap = 12;

}  // namespace

// A key ending in Default wins over the remembered value unless it is missing or -1. With
// ZoomDefault 0 and Zoom 1, for example, the panel starts without fit and does not read the stored
// scale.
PreviewControlPanel::PreviewControlPanel(wxWindow* parent, wxWindowID id, int colourSpace, wxConfigBase* settings)
    : TopPanel(parent, id, wxDefaultPosition, wxDefaultSize, "toppanel"), colourSpace_(colourSpace) {
    const long zoomDefault = ReadLong(settings, "ZoomDefault", -1);
    if (zoomDefault != -1) {
        zoomFit_ = zoomDefault != 0;
    } else {
        zoomFit_ = ReadLong(settings, "Zoom", 1) != 0;
        const long num = ReadLong(settings, "ScaleNum", 1), den = ReadLong(settings, "ScaleDenom", 1);
        // A scale that is not a ratio of two positive numbers stands for fit.
        if (num > 0 && den > 0) {
            scaleNum_ = static_cast<int>(num);
            scaleDen_ = static_cast<int>(den);
        } else {
            zoomFit_ = true;
        }
    }
    previewOn_ = true;
    const long modeDefault = ReadLong(settings, "PreviewModeDefault", -1);
    const long mode = modeDefault != -1 ? modeDefault : ReadLong(settings, "PreviewMode", 1);
    // Any mode that is not a two-pane view starts as filtered, a stored unfiltered one included.
    // That agrees with previewOn_, which starts as true.
    viewMode_ = TwoPaneView(static_cast<int>(mode)) ? static_cast<int>(mode) : G::kViewFiltered;
    const long appearanceDefault = ReadLong(settings, "AppearanceDefault", -1);
    const long appearance = appearanceDefault != -1 ? appearanceDefault : ReadLong(settings, "Appearance", 1);
    // Keeps the value within 0 to 2, the range OnAppearance cycles through: a stored 7 becomes 0,
    // while a missing key gives 1.
    appearance_ = appearance == 1 || appearance == 2 ? static_cast<int>(appearance) : 0;

    // Has to come before the lines below, which use the controls it creates.
    Build();
    viewBar_->SetSelection(G::PanesSideBySide(viewMode_) ? kBarSideBySide
                           : G::SplitView(viewMode_)     ? kBarSplit
                                                         : kBarSingle);
    previewCheck_->SetValue(previewOn_);
    // The check box chooses between filtered and unfiltered in a single view; with two panes it
    // has nothing to choose.
    previewCheck_->Enable(!TwoPaneView(viewMode_));
    const long browser = ReadLong(settings, "ShowFilterbrowser", 1);
    browserBar_->Select(browser == 0 ? 0 : 1);
    const long button = ReadLong(settings, "Tool", 0);
    // The test keeps the index within 0 to 2, so a stored 5 picks the first button. SetTool also
    // sends its notification, here still during construction.
    SetTool(T::kToolButtons[button == 1 || button == 2 ? button : 0]);
}

// Creates the controls, lines them up and binds their events. Called once, by the constructor. The
// controls are children of the panel, so wxWidgets destroys them with it.
void PreviewControlPanel::Build() {
    wxArrayString browserTips, viewTips;
    browserTips.Add(Translate("@IPMHost.PreviewControlPanel.Views.FilterbrowserHide.Tooltip"));
    browserTips.Add(Translate("@IPMHost.PreviewControlPanel.Views.FilterbrowserTextView.Tooltip"));
    viewTips.Add(Translate("@CommonCtrl.PreviewControlPanel.Views.Normal.Tooltip"));
    viewTips.Add(Translate("@CommonCtrl.PreviewControlPanel.Views.SplitView.Tooltip"));
    viewTips.Add(Translate("@CommonCtrl.PreviewControlPanel.Views.SepView.Tooltip"));
    namespace p = pictures::PreviewControlPanel;
    wxBitmap browserNormal[2], browserSelected[2], viewNormal[3], viewSelected[3];
    for (int i = 0; i < 2; ++i) {
        browserNormal[i] = Icon(p::browserNormal, i);
        browserSelected[i] = Icon(p::browserHighlighted, i);
    }
    for (int i = 0; i < 3; ++i) {
        viewNormal[i] = Icon(p::viewNormal, i);
        viewSelected[i] = Icon(p::viewHighlighted, i);
    }
    browserBar_ = new RadioButtonBar(this, kBrowserBarId, 2, browserNormal, browserSelected, browserTips);
    viewsLabel_ = new wxStaticText(this, wxID_ANY, Translate("@CommonCtrl.PreviewControlPanel.Views.Label"));
    viewsLabel_->SetForegroundColour(kLabelColour);
    FontHelper::SizeLabelToText(viewsLabel_);
    viewBar_ = new RadioButtonBar(this, kViewBarId, 3, viewNormal, viewSelected, viewTips);
    previewCheck_ = new CheckBox(this, kPreviewCheckId, Translate("@CommonCtrl.PreviewControlPanel.Preview.Label"), false);
    modesLabel_ = new wxStaticText(this, wxID_ANY, Translate("@CommonCtrl.PreviewControlPanel.Modes.Label"));
    modesLabel_->SetForegroundColour(kLabelColour);
    FontHelper::SizeLabelToText(modesLabel_);
    wxArrayString modes;
    modes.Add(Translate("@CommonCtrl.Colour.Original"));
    modes.Add(wxString());  // a separator
    modes.Add(Translate("@CommonCtrl.Colour.EffectOverlay"));
    modes.Add(Translate("@CommonCtrl.Colour.EffectMask"));
    modes_ = new ComboBox(this, kModesId, modes[0], modes, 0, true);
    modes_->SetSelection(firstModeEntry_);
    const char* const toolTips[4] = {"@CommonCtrl.PreviewControlPanel.Tools.Arrow.Tooltip",
                                     "@CommonCtrl.PreviewControlPanel.Tools.Loupe.Tooltip",
                                     "@CommonCtrl.PreviewControlPanel.Tools.Hand.Tooltip",
                                     "@CommonCtrl.PreviewControlPanel.Tools.Light.Tooltip"};
    // The id of each tool button is its index, which the bindings below and ApplyTool rely on.
    for (int i = 0; i < 4; ++i)
        tools_[i] = new ToolBarButton(this, i, Icon(p::toolNormal, i), Icon(p::toolHighlighted, i),
                                      Translate(toolTips[i]));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row_ = row;
    row->Add(browserBar_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 20);
    row->Add(viewsLabel_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 12);
    row->Add(viewBar_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 8);
    // Both returned sizer items are kept so that Layout can change their left border later. The
    // sizer owns them, so they are valid only as long as the row keeps these entries.
    checkGap_ = row->Add(previewCheck_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, kGroupGap);
    modesGap_ = row->Add(modesLabel_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, kGroupGap);
    row->Add(modes_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 8);
    // Takes up the spare width and so pushes the tool buttons to the right edge.
    row->AddStretchSpacer(1);
    row->Add(tools_[0], 0, wxLEFT, 8);
    row->Add(tools_[1], 0, wxLEFT, 2);
    row->Add(tools_[2], 0, wxLEFT, 2);
    row->Add(tools_[3], 0, wxLEFT | wxRIGHT, 2);
    row->AddSpacer(10);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(3);
    column->Add(row, 0, wxEXPAND);
    column->AddSpacer(2);
    SetSizer(column);

    for (int i = 0; i < T::kToolButtonCount; ++i)
        Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { SetTool(T::kToolButtons[i]); }, i);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAppearance(); }, kAppearanceId);
    Bind(wxEVT_RADIOBOX, [this](wxCommandEvent&) { OnViewBar(); }, kViewBarId);
    Bind(wxEVT_RADIOBOX, &PreviewControlPanel::OnBrowserBar, this, kBrowserBarId);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPreviewCheck(); }, kPreviewCheckId);
    Bind(wxEVT_COMBOBOX, &PreviewControlPanel::OnMode, this, kModesId);
}

// Answers 0 and 0 while the picture is fitted, so a caller must test for that before dividing.
// Either pointer may be null.
void PreviewControlPanel::GetScale(int* num, int* den) const {
    if (num) *num = zoomFit_ ? 0 : scaleNum_;
    if (den) *den = zoomFit_ ? 0 : scaleDen_;
}

// Only stores the ratio: fit stays as it was, so GetScale goes on answering 0 and 0 while it is
// on, and the preview is not told.
void PreviewControlPanel::SetScale(int num, int den) {
    scaleNum_ = num;
    scaleDen_ = den;
}

void PreviewControlPanel::SetTool(T::Tool tool) {
    tool_ = tool;
    ApplyTool();
}

// Sets each button anew from tool_, so a button that toggled itself on a click is corrected as
// well. The event carries the button's index, not the tool, and goes out last, when the preview
// has already been given the tool.
void PreviewControlPanel::ApplyTool() {
    const int button = T::ToolButton(tool_);
    for (int i = 0; i < T::kToolButtonCount; ++i) {
        tools_[i]->SetValue(i == button);
        tools_[i]->SetHighlighted(i == button);
    }
    if (preview_) preview_->SetTool(tool_);
    NotificationEvent event(EVT_NOTIFICATION, GetId());
    event.SetEventObject(this);
    event.SetInt(button);
    GetEventHandler()->ProcessEvent(event);
}

void PreviewControlPanel::OnAppearance() {
    // Without a preview the value stays put, so the panel does not run ahead of what is shown.
    if (!preview_) return;
    // Steps 0, 1, 2 and back to 0.
    appearance_ = (appearance_ + 1) % 3;
    preview_->SetAppearance(appearance_);
}

void PreviewControlPanel::OnViewBar() {
    // Must be read before the switch overwrites viewMode_, since the check box is enabled or
    // disabled only on a change between one pane and two.
    const bool wasSingle = !TwoPaneView(viewMode_);
    switch (viewBar_->GetSelection()) {
        case kBarSplit:
            viewMode_ = G::kViewSplitOutside;
            if (wasSingle) previewCheck_->Enable(false);
            break;
        case kBarSideBySide:
            viewMode_ = G::kViewSideBySide;
            if (wasSingle) previewCheck_->Enable(false);
            break;
        default:
            // The check box keeps its value while disabled: leaving an unfiltered view for the
            // split and coming back gives the unfiltered view again.
            viewMode_ = previewCheck_->GetValue() ? G::kViewFiltered : G::kViewUnfiltered;
            if (!wasSingle) previewCheck_->Enable(true);
            break;
    }
    if (preview_) preview_->SetViewMode(viewMode_);
}

// Sends the choice on under the panel's own id, so the windows above need not know the bar's. The
// panel's id must differ from kBrowserBarId, or the new event would end up in this handler again.
void PreviewControlPanel::OnBrowserBar(wxCommandEvent& from) {
    wxCommandEvent event(wxEVT_RADIOBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(from.GetInt());
    GetEventHandler()->ProcessEvent(event);
}

void PreviewControlPanel::OnPreviewCheck() {
    previewOn_ = previewCheck_->GetValue();
    // Only the two single views swap; a two-pane mode is left alone and just previewOn_ changes.
    if (viewMode_ == G::kViewFiltered && !previewOn_) viewMode_ = G::kViewUnfiltered;
    else if (viewMode_ == G::kViewUnfiltered && previewOn_) viewMode_ = G::kViewFiltered;
    if (preview_) preview_->SetViewMode(viewMode_);
}

void PreviewControlPanel::SetFilterbrowserMode(int index) { browserBar_->SetSelection(index); }

// Derives the view from the selected entry's distance to firstMaskEntry_: that entry gives 18, the
// next one 15, any other 0. A change to the order of the modes in Build has to be matched here.
void PreviewControlPanel::ApplyChannelView() {
    const int entry = modes_->GetSelection();
    const int view = entry == firstMaskEntry_ ? 18 : entry == firstMaskEntry_ + 1 ? 15 : 0;
    if (preview_) preview_->SetChannelView(view);
}

void PreviewControlPanel::OnMode(wxCommandEvent& from) {
    // Comes before the event, so its handlers run after the preview has been given the new view.
    ApplyChannelView();
    Layout();
    wxCommandEvent event(wxEVT_COMBOBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(from.GetInt());
    GetEventHandler()->ProcessEvent(event);
}

// Switches the mask entries on or off. In a grey colour space the second one is left untouched.
void PreviewControlPanel::EnableMaskViews(bool enable) {
    modes_->EnableItem(firstMaskEntry_, enable);
    if (colourSpace_ != kSpaceGrey) modes_->EnableItem(firstMaskEntry_ + 1, enable);
    const int entry = modes_->GetSelection();
    // A mask view that is no longer allowed must not stay selected. The selection changes first,
    // because ApplyChannelView reads it back from the combo box.
    if (!enable && (entry == firstMaskEntry_ || entry == firstMaskEntry_ + 1)) {
        modes_->SetSelection(firstModeEntry_);
        ApplyChannelView();
        Layout();
    }
}

// Reports the width with both gaps at full size, whatever Layout has made of them. Otherwise a
// squeezed row would report a smaller need and the window would have no reason to grow. Width the
// combo box still lacks for its best size is added too.
wxSize PreviewControlPanel::GetMinSize() const {
    wxSize size = GetSizer() ? GetSizer()->GetMinSize() : TopPanel::GetMinSize();
    size.x += GapShortfall();
    if (modes_) size.x += std::max(0, modes_->ComputeBestWidth() - modes_->GetSize().x);
    return size;
}

// How much Layout has taken from the two gaps: with borders of 42 and 43 it is 120 - 85 = 35. It
// is 0 before Build has created them.
int PreviewControlPanel::GapShortfall() const {
    return checkGap_ && modesGap_ ? 2 * kGroupGap - checkGap_->GetBorder() - modesGap_->GetBorder() : 0;
}

bool PreviewControlPanel::Layout() {
    if (GetSizer() && checkGap_ && modesGap_) {
        // Adding the shortfall gives the width at full gaps, so the gaps open again once there is
        // more room.
        const int natural = GetSizer()->GetMinSize().x + GapShortfall();
        // At most 96 can be given, which leaves both gaps at 12. With 900 needed and 865 there,
        // give is 35: the first gap loses 18 and the second 17, so the odd pixel is not lost.
        const int give = std::clamp(natural - GetClientSize().x, 0, 2 * (kGroupGap - kLeastGroupGap));
        checkGap_->SetBorder(kGroupGap - (give + 1) / 2);
        modesGap_->SetBorder(kGroupGap - give / 2);
    }
    // The borders have to be set before this call, which places the controls by them.
    return TopPanel::Layout();
}

// Leaves the keys ending in Default alone, so a fixed start value goes on winning over what is
// stored here.
void PreviewControlPanel::SaveSettings(wxConfigBase* settings) const {
    if (!settings) return;
    settings->Write("Zoom", zoomFit_ ? 1L : 0L);
    settings->Write("ScaleNum", static_cast<long>(scaleNum_));
    settings->Write("ScaleDenom", static_cast<long>(scaleDen_));
    // An unfiltered view is stored as filtered, the same replacement the constructor would make.
    settings->Write("PreviewMode", static_cast<long>(viewMode_ == G::kViewUnfiltered ? G::kViewFiltered : viewMode_));
    settings->Write("Appearance", static_cast<long>(GetAppearance()));
    // Stores the button's index, which the constructor turns back into a tool through
    // kToolButtons.
    settings->Write("Tool", static_cast<long>(T::ToolButton(tool_)));
    settings->Write("ShowFilterbrowser", static_cast<long>(browserBar_->GetSelection()));
}
