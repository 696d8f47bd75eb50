// The main window: construction and layout, filter selection with the category tabs and
// the browser, and the commands that end or configure the window.
#include "IPMHost/IPMHostDialog.h"

#include "IPMHost/ApertureProgressBar.h"
#include "IPMHost/CategoryTabs.h"
#include "IPMHost/FilterBrowser.h"
#include "IPMHost/FilterCategories.h"
#include "IPMHost/HelpPage.h"
#include "IPMHost/HostImages.h"
#include "IPMHost/ImageSourceCallbacks.h"
#include "IPMHost/ImageStates.h"
#include "IPMHost/MainWindowTexts.h"
#include "IPMHost/OwnFileMessages.h"
#include "IPMHost/SettingsDialog.h"
#include "IPMHost/UnfilteredPreview.h"
#include "controls/ColourConverter.h"
#include "controls/FoldPanel.h"
#include "controls/FontHelper.h"
#include "controls/KeyboardFocus.h"
#include "controls/LineBreaking.h"
#include "controls/Localization.h"
#include "controls/Palette.h"
#include "controls/RoundEdgeControls.h"
#include "controls/Separator.h"
#include "controls/Slider.h"
#include "controls/ToolTipPlacement.h"
#include "controls/ToolTipQuiet.h"
#include "core/DynamicParameters.h"
#include "core/HostFilterRecord.h"
#include "core/NotificationEvent.h"
#include "dialogs/DialogButtonPanel.h"
#include "dialogs/MessageDialog.h"
#include "dialogs/QuickSaveSlotPanel.h"
#include "dialogs/WindowGeometry.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_host/IPMFilterObject.h"
#include "filter_host/IPMHostFilterDialog.h"
#include "filter_host/IPMHostFilterNamePanel.h"
#include "platform/AppFolders.h"
#include "platform/DisplayName.h"
#include "platform/SettingsStore.h"
#include "preview/ControlPointType.h"
#include "preview/FilterObject.h"
#include "preview/FilterThreadManager.h"
#include "preview/ImageBufferSet.h"
#include "preview/Navigator.h"
#include "preview/Preview.h"
#include "preview/PreviewControlPanel.h"

#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <limits>

namespace {

// A slider that shows its value field: what typing goes to.
bool IsValueField(const wxWindow* w) {
    const auto* slider = dynamic_cast<const Slider*>(w);
    return slider && slider->ShowsFieldFrame();
}

constexpr char kTitle[] = "Talvane Pro 3.0";
constexpr int kMinWidth = 640, kMinHeight = 480;

long ReadSetting(wxConfigBase* settings, const char* key, long fallback) {
    return settings ? settings->ReadLong(key, fallback) : fallback;
}

wxString ReadSettingText(wxConfigBase* settings, const char* key, const wxString& fallback) {
    return settings ? settings->Read(key, fallback) : fallback;
}

std::vector<int> CategoryOrder(wxConfigBase* settings) {
    return ParseCategoryTabs(ReadSettingText(settings, "CategoryTabs", kDefaultCategoryTabs));
}

// The dark engraved line between the main area and the side column.
wxImage VerticalSeparatorImage() {
    static const unsigned char grey[5] = {0x1f, 0x25, 0x25, 0x29, 0x43};
    wxImage image(5, 1);
    for (int x = 0; x < 5; ++x) image.SetRGB(x, 0, grey[x], grey[x], grey[x]);
    return image;
}

// The title row's logo: the program's name in light letters on the title's dark band.
wxBitmap TitleLogo() {
    const wxFont font = FontHelper::MakePointFont(11, true);
    wxSize text;
    {
        wxBitmap probe(1, 1, 32);
        wxMemoryDC dc(probe);
        dc.SetFont(font);
        text = dc.GetTextExtent(kTitle);
    }
    // The band is as wide as larger desktop text makes the name.
    wxBitmap logo(std::max(192, text.x + 16), 30, 32);
    logo.UseAlpha();
    {
        wxMemoryDC dc(logo);
        dc.SetBackground(wxBrush(skin::colour::kTitleBand));
        dc.Clear();
        dc.SetTextForeground(skin::colour::kLabelStrong);
        dc.SetFont(font);
        dc.DrawText(kTitle, 8, (30 - text.y) / 2);
    }
    return logo;
}

// The window's icon: a light aperture ring on the program's dark grey.
wxIcon WindowIcon() {
    wxBitmap bitmap(32, 32, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(skin::colour::kPanel));
        dc.Clear();
        dc.SetPen(wxPen(skin::colour::kLabelStrong, 3));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawCircle(16, 16, 11);
        dc.SetBrush(wxBrush(skin::colour::kAccent));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawCircle(16, 16, 5);
    }
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}

// A bar 1 pixel wide and 8 high in the side panel's colour, marking the panel section.
wxImage* SectionImage() {
    auto* image = new wxImage(1, 8);
    for (int y = 0; y < 8; ++y) image->SetRGB(0, y, 41, 41, 41);
    return image;
}

}  // namespace

IPMHostDialog::IPMHostDialog(wxWindow* parent, const MainWindowSetup& setup)
    : parameters_(setup.parameters),
      record_(setup.record),
      moduleManager_(setup.moduleManager),
      callbacks_(setup.callbacks),
      images_(setup.images),
      imageCount_(setup.imageCount),
      owner_(setup.owner),
      saveFaults_(setup.saveFaults) {
    (void)parent;  // the application passes none: the window is a top-level frame
    BuildInterface();
    // Every image starts with the parameters as they are when the window opens.
    if (images_ && parameters_) {
        ImageStates states(parameters_, &images_->List());
        for (int i = 0; i < imageCount_; ++i) states.StoreBlock(i);
    }
}

IPMHostDialog::~IPMHostDialog() {
    StopTimers();
    if (owner_) owner_->FollowModifierKeys(nullptr);
    zoomSteps_.clear();
    if (preview_) preview_->ClearNavigator();
    valueListener_.reset();
    selectListener_.reset();
    for (auto& list : pointLists_)
        if (list) list->RemoveListener(this);
    // The buffers go before the job manager, which waits for a job in flight; the lists
    // outlive the preview's and navigator's windows, which the toolkit destroys after us,
    // so they are kept until then by the children being destroyed first.
    DestroyChildren();
    pointListPointers_.clear();
    pointLists_.clear();
    bufferSet_.reset();
    jobManager_.reset();
    converter_.reset();
    builder_.reset();
}

// ---------------------------------------------------------------- construction

wxString IPMHostDialog::ChooseStartFilter() {
    if (filterIds_.IsEmpty()) return wxString();
    wxString id;
    if (parameters_) parameters_->ReadString("SelectedFilter", &id);
    if (filterIds_.Index(id, true) == wxNOT_FOUND) {
        id = filterIds_[0];
        if (parameters_) parameters_->SetString("SelectedFilter", id, false);
    }
    return id;
}

void IPMHostDialog::BuildInterface() {
    settings_ = wxConfigBase::Get(false);
    favorites_ = ParseFavorites(ReadSettingText(settings_, "FavoriteFilters", wxString()));

    // No load runs before the first activation: the record may be read here.
    TakeImageFacts();
    const ImageFacts& facts = imageFacts_;
    imageHasSize_ = facts.size.x >= 1 && facts.size.y >= 1;
    SetSizeSliderMaximum(0.9 * double(std::max(facts.filterRect.width, facts.filterRect.height)));
    if (moduleManager_) moduleManager_->GetFilterNames(filterIds_, true);
    currentFilter_ = ChooseStartFilter();
    if (!currentFilter_.empty()) filterObject_ = moduleManager_->GetFilterObject(currentFilter_);
    if (filterObject_) {
        filterObject_->SetImageSize(facts.size);
        filterObject_->SetRegion(facts.filterRect);
        filterObject_->SelectPixelType(facts.mode);
    }
    if (!filterObject_ && record_)
        unfiltered_ = std::make_unique<UnfilteredPreview>(facts.size, facts.filterRect, facts.mode);
    converter_ = std::make_unique<ColourConverterSimple>();

    FrameBase::Create(TitleLogo(), kTitle, wxPoint(0, 0), wxSize(300, 200), 0);
    SetName("IPMHostDialog");

    CreateControlPointLists();
    if (parameters_)
        builder_ = std::make_unique<XMLUIBuilder>(GetEventHandler(),
                                                  wxCommandEventHandler(IPMHostDialog::OnControlEvent), controlNames_,
                                                  *parameters_, &pointListPointers_);
    colourModel_ = record_ ? ColourSpaceOf(facts.mode) : kSpaceRGB;

    jobManager_ = std::make_unique<FilterThreadManager>(kIdFilterJob, GetEventHandler(), nullptr);
    if (PreviewFilter() && record_ && imageHasSize_) {
        bufferSet_ = std::make_unique<ImageBufferSet>(record_, converter_.get(), PreviewFilter(), 8, nullptr);
        bufferSet_->SetThreadManager(jobManager_.get());
        jobManager_->SetLowResBuffer(bufferSet_->GetFilteredBuffer());
    }

    BuildButtonRow();
    wxSizer* mainArea = BuildMainArea("TLV_3_0");

    if (ReadSetting(settings_, "ShowFilterbrowser", 1) == 0 && categoryTabs_ && browserPanel_) {
        categoryTabs_->Hide();
        browserPanel_->Hide();
        controlPanel_->SetFilterbrowserMode(0);
    }
    if (preview_ && navigator_) {
        preview_->SetNavigator(navigator_);
        navigator_->SetMainPreview(preview_);
    }

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->SetMinSize(wxSize(kMinWidth, kMinHeight));
    frameSizer->Add(mainArea, 1, wxEXPAND);
    frameSizer->Add(buttonRow_, 0, wxEXPAND);
    SetContentSizer(frameSizer);
    // No layout before the window has its size: the tool row counts the width its mode box
    // lacks into its minimum, and a row laid out in too small a window would ask for more
    // than it needs.

    // The side column grows with the desktop's text as the texts it holds do, within the room
    // the work area leaves beside the left column at its least: the filter list and the photo
    // at theirs (the tool row above them gives way at its gaps). It keeps that width for the
    // run: a filter's panel that asks for more breaks its sliders' names into lines instead.
    {
        const wxSize side = sidePanel_->GetMinSize();
        const int least = std::max({side.x, nameBar_->GetEffectiveMinSize().x,
                                    navigatorSection_->GetEffectiveMinSize().x});
        int left = preview_->GetEffectiveMinSize().x;
        for (wxWindow* w : {static_cast<wxWindow*>(categoryTabs_), static_cast<wxWindow*>(browserPanel_)})
            if (w && w->IsShown()) left += w->GetEffectiveMinSize().x;
        // The window's least beside its left and right columns: its frame and the separator.
        const int rest = LeastSize().x - mainArea->GetItem(std::size_t(0))->GetMinSize().x -
                         mainArea->GetItem(std::size_t(2))->GetMinSize().x;
        const int room = geometry::WorkArea(this).width - rest - left;
        sidePanel_->SetMinSize(wxSize(std::max(least, std::min(FontHelper::Scaled(least), room)), side.y));
    }

    wxToolTip::Enable(true);
    wxToolTip::SetDelay(500);
    controls::KeepToolTipsInWorkArea();
    controls::QuietToolTipsAfterPressesAndKeys();

    wxRect rect(0, 0, 1000, 700);
    // The whole window's minimum, its frame's strips with it, so that no later widening to the
    // minimum pushes the right edge past where the rectangle was placed. It is the grip's too:
    // the width the grip leaves is the width the next start opens at.
    startLeast_ = LeastSize();
    if (settings_) RestoreGeometry(*settings_, wxString(), startLeast_, 0.8, 0.8, &rect.x, &rect.y, &rect.width,
                                   &rect.height);
    // Inside the work area of its display, however large it was left or its parts would have it.
    SetSize(geometry::FitInside(rect, geometry::WorkAreaAt(rect.GetPosition() + rect.GetSize() / 2)), wxSIZE_AUTO);

    if (!currentFilter_.empty()) {
        nameBar_->SetFilter(currentFilter_);
        filterHost_->ShowFilter(currentFilter_);
        FitFilterHost();
    }
    sidePanel_->UpdateLayout();
    // The current filter's control points are rebuilt from the parameters by the
    // control-point side of the window once the image is shown.

    BindCommands();
    InstallAccelerators();
    SetIcon(WindowIcon());
    Bind(wxEVT_CLOSE_WINDOW, &IPMHostDialog::OnCloseWindow, this);
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        event.Skip();
        if (IsValueField(event.GetWindow())) lastValueField_ = event.GetWindow();
    });
    UpdatePaneMessage();  // without any image the pane says so from the start
}

void IPMHostDialog::CreateControlPointLists() {
    if (!moduleManager_) return;
    const int count = moduleManager_->GetFilterCount();
    pointLists_.resize(std::size_t(std::max(count, 0)));
    for (std::size_t j = 0; j < filterIds_.size(); ++j) {
        const int index = moduleManager_->GetFilterIndex(filterIds_[j]);
        if (index < 0 || index >= count) continue;
        pointLists_[std::size_t(index)] = std::make_unique<PreviewChildObjectList>(index, filterIds_[j]);
        pointLists_[std::size_t(index)]->AddListener(this);
    }
    pointListPointers_.clear();
    for (auto& list : pointLists_) pointListPointers_.push_back(list.get());
}

PreviewChildObjectList* IPMHostDialog::GetControlPointList(const wxString& classId) const {
    if (!moduleManager_) return nullptr;
    const int index = moduleManager_->GetFilterIndex(classId);
    if (index < 0 || std::size_t(index) >= pointLists_.size()) return nullptr;
    return pointLists_[std::size_t(index)].get();
}

void IPMHostDialog::BuildButtonRow() {
    const bool brush = parameters_ && !parameters_->GetBool("disable_brush") && parameters_->Has("disable_brush")
                           ? true
                           : false;
    const wxString total = wxString::Format("%d", imageCount_);
    auto spec = [](int kind, int id, const wxString& label, const wxString& tooltip) {
        DialogButtonSpec s;
        s.kind = kind;
        s.id = id;
        s.label = label;
        s.tooltip = tooltip;
        return s;
    };
    auto withTotal = [&](const char* key) {
        wxString text = Translate(key);
        text.Replace("%total", total);
        return text;
    };
    wxString numberText = Translate("@IPMHost.DialogButtons.ImageNrInfo");
    numberText.Replace("%total", "1000");
    numberText.Replace("%current", "1000");
    std::vector<DialogButtonSpec> specs = {
        spec(DialogButtonPanel::kOK, kIdOK, withTotal("@IPMHost.DialogButtons.MultiOK.Label"),
             withTotal("@IPMHost.DialogButtons.MultiOK.Tooltip")),
        spec(DialogButtonPanel::kCancel, kIdCancel, Translate("@IPMHost.DialogButtons.Cancel.Label"),
             Translate("@IPMHost.DialogButtons.Cancel.Tooltip")),
        spec(DialogButtonPanel::kHelp, kIdHelp, Translate("@IPMHost.DialogButtons.Help.Label"),
             Translate("@IPMHost.DialogButtons.Help.Tooltip")),
        spec(DialogButtonPanel::kPrefs, kIdSettingsButton, Translate("@IPMHost.DialogButtons.Settings.Label"),
             Translate("@IPMHost.DialogButtons.Settings.Tooltip")),
        spec(DialogButtonPanel::kSize, -1, wxString(), wxString()),
        spec(DialogButtonPanel::kPrev, kIdPreviousImage, Translate("@IPMHost.DialogButtons.Previous.Label"),
             Translate("@IPMHost.DialogButtons.Previous.Tooltip")),
        spec(DialogButtonPanel::kImageNumber, -1, numberText, wxString()),
        spec(DialogButtonPanel::kNext, kIdNextImage, Translate("@IPMHost.DialogButtons.Next.Label"),
             Translate("@IPMHost.DialogButtons.Next.Tooltip")),
    };
    if (brush)
        specs.push_back(spec(DialogButtonPanel::kBrush, kIdBrush, Translate("@IPMHost.DialogButtons.Brush.Label"),
                             Translate("@IPMHost.DialogButtons.Brush.Tooltip")));
    DialogButtonSpecMap map;
    for (auto& s : specs) map[s.kind] = &s;
    buttonRow_ = new DialogButtonPanel(this, map, 0);
    OnImageCountChanged(imageCount_);
}

void IPMHostDialog::OnImageCountChanged(int count) {
    const int old = imageCount_;
    imageCount_ = count;
    if (!buttonRow_) return;
    const OkButtonTexts ok = OkButtonTextsFor(count);
    // Without a filter there is nothing to apply.
    buttonRow_->UpdateButton("OK", ok.label, ok.tooltip, ok.enabled && !currentFilter_.empty());
    buttonRow_->ShowImageNavigation(count > 1);
    if (count > 1) buttonRow_->SetImageNavigation(false, true, ImageNumberText(1, count));
    buttonRow_->Layout();
    buttonRow_->Refresh();
    // Added images take the shown settings and the first of them is shown; a removed one
    // gives way to its neighbour.
    if (count > old) OnImagesAdded(old, count);
    else if (count < old) OnImagesRemoved(count);
}

wxSizer* IPMHostDialog::BuildMainArea(const wxString& namePrefix) {
    controlPanel_ = new PreviewControlPanel(this, kIdControlPanel, colourModel_, settings_);
    const bool zoomFit = controlPanel_->IsZoomFit();
    sidePanel_ = BuildSidePanel(namePrefix + ".Ctrl");

    navigatorSection_ = new FoldPanel(this, 0, true);
    navigatorSection_->AddSection(Translate(zoomFit ? "@IPMHost.CtrlPanel.View.Loupe.Title"
                                                    : "@IPMHost.CtrlPanel.View.Navigator.Title"),
                                  navigator_, true, 7, nullptr, nullptr, false);
    navigator_->SetLoupeMode(zoomFit, false);
    navigatorSection_->OpenSection(navigator_, ReadSetting(settings_, "ShowLoupe", 1) != 0);
    controlPanel_->EnableMaskViews(true);

    selectListener_ = std::make_unique<PreviewChildSelectListener>(pointListPointers_.data(),
                                                                   int(pointListPointers_.size()));
    valueListener_ = std::make_unique<PreviewChildValueListener>(pointListPointers_.data(),
                                                                 int(pointListPointers_.size()));
    int zoomNum = 0, zoomDen = 0;
    if (!zoomFit) controlPanel_->GetScale(&zoomNum, &zoomDen);
    zoomSteps_ = {{0, 0}, {1, 1}, {3, 1}};

    nameBar_ = new IPMHostFilterNamePanel(this, kIdFilterNameBar, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                          "FilterNamePanel");
    const std::vector<wxString> names = CategoryNames();
    browserPanel_ = new IPMHostFilterbrowserPanel(
        this, kIdFilterBrowser, moduleManager_ ? FilterbrowserItemsOf(*moduleManager_) : std::vector<FilterbrowserItem>{},
        favorites_, names);
    categoryTabs_ = CreateCategoryTabStrip(this, kIdCategoryTabs, names);
    if (!currentFilter_.empty()) UpdateCategoryTabs();

    UpdateImageLabels();
    preview_ = new Preview(this, kIdPreview, zoomNum, zoomDen, controlPanel_->GetPreviewMode(), record_,
                           converter_.get(), PreviewFilter(), nullptr, bufferSet_.get(), jobManager_.get(),
                           pointListPointers_.data(), unsigned(pointListPointers_.size()), wxDefaultPosition,
                           wxSize(400, 400), true, zoomFit ? 1 : 0, true, controlPanel_->GetAppearance(), &zoomSteps_,
                           fileNameLabel_, infoLabel_);
    controlPanel_->SetPreview(preview_);
    controlPanel_->ApplyTool();
    if (owner_) owner_->FollowModifierKeys(this);

    auto* vertical = new Separator(this, wxID_ANY, 0, wxVERTICAL, wxDefaultPosition, wxSize(5, -1), wxNullColour,
                                   VerticalSeparatorImage(), "separator");
    auto* horizontal = new Separator(this, wxID_ANY, 0, wxHORIZONTAL, wxDefaultPosition, wxSize(-1, 1),
                                     skin::colour::kBlack, wxImage(), "separator");

    auto* browserRow = new wxBoxSizer(wxHORIZONTAL);
    browserRow->Add(categoryTabs_, 0, wxEXPAND);
    browserRow->Add(browserPanel_, 0, wxEXPAND);
    browserRow->Add(preview_, 1, wxEXPAND);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(controlPanel_, 0, wxEXPAND);
    left->Add(horizontal, 0, wxEXPAND);
    left->Add(browserRow, 1, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(nameBar_, 0, wxEXPAND);
    right->Add(sidePanel_, 1, wxEXPAND);
    right->Add(navigatorSection_, 0, wxEXPAND);  // last in the column: at its bottom
    right->Layout();
    auto* root = new wxBoxSizer(wxHORIZONTAL);
    root->Add(left, 1, wxEXPAND);
    root->Add(vertical, 0, wxEXPAND);
    root->Add(right, 0, wxEXPAND);
    return root;
}

FoldPanel* IPMHostDialog::BuildSidePanel(const wxString& name) {
    auto* side = new FoldPanel(this, 0, false);
    wxWindow* content = nullptr;
    if (!currentFilter_.empty() && builder_) {
        filterHost_ = new IPMHostFilterDialog(this, wxID_ANY, moduleManager_, builder_.get(), wxDefaultPosition,
                                              wxDefaultSize, 0x20001800, "TLV3.0 Filtertest");
        FitFilterHost();
        content = filterHost_;
    } else {
        // No module, or an edition that admits no filter: one line says so.
        auto* panel = new wxPanel(this, wxID_ANY);
        panel->SetBackgroundColour(skin::colour::kArea);
        noFilters_ = new wxStaticText(panel, wxID_ANY, Translate("@IPMHost.WarningsErrors.NoFilters"));
        noFilters_->SetForegroundColour(skin::colour::kLabelStrong);
        noFilters_->SetFont(FontHelper::DefaultControlFont());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(noFilters_, 0, wxALL, 12);
        panel->SetSizer(sizer);
        panel->SetMinSize(sizer->GetMinSize());
        content = panel;
    }
    side->AddSection(wxString(), content, false, 0, nullptr, SectionImage(), false);
    CreateNavigator(100, name + ".View");

    const wxString title = Translate("@IPMHost.Toolbar.QuickSaveSlotsCtrl.Title.Label");
    const wxString defaultText = Translate("@IPMHost.Toolbar.QuickSaveSlotsCtrl.DefaultText.Label");
    const wxString available = Translate("@IPMHost.Toolbar.QuickSaveSlotsCtrl.availableText.Label");
    const wxString button = Translate("@IPMHost.Toolbar.QuickSaveSlotsCtrl.setButton.Label");
    const int slots = int(std::clamp(ReadSetting(settings_, "QuickSaveSlotCount", 4), 1L, 100L));
    const wxWindowID slotId = wxWindow::NewControlId();
    quickSavePanel_ = new QuickSaveSlotPanel(this, slotId, slots, true, wxDefaultPosition, wxDefaultSize, 0,
                                             "QuickSaveSlotPanel", true, defaultText, available, button);
    QuickSaveController::Context context;
    context.window = this;
    context.parameters = parameters_;
    context.currentFilter = [this] { return currentFilter_; };
    context.instanceOf = [this](const wxString& id) {
        return moduleManager_ ? moduleManager_->GetInstance(id) : nullptr;
    };
    context.invalidate = [this] { Invalidate(true); };
    quickSave_ = std::make_unique<QuickSaveController>(std::move(context));
    if (!currentFilter_.empty()) quickSave_->Fill(*quickSavePanel_);
    Connect(slotId, EVT_NOTIFICATION, wxCommandEventHandler(IPMHostDialog::OnControlEvent));
    side->AddSection(title, quickSavePanel_, true, 7, nullptr, nullptr, false);
    side->OpenSection(quickSavePanel_, ReadSetting(settings_, "ShowQSS", 0) != 0);
    return side;
}

// The host takes its panel's best height, so no row of a panel stretches in a tall side
// column (the column scrolls instead); Italian labels need at least 285 pixels.
void IPMHostDialog::FitFilterHost() {
    if (!filterHost_) return;
    // The host's best size counts its own minimum, which holds the last panel's height: it
    // goes first, or a short panel would be stretched to the tallest one shown before it.
    filterHost_->SetMinSize(wxDefaultSize);
    if (!sidePanel_) {
        // The column being built: its sections' widths at 100 % make its own.
        filterHost_->InvalidateBestSize();
        wxSize best = filterHost_->GetBestSize();
        if (GetLocalizationLanguage() == "it") best.x = 285;
        filterHost_->SetMinSize(best);
        return;
    }
    // The panel is laid out for the column less its scroll bar, shown or not: names broken for
    // that width stay broken while the bar hides, so a panel has one height whatever was shown
    // before it, and the bar shows for it or not the same way on every start.
    const int width = sidePanel_->GetMinSize().x - sidePanel_->GetScrollBarWidth();
    filterHost_->SetMinSize(filterHost_->FitToWidth(width));
}

void IPMHostDialog::CreateNavigator(int width, const wxString& name) {
    navigator_ = new Navigator(this, wxID_ANY, kIdNavigatorPreview, wxDefaultPosition, wxSize(width, 186), record_,
                               converter_.get(), PreviewFilter(), bufferSet_.get(), jobManager_.get(), name,
                               GetEventHandler(), wxCommandEventHandler(IPMHostDialog::OnControlEvent),
                               &controlNames_, false);
}

void IPMHostDialog::UpdateImageLabels() {
    fileNameLabel_.clear();
    infoLabel_.clear();
    if (!record_ || !imageHasSize_ || !callbacks_ || !callbacks_->GetImageInfo) return;
    wxString fileName, camera;
    double iso = 0;
    int width = 0, height = 0;
    callbacks_->GetImageInfo(callbacks_->context, &fileName, &iso, &camera, &width, &height);
    const wxString isoText = int(iso) != 0 ? wxString::Format("%d", int(iso)) : wxString();
    fileNameLabel_ = fileName;
    // A profile the photo's file carries that will not go back with it is said with its facts.
    infoLabel_ = ImageInfoWithProfileNote(FormatImageInfo(isoText, camera, wxSize(width, height)),
                                          images_ ? images_->CurrentProfileLoss() : imaging::ProfileLoss::None);
}

void IPMHostDialog::ShowPaneLabels() {
    UpdateImageLabels();
    if (preview_) preview_->SetPaneLabels(Isolated(fileNameLabel_), infoLabel_);
}

// ---------------------------------------------------------------- the command table

void IPMHostDialog::Dispatch(MainCommand command, wxEvent& event) {
    if (probe_ && probe_(command, event)) return;
#define TLV_MAIN_COMMAND_CASE(kind, id, name, Event) \
    case MainCommand::name: On##name(static_cast<Event&>(event)); break;
    switch (command) { TLV_MAIN_COMMANDS(TLV_MAIN_COMMAND_CASE, TLV_MAIN_COMMAND_NONE) }
#undef TLV_MAIN_COMMAND_CASE
}

void IPMHostDialog::BindCommands() {
    for (const MainCommandEntry& e : MainCommandTable()) {
        const MainCommand command = e.handler;
        const int id = e.id;
        const int last = e.id;
        auto command_ = [this, command](auto& event) { Dispatch(command, event); };
        switch (e.kind) {
        case MainEventKind::Button: Bind(wxEVT_BUTTON, command_, id, last); break;
        case MainEventKind::Menu: Bind(wxEVT_MENU, command_, id, last); break;
        case MainEventKind::Timer: Bind(wxEVT_TIMER, command_, id, last); break;
        case MainEventKind::Notification: Bind(EVT_NOTIFICATION, command_, id, last); break;
        case MainEventKind::Choice: Bind(wxEVT_CHOICE, command_, id, last); break;
        case MainEventKind::RadioBox: Bind(wxEVT_RADIOBOX, command_, id, last); break;
        case MainEventKind::CharHook: Bind(wxEVT_CHAR_HOOK, command_); break;
        case MainEventKind::Activate: Bind(wxEVT_ACTIVATE, command_); break;
        }
    }
}

void IPMHostDialog::InstallAccelerators() {
    accelerators_.clear();
    for (const MainAccelerator& a : MainAcceleratorTable())
        accelerators_.emplace_back(a.flags, a.keyCode, a.command);
    wxAcceleratorTable table(int(accelerators_.size()), accelerators_.data());
    SetAcceleratorTable(table);
}

// ---------------------------------------------------------------- filter selection

void IPMHostDialog::SelectFilter(const wxString& classId, bool hideBrowser) {
    if (!moduleManager_ || filterIds_.Index(classId, true) == wxNOT_FOUND) return;
    // The keyboard must not stay with a panel that goes out of sight: the toolkit drops the
    // focus of a hidden control, and every key after it, Return and Tab among them, would
    // reach nothing.
    wxWindow* focus = FindFocus();
    const bool focusHides = focus && (filterHost_->IsDescendant(focus) || (hideBrowser && FocusInBrowser(focus)));
    controlPanel_->ApplyTool();
    if (navigator_) navigator_->UpdateViewMode();
    if (PreviewChildObjectList* old = GetControlPointList(currentFilter_)) old->HideAll();

    currentFilter_ = classId;
    if (parameters_) parameters_->SetString("SelectedFilter", classId, false);
    filterHost_->ShowFilter(classId);
    FitFilterHost();
    sidePanel_->UpdateLayout();
    quickSave_->Fill(*quickSavePanel_);
    if (PreviewChildObjectList* list = GetControlPointList(classId)) list->SetAllVisible(true);

    // An armed add-point button belongs to the filter being left.
    if (!armedAddPoint_.empty() && parameters_) {
        parameters_->SetBool(armedAddPoint_, false, true);
        if (armedAddPoint_.Contains("BtnAddSelectionCP")) {
            wxString partner = armedAddPoint_;
            if (partner.Replace("BtnAddSelectionCPPlus", "BtnAddSelectionCPMinus") == 0)
                partner.Replace("BtnAddSelectionCPMinus", "BtnAddSelectionCPPlus");
            if (partner != armedAddPoint_) parameters_->SetBool(partner, false, true);
        }
        armedAddPoint_.clear();
    }

    // The facts, not the record: an image may be loading, and the loader writes the record.
    filterObject_ = moduleManager_->GetFilterObject(classId);
    if (filterObject_) {
        filterObject_->SetImageSize(imageFacts_.size);
        filterObject_->SetRegion(imageFacts_.filterRect);
        filterObject_->SelectPixelType(imageFacts_.mode);
    }
    ReplaceBufferSet(true);

    nameBar_->SelectFilter(classId);
    if (browserPanel_ && categoryTabs_) {
        GetBrowser()->SetSelectedFilter(classId);
        if (hideBrowser) {
            browserPanel_->Hide();
            categoryTabs_->Hide();
            controlPanel_->SetFilterbrowserMode(0);
        }
    }
    Layout();
    if (focusHides) FocusFirstControl();
}

void IPMHostDialog::ReplaceBufferSet(bool sameImage) {
    std::unique_ptr<ImageBufferSet> fresh;
    FilterObjectPreview* filter = PreviewFilter();
    bool lacked = false;
    try {
        if (filter && record_ && imageHasSize_)
            fresh = std::make_unique<ImageBufferSet>(record_, converter_.get(), filter, 8, jobManager_.get(),
                                                     sameImage ? bufferSet_.get() : nullptr);
    } catch (const std::bad_alloc&) {
        lacked = true;  // no preview of this photo: the pane says why
    }
    jobManager_->SetLowResBuffer(fresh ? fresh->GetFilteredBuffer() : nullptr);
    if (preview_) preview_->SetFilterObject(filter, fresh.get(), sameImage);
    if (navigator_) navigator_->SetFilterObject(filter, fresh.get(), sameImage);
    bufferSet_ = std::move(fresh);
    histogramStale_ = true;
    if (lacked && imageCount_ > 0) {
        switching_.SetUnreadable(LoadMemory);
        UpdatePaneMessage();
    }
    SayWhetherMemoryLacked();
}

FilterObjectPreview* IPMHostDialog::PreviewFilter() const {
    if (filterObject_) return filterObject_;
    return unfiltered_.get();
}

IPMHostFilterbrowser* IPMHostDialog::GetBrowser() const { return browserPanel_ ? browserPanel_->GetBrowser() : nullptr; }

void IPMHostDialog::OnSelectFilterCommand(wxCommandEvent& event) {
    SelectFilter(event.GetString(), event.GetInt() == 1);
    // A filter picked with the mouse opens with the keyboard in its first field, wherever the
    // mouse had been before (a bar, a tab, the picture): what is typed next is meant for it.
    FocusFirstControl();
}

void IPMHostDialog::OnBrowserNotification(wxCommandEvent&) {
    // A favourite mark was clicked: the browser keeps its list itself; OK stores it.
}

void IPMHostDialog::UpdateCategoryTabs() {
    if (!categoryTabs_ || !browserPanel_) return;
    RelabelCategoryTabs(*categoryTabs_, CategoryOrder(settings_));
    wxCommandEvent chosen(wxEVT_CHOICE, kIdCategoryTabs);
    OnCategorySelected(chosen);
    categoryTabs_->Refresh();
    browserPanel_->Refresh();
}

void IPMHostDialog::OnCategorySelected(wxCommandEvent&) {
    if (!categoryTabs_ || !browserPanel_) return;
    const CategoryView view =
        ShowCategoryOfTab(categoryTabs_->GetSelection(), CategoryOrder(settings_), *GetBrowser(), currentFilter_);
    if (!view.ids.empty()) {
        wxArrayString ids, names;
        for (const auto& id : view.ids) ids.Add(id);
        for (const auto& name : view.names) names.Add(name);
        nameBar_->SetFilterList(ids, names, view.name);
        if (!view.select.empty()) {
            SelectFilter(view.select, false);
        }
    }
    nameBar_->SelectFilter(currentFilter_);
    GetBrowser()->SetSelectedFilter(currentFilter_);
}

void IPMHostDialog::OnToggleFilterBrowser(wxCommandEvent& event) {
    bool show = event.GetInt() != 0;
    if (event.GetId() == kIdHideBrowser) show = false;
    if (event.GetId() == kIdShowBrowser) show = true;
    if (!browserPanel_ || !categoryTabs_) return;
    // The keyboard must not stay in a panel that goes out of sight: its keys, Alt+2 among
    // them, would reach nothing.
    const bool focusHides = !show && FocusInBrowser(FindFocus());
    browserPanel_->Show(show);
    categoryTabs_->Show(show);
    controlPanel_->SetFilterbrowserMode(show ? 1 : 0);
    Layout();
    if (focusHides) FocusFirstControl();
}

bool IPMHostDialog::FocusInBrowser(wxWindow* focus) const {
    return focus && browserPanel_ && categoryTabs_ &&
           (browserPanel_->IsDescendant(focus) || categoryTabs_->IsDescendant(focus));
}

void IPMHostDialog::FocusFirstControl() {
    const std::vector<wxWindow*> order = controls::TabOrder(this);
    if (order.empty()) {
        SetFocus();
        return;
    }
    // The first value field, its value selected, so that what is typed lands where the frame
    // is; a panel without one starts on its first stop.
    const auto field = std::find_if(order.begin(), order.end(), IsValueField);
    (field != order.end() ? *field : order.front())->SetFocusFromKbd();
}

wxWindow* IPMHostDialog::ValueFieldForTyping() const {
    const std::vector<wxWindow*> order = controls::TabOrder(const_cast<IPMHostDialog*>(this));
    if (wxWindow* last = lastValueField_.get();
        last && IsValueField(last) && std::find(order.begin(), order.end(), last) != order.end())
        return last;
    const auto field = std::find_if(order.begin(), order.end(), IsValueField);
    return field != order.end() ? *field : nullptr;
}

void IPMHostDialog::Invalidate(bool restart) {
    histogramStale_ = true;
    if (bufferSet_) bufferSet_->InvalidateFiltered();
    if (navigator_) navigator_->InvalidateFiltered();
    if (preview_) preview_->InvalidateFilteredBuffers(restart);
}

// ---------------------------------------------------------------- commands

void IPMHostDialog::OnHelp(wxCommandEvent&) { ShowHelp(this, wxString::FromUTF8(platform::ProgramFolder())); }

void IPMHostDialog::OnSettings(wxCommandEvent&) {
    std::vector<int> order = CategoryOrder(settings_);
    int result = wxID_CANCEL;
    {
        SettingsDialog dialog(this, order);
        result = dialog.ShowModal();
    }
    if (result == kIdOK && browserPanel_) UpdateCategoryTabs();
}

void IPMHostDialog::OnOK(wxCommandEvent&) {
    const long layer = ReadSetting(settings_, "Layer", 1);
    const bool disableBrush = parameters_ && parameters_->GetBool("disable_brush");
    if (!OkHasWork()) return;  // no filter to apply or no image to write: the button is greyed
    // The run must not select images under the loader: OK waits for the load's end.
    if (switching_.DeferOk(closing_.PendingEndCode() != 0)) return;
    if (closing_.RequestOk(switching_.Loading(), int(layer), disableBrush) != WindowClosing::Action::StartOk) return;
    SaveSettings(false);
    okSequence_.PressOk();
    jobManager_->Pause();
    StopTimers();
    if (owner_) owner_->MainWindowEnding(true);
    NotificationEvent next(EVT_NOTIFICATION, kIdFilterJob);
    next.SetInt(OkSequence::kOkPressed);
    wxQueueEvent(GetEventHandler(), next.Clone());
}

void IPMHostDialog::OnCancel(wxCommandEvent&) { CloseDialog(); }

void IPMHostDialog::CloseDialog() {
    // A load in flight writes into the image: the close waits for its end as for a job's.
    const WindowClosing::Action action =
        closing_.RequestClose(HasTopLevelChild(), (jobManager_ && jobManager_->IsBusy()) || switching_.Loading());
    if (action == WindowClosing::Action::None) return;
    SaveSettings(true);
    if (owner_) owner_->MainWindowEnding(false);
    if (action == WindowClosing::Action::Defer) {
        jobManager_->Pause();  // no further job starts; the one in flight closes the window
        return;
    }
    StopTimers();
    Close(true);
}

void IPMHostDialog::OnCloseWindow(wxCloseEvent& event) {
    // The window manager's close goes the same way as Cancel; only a forced close, which
    // the window issues itself when it may, destroys the window.
    if (event.CanVeto() && WindowClosing::VetoWindowManagerClose(true)) {
        event.Veto();
        CloseDialog();
        return;
    }
    // Settings the close could not save are told over the window before it goes, also when
    // the close waited for a job; the window goes once the message is answered. A forced
    // close that comes meanwhile (a load ending) leaves that to this one.
    if (closeTold_) return;
    if (!closeNote_.empty()) {
        closeTold_ = true;
        ShowOwnFileNotWritten(this, closeNote_, NotKept::WindowPlace);
    }
    Destroy();
}

void IPMHostDialog::SaveSettings(bool closing) {
    if (!settings_) return;
    SaveGeometry(*settings_, wxString());
    if (!closing) {
        settings_->Write("ShowQSS", long(sidePanel_->IsSectionShown(quickSavePanel_) ? 1 : 0));
        settings_->Write("ShowLoupe", long(navigatorSection_->IsSectionShown(navigator_) ? 1 : 0));
        controlPanel_->SaveSettings(settings_);
        if (browserPanel_) settings_->Write("FavoriteFilters", FormatFavorites(favorites_));
    }
    if (settings_->Flush()) return;
    // The window goes on to its end as it would have, and says what is lost unless the user
    // was told that already (the settings dialog may have told of the same file): after OK
    // the run says it last, once the photos are written, as it says its other notes; a close
    // says it as the window goes (OnCloseWindow). The terminal hears of it now.
    auto* file = dynamic_cast<platform::SettingsFile*>(settings_);
    const NotKept what = closing ? NotKept::WindowPlace : NotKept::ViewAndFavorites;
    if (!file || !file->FailureToTell(int(what))) return;
    TellOwnFileNotWritten(nullptr, file->Path(), file->WriteError(), what);
    (closing ? closeNote_ : settingsNote_) = OwnFileNotWrittenText(file->Path(), file->WriteError(), what);
}

void IPMHostDialog::StopTimers() {
    if (loadProgressTimer_) loadProgressTimer_->Stop();
    loadProgressTimer_.reset();
}

bool IPMHostDialog::HasTopLevelChild() const {
    for (const wxWindow* child : GetChildren())
        if (child->IsTopLevel()) return true;
    return false;
}

void IPMHostDialog::OnLoadProgressTimer(wxTimerEvent&) {
    if (!callbacks_ || !callbacks_->GetLoadProgress) return;
    double progress = 0;
    const bool still = callbacks_->GetLoadProgress(callbacks_->context, &progress, 0);
    if (!loadProgressTimer_) return;
    if (still) {
        if (preview_) preview_->SetProgress(progress);
        loadProgressTimer_->StartOnce(300);
        return;
    }
    if (preview_) preview_->SetProgress(1.0);
    loadProgressTimer_->Stop();
    loadProgressTimer_.reset();
}

void IPMHostDialog::ReportLoadFailure(const std::string& path, int loadResult, bool last) {
    // The message names each file by its name, not its folder, as the pane does.
    loadFailures_.Add(path, loadResult);
    if (!last) return;
    NotificationEvent notice(EVT_NOTIFICATION, kIdLoadFailed);
    notice.SetInt(loadResult);
    wxQueueEvent(GetEventHandler(), notice.Clone());
}

void IPMHostDialog::OnLoadFailed(wxCommandEvent&) {
    // One message at a time: files that fail while it is up (another later start's) join it.
    // While an image loads, or another dialog is up, a new message waits for its end (the image
    // switching, or the dialog's close, shows it then) instead of posting itself again and again.
    switch (loadFailures_.Notify(switching_.Loading() || modals_.AnyUp())) {
    case LoadFailures::Tell::Show: ShowLoadFailures(); break;
    case LoadFailures::Tell::Join:
        if (loadFailureMessage_) loadFailureMessage_->SetMessage(LoadFailuresText(*loadFailureMessage_));
        break;
    case LoadFailures::Tell::Nothing: break;
    }
}

wxString IPMHostDialog::LoadFailuresText(const MessageDialog& message) {
    const wxString root = images_ ? platform::DisplayName(images_->WorkingCopyRoot()) : wxString();
    const linebreak::Measure measure = linebreak::MeasureIn(*message.GetMessage());
    const int width = message.WrapWidth();
    // A name and what follows it in its line up to the reason (": ") take one line at most.
    const int nameWidth = std::max(width - measure(LoadFailedListLine({})), 1);
    LoadFailures::Room room;
    room.shorten = [&](const wxString& name) { return linebreak::ElidedInTheMiddle(name, nameWidth, measure); };
    room.lines = [&](const wxString& paragraph) { return int(linebreak::Break(paragraph, width, measure).size()); };
    room.most = message.LinesShownWhole();
    const LoadFailures::Told told = loadFailures_.Take(room);
    return LoadFailedMessage(told.named, root, told.more);
}

void IPMHostDialog::ShowWaitingLoadFailures() {
    if (switching_.Loading() || modals_.AnyUp()) return;
    if (loadFailures_.WaitEnded()) ShowLoadFailures();
}

int IPMHostDialog::ModalDialogs::Enter(wxDialog* dialog) {
    up_.push_back(dialog);
    return wxID_NONE;  // shown as ever
}

void IPMHostDialog::ModalDialogs::Exit(wxDialog* dialog) {
    // A hook registered after this one may have answered for a dialog this one never saw open.
    const auto it = std::find(up_.begin(), up_.end(), dialog);
    if (it == up_.end()) return;
    up_.erase(it);
    if (up_.empty()) allClosed_();
}

void IPMHostDialog::ShowLoadFailures() {
    // Laid out first, so that the list knows the room it has.
    MessageDialog message(this, Translate("@IPMHost.WarningsErrors.TitleError"), wxString(), 0);
    message.SetMessage(LoadFailuresText(message));
    loadFailureMessage_ = &message;
    message.ShowModal();
    loadFailureMessage_ = nullptr;
    loadFailures_.Closed();
}

void IPMHostDialog::OnFilterJobEvent(wxCommandEvent& event) {
    auto* buffer = static_cast<PreviewBuffer*>(event.GetClientData());
    if (buffer) {
        SayWhetherMemoryLacked();
        // The 1/8 buffer may also have been filled on this thread (a view asked for it before
        // its job ran): the histogram is then taken at the next job's end.
        PreviewBuffer* filtered = bufferSet_ ? bufferSet_->GetFilteredBuffer() : nullptr;
        if (filtered && (buffer == filtered || (histogramStale_ && filtered->IsReady()))) {
            UpdateHistogramFromBuffer(filtered);
            histogramStale_ = false;
        }
        // A closing window starts no further job.
        jobManager_->OnJobDone(buffer, !okSequence_.PauseJobs() && closing_.PendingEndCode() == 0);
        if (!jobManager_->IsBusy() && preview_) preview_->SetWorking(false);
    }
    // A close that waited for the job in flight (and for a load) happens now.
    if (closing_.JobEnded() && !jobManager_->IsBusy() && !switching_.Loading()) {
        StopTimers();
        Close(true);
        return;
    }
    // Image switching that waited for the job, and the OK sequence's steps.
    ContinueAfterJob(event, buffer != nullptr);
}

void IPMHostDialog::OnZoomCommand(wxCommandEvent& event) {
    if (!preview_) return;
    if (event.GetId() == kIdZoomFit) {
        preview_->ZoomToFit();
    } else {
        const wxRealPoint centre = preview_->GetViewCentre();
        preview_->ZoomActualPixels(centre.x, centre.y);
    }
}

void IPMHostDialog::OnToolCommand(wxCommandEvent& event) {
    if (!controlPanel_) return;
    switch (event.GetId()) {
    case kIdToolArrow: controlPanel_->SetTool(PreviewTools::kArrow); break;
    case kIdToolHand: controlPanel_->SetTool(PreviewTools::kHand); break;
    case kIdToolLoupe: controlPanel_->SetTool(PreviewTools::kLoupe); break;
    default: break;
    }
}

void IPMHostDialog::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    if (width != -1 || height != -1) {
        // Never wider or higher than the work area, whatever its parts would take: an edge off
        // the screen can neither be reached nor dragged back.
        const wxRect now = GetRect();
        const wxPoint at(x != wxDefaultCoord ? x : now.x, y != wxDefaultCoord ? y : now.y);
        wxSize most = geometry::WorkAreaAt(at + now.GetSize() / 2).GetSize();
        if (most.x <= 0 || most.y <= 0) most = wxSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
        wxSize minimum = LeastSize();
        minimum.DecTo(most);
        if (width != -1) width = std::clamp(width, minimum.x, most.x);
        if (height != -1) height = std::clamp(height, minimum.y, most.y);
    } else if (sizeFlags & wxSIZE_ALLOW_MINUS_ONE) {
        return;
    }
    FrameBase::DoSetSize(x, y, width, height, sizeFlags);
}

// The window manager's resize stops where the grip does: its least size is the layout's least,
// kept up with as the layout changes (another filter's panel, the list shown or hidden); no
// greatest, so that it may maximise the window.
bool IPMHostDialog::Layout() {
    const bool done = FrameBase::Layout();
    if (startLeast_ == wxSize()) return done;  // not yet measured: the start sets it first
    wxSize least = LeastSize();
    const wxSize most = geometry::WorkAreaAt(GetRect().GetPosition() + GetSize() / 2).GetSize();
    if (most.x > 0 && most.y > 0) least.DecTo(most);
    if (least != GetMinSize()) SetMinSize(least);
    return done;
}

// Measured before the first layout, the parts ask for more than once they have been shown (the
// tool row's labels among them): a start cannot know the smaller number, so the grip stops
// where the start would open the window again.
wxSize IPMHostDialog::LeastSize() {
    wxSize least = GetMinSize();
    if (wxSizer* sizer = GetSizer()) least = sizer->GetMinSize() + (GetSize() - GetClientSize());
    least.IncTo(startLeast_);
    return least;
}

void IPMHostDialog::SetModifierKeys(int bits) {
    if (preview_) preview_->SetModifierKeys(bits);
}

// ---------------------------------------------------------------- the application's port

MainWindow::~MainWindow() {
    if (window_) window_->Destroy();
}

void MainWindow::Show(const MainWindowSetup& setup) {
    auto* window = new IPMHostDialog(nullptr, setup);
    window_ = window;
    window->Show();
}

void MainWindow::ReportLoadFailure(const std::string& path, int loadResult, bool last) {
    if (window_) window_->ReportLoadFailure(path, loadResult, last);
}

void MainWindow::OnImageCountChanged(int count) {
    if (window_) window_->OnImageCountChanged(count);
}

void MainWindow::Raise() {
    if (!window_) return;
    if (window_->IsIconized()) window_->Iconize(false);
    window_->Raise();
}

std::optional<wxRect> MainWindow::RunArea() const {
    if (!window_) return std::nullopt;
    // The run's progress; else a question or note over the window (a close's last word).
    std::optional<wxRect> over;
    for (const wxWindow* child : window_->GetChildren()) {
        if (!child->IsShown()) continue;
        if (dynamic_cast<const ApertureProgressBar*>(child)) return child->GetScreenRect();
        if (!over && child->IsTopLevel()) over = child->GetScreenRect();
    }
    // From the moment OK is pressed the run is on its way, its dialog not shown yet (it waits
    // for the preview's job in flight): where that dialog will stand, at its size without a
    // message.
    const int ok = window_->GetOkSequence().GetState();
    if (!over && ok >= OkSequence::kWaiting && ok <= OkSequence::kRunning)
        return geometry::CentredOver(window_.get(), wxSize(progresslayout::kWidth, progresslayout::kBaseHeight));
    return over;
}

IPMHostDialog* MainWindow::GetWindow() const { return window_.get(); }
