// The program's one main window: the filter browser with its category tabs, the current
// filter's panel with the quick-save slots, the preview with navigator and control panel,
// and the button row. Its construction, layout, filter selection and commands live in
// IPMHostDialog.cpp; control changes, quick-save slots and keys in IPMHostDialogControls.cpp;
// control points, image switching and the OK run in IPMHostDialogPoints.cpp and
// IPMHostDialogImages.cpp.
#pragma once

#include "IPMHost/ImageSwitching.h"
#include "IPMHost/MainWindowCommands.h"
#include "IPMHost/MainWindowControlChanges.h"
#include "IPMHost/MainWindowPort.h"
#include "IPMHost/ModifierKeys.h"
#include "IPMHost/OkSequence.h"
#include "IPMHost/QuickSaveController.h"
#include "IPMHost/WindowClosing.h"
#include "dialogs/SkinnedWindow.h"
#include "filter_host/XMLUIBuilder.h"
#include "preview/FilterObject.h"
#include "preview/PreviewChildObject.h"
#include "preview/PreviewGeometry.h"

#include <wx/accel.h>
#include <wx/modalhook.h>
#include <wx/arrstr.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ColourConverter;
class ControlPoint;
struct ControlPointChange;
class ControlPointType;
class PreviewBuffer;
class PreviewChildGenericControlPoint;
struct SaveFaults;
class DialogButtonPanel;
class MessageDialog;
class DynamicParametersHostIPM;
class FilterModuleManager;
class FilterObjectPreview;
class FilterThreadManager;
class FoldPanel;
class IPMFilterObject;
class IPMHostFilterDialog;
class IPMHostFilterNamePanel;
class IPMHostFilterbrowser;
class IPMHostFilterbrowserPanel;
class ImageBufferSet;
class Navigator;
class Preview;
class PreviewControlPanel;
class QuickSaveSlotPanel;
class RoundEdgeControl;
class wxColourDialog;
class wxConfigBase;
class wxStaticText;
struct HostFilterRecord;
struct ImageSourceCallbacks;
class HostImages;

class IPMHostDialog : public FrameBase, public PreviewUpdateListener, public ModifierKeysTarget {
public:
    // Built completely but not shown. Without a module manager, or with one that admits no
    // filter, the browser and the name bar stay empty, the panel area says so and OK is off.
    IPMHostDialog(wxWindow* parent, const MainWindowSetup& setup);
    ~IPMHostDialog() override;

    // --- filter selection, category tabs, the browser's visibility ---
    void SelectFilter(const wxString& classId, bool hideBrowser);
    void UpdateCategoryTabs();
    // The keyboard to the first value field, else the first control Tab visits (the window
    // itself when there is none).
    void FocusFirstControl();
    // The value field that had the keyboard last, if it is still in sight, else the first:
    // where a number typed elsewhere goes. Null when the panel has none.
    wxWindow* ValueFieldForTyping() const;
    // Whether `focus` lies in the filter list or its category tabs.
    bool FocusInBrowser(wxWindow* focus) const;
    // After a parameter change: the buffers recompute.
    void Invalidate(bool restart);

    // --- commands ---
    // Every way of closing (Cancel, Escape, the window manager) comes here.
    void CloseDialog();
    void SaveSettings(bool closing);
    bool HasTopLevelChild() const;
    // Collects a file that failed to load, given by its path's bytes (the message names it
    // by its name alone); `last` posts the message's notification. Files that fail while the
    // message is up join it.
    void ReportLoadFailure(const std::string& path, int loadResult, bool last);
    // The message naming the files that failed to load, while it is up.
    MessageDialog* GetLoadFailureMessage() const { return loadFailureMessage_; }
    // The button row and its labels follow the image list.
    void OnImageCountChanged(int count);

    // The preview follows the modifier keys the application tracks.
    void SetModifierKeys(int bits) override;
    // The overlay lists' changes (control points).
    void OnUpdate(PreviewChildObjectList* list, const PreviewChildEvent& event, PreviewChildObject* child,
                  const wxRect& rect) override;

    // --- parts, for the other files of the window and for tests ---
    Preview* GetPreview() const { return preview_; }
    Navigator* GetNavigator() const { return navigator_; }
    PreviewControlPanel* GetControlPanel() const { return controlPanel_; }
    IPMHostFilterDialog* GetFilterHost() const { return filterHost_; }
    IPMHostFilterNamePanel* GetNameBar() const { return nameBar_; }
    IPMHostFilterbrowserPanel* GetBrowserPanel() const { return browserPanel_; }
    IPMHostFilterbrowser* GetBrowser() const;
    RoundEdgeControl* GetCategoryTabs() const { return categoryTabs_; }
    DialogButtonPanel* GetButtonRow() const { return buttonRow_; }
    FoldPanel* GetSidePanel() const { return sidePanel_; }
    FoldPanel* GetNavigatorSection() const { return navigatorSection_; }
    QuickSaveSlotPanel* GetQuickSavePanel() const { return quickSavePanel_; }
    wxStaticText* GetNoFiltersLine() const { return noFilters_; }
    ImageBufferSet* GetBufferSet() const { return bufferSet_.get(); }
    FilterThreadManager* GetJobManager() const { return jobManager_.get(); }
    IPMFilterObject* GetFilterObject() const { return filterObject_; }
    const wxString& GetCurrentFilterId() const { return currentFilter_; }
    const wxArrayString& GetFilterIds() const { return filterIds_; }
    const std::vector<wxString>& GetFavorites() const { return favorites_; }
    const wxString& GetFileNameLabel() const { return fileNameLabel_; }
    const wxString& GetInfoLabel() const { return infoLabel_; }
    int GetImageCount() const { return imageCount_; }
    int GetPendingEndCode() const { return closing_.PendingEndCode(); }
    const OkSequence& GetOkSequence() const { return okSequence_; }
    PreviewChildObjectList* GetControlPointList(const wxString& classId) const;
    DynamicParametersHostIPM* GetParameters() const { return parameters_; }
    // The accelerators as installed.
    const std::vector<wxAcceleratorEntry>& GetAccelerators() const { return accelerators_; }

    // Every event of the command table passes here; a probe that answers true takes the
    // event instead of the handler (tests prove the bindings without running commands).
    using CommandProbe = std::function<bool(MainCommand, wxEvent&)>;
    void SetCommandProbe(CommandProbe probe) { probe_ = std::move(probe); }

    bool Layout() override;

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags = wxSIZE_AUTO) override;

private:
    // The least size of the whole window, its frame's strips with it: the one the start opened it
    // with, or more where its parts ask for more now (see IPMHostDialog.cpp).
    wxSize LeastSize();
    // --- construction (IPMHostDialog.cpp) ---
    void BuildInterface();
    wxSizer* BuildMainArea(const wxString& namePrefix);
    FoldPanel* BuildSidePanel(const wxString& name);
    void CreateNavigator(int width, const wxString& name);
    void FitFilterHost();
    void BuildButtonRow();
    void BindCommands();
    void InstallAccelerators();
    void Dispatch(MainCommand command, wxEvent& event);
    void CreateControlPointLists();
    // sameImage: the host image is the one the current set was built on; its source pixels
    // are then reused instead of fetched again.
    void ReplaceBufferSet(bool sameImage = false);
    void StopTimers();
    void OnCloseWindow(wxCloseEvent& event);
    // The first filter id when the stored one is not admitted; empty without filters.
    wxString ChooseStartFilter();

    // --- handlers of the command table, OnName for each COMMAND row: in IPMHostDialog.cpp
    // up to the zoom and tool commands; OnKey and OnControlEvent in
    // IPMHostDialogControls.cpp; the control points' in IPMHostDialogPoints.cpp; activation
    // and the image steps in IPMHostDialogImages.cpp. OnFilterJobEvent takes handed back
    // preview jobs and the OK sequence's and deferred close's steps ---
#define TLV_MAIN_COMMAND_HANDLER(kind, id, name, Event) void On##name(Event& event);
    TLV_MAIN_COMMANDS(TLV_MAIN_COMMAND_HANDLER, TLV_MAIN_COMMAND_NONE)
#undef TLV_MAIN_COMMAND_HANDLER
    // Every control of a filter panel, the navigator and the quick-save panel.
    void OnControlEvent(wxCommandEvent& event);

    // The image's file name and information labels.
    void UpdateImageLabels();
    // The current image's file name and information, computed and shown under the preview.
    void ShowPaneLabels();
    void ShowLoadFailures();
    // The failures that waited for a load or a dialog, once neither holds them.
    void ShowWaitingLoadFailures();
    // The text of the load-failure message `message` for the files it names from now: as many
    // as it shows whole, each name shortened to a line.
    wxString LoadFailuresText(const MessageDialog& message);

    // --- what the window is built with ---
    DynamicParametersHostIPM* parameters_ = nullptr;
    HostFilterRecord* record_ = nullptr;
    FilterModuleManager* moduleManager_ = nullptr;
    const ImageSourceCallbacks* callbacks_ = nullptr;
    HostImages* images_ = nullptr;
    int imageCount_ = 0;
    MainWindowOwner* owner_ = nullptr;  // the application; null when none is given
    wxConfigBase* settings_ = nullptr;

    // --- child windows ---
    Preview* preview_ = nullptr;
    IPMHostFilterbrowserPanel* browserPanel_ = nullptr;
    RoundEdgeControl* categoryTabs_ = nullptr;
    FoldPanel* sidePanel_ = nullptr;
    FoldPanel* navigatorSection_ = nullptr;
    Navigator* navigator_ = nullptr;
    PreviewControlPanel* controlPanel_ = nullptr;
    QuickSaveSlotPanel* quickSavePanel_ = nullptr;
    DialogButtonPanel* buttonRow_ = nullptr;
    IPMHostFilterDialog* filterHost_ = nullptr;
    IPMHostFilterNamePanel* nameBar_ = nullptr;
    wxStaticText* noFilters_ = nullptr;

    // --- state ---
    std::vector<wxString> favorites_;
    std::vector<std::unique_ptr<PreviewChildObjectList>> pointLists_;  // by the manager's filter index
    std::vector<PreviewChildObjectList*> pointListPointers_;           // the same, as the panels take them
    std::unique_ptr<PreviewChildSelectListener> selectListener_;
    std::unique_ptr<PreviewChildValueListener> valueListener_;
    std::vector<PreviewGeometry::Zoom> zoomSteps_;
    ColourSpace colourModel_ = kSpaceRGB;
    std::unique_ptr<ColourConverter> converter_;
    std::unique_ptr<FilterThreadManager> jobManager_;
    std::unique_ptr<ImageBufferSet> bufferSet_;
    IPMFilterObject* filterObject_ = nullptr;  // the manager's
    // Without any filter the preview shows the photo through this one.
    std::unique_ptr<FilterObjectPreview> unfiltered_;
    FilterObjectPreview* PreviewFilter() const;
    ControlParamNameMap controlNames_;
    std::unique_ptr<XMLUIBuilder> builder_;
    std::unique_ptr<QuickSaveController> quickSave_;
    wxString armedAddPoint_;
    wxString currentFilter_;
    wxArrayString filterIds_;
    bool imageHasSize_ = false;
    wxString fileNameLabel_, infoLabel_;
    std::unique_ptr<wxTimer> loadProgressTimer_;
    WindowClosing closing_;
    OkSequence okSequence_{closing_.End()};  // one end for OK and every close
    LoadFailures loadFailures_;
    MessageDialog* loadFailureMessage_ = nullptr;  // while it is up
    // The modal dialogs that are up, the toolkit telling each as it opens and closes: a
    // load-failure message waits while another is up, one message at a time.
    class ModalDialogs : public wxModalDialogHook {
    public:
        explicit ModalDialogs(std::function<void()> allClosed) : allClosed_(std::move(allClosed)) { Register(); }
        bool AnyUp() const { return !up_.empty(); }

    protected:
        int Enter(wxDialog* dialog) override;
        void Exit(wxDialog* dialog) override;

    private:
        std::function<void()> allClosed_;
        std::vector<wxDialog*> up_;
    };
    ModalDialogs modals_{[this] { CallAfter(&IPMHostDialog::ShowWaitingLoadFailures); }};
    // The 1/8 filtered buffer changed since the histogram was last taken from it.
    bool histogramStale_ = true;
    std::vector<wxAcceleratorEntry> accelerators_;
    wxWeakRef<wxWindow> lastValueField_;  // the slider whose value field had the keyboard last
    CommandProbe probe_;

    // --- control changes, quick-save slots, keys (IPMHostDialogControls.cpp) ---
public:
    // One change of the control (or of the picking tool) bound to parameter `name`; the
    // preview's and the navigator's notifications come here with the active tool's name.
    void ApplyControlChange(wxCommandEvent& event, const wxString& name);
    // The source image's values at an image point, 8 bits each; a grey image repeats the first.
    bool SampleImageColour(const wxPoint& imagePoint, std::uint16_t values[4]);
    MainWindowControlChanges& GetControlChanges();
    // The filter's control-point type of that name, or null when the filter or type is missing.
    ControlPointType* GetSliderDescriptors(const wxString& classId, const wxString& typeName) const;
    // Tests answer the colour dialog: the hook gets the dialog as it would be shown and
    // answers its end code. Without a hook the dialog is shown modally.
    using ColourDialogHook = std::function<int(wxColourDialog&)>;
    void SetColourDialogHook(ColourDialogHook hook) { colourDialogHook_ = std::move(hook); }

private:
    class ControlSide;
    void StartPickingTool(const wxString& toolName, PickingCursor cursor, bool keepArmed, bool keepPin,
                          bool keepViewMode);
    void ShowNoTool();
    void OnNavigatorControl(const ControlEventFacts& facts, const wxString& prefix, const wxString& rest);
    std::unique_ptr<ControlChangeWindow> controlSide_;  // made with the first change
    std::unique_ptr<MainWindowControlChanges> controlChanges_;
    ColourDialogHook colourDialogHook_;

    // --- control points, image switching, the OK run (IPMHostDialogPoints.cpp, IPMHostDialogImages.cpp) ---
public:
    // Control points: the parameters are the truth, each filter's overlay list follows them.
    void AddControlPoint(const wxString& classId, const wxPoint& point, int opacity);
    void AddFilterControlPoint(const wxString& classId, const wxString& buttonName, const wxPoint& point);
    // The overlay object of stored point n; null when its type or position is missing or
    // its type is not the filter's.
    PreviewChildGenericControlPoint* CreateControlPointObject(const wxString& classId, int n);
    PreviewChildGenericControlPoint* DuplicateControlPoint(const wxString& classId, int n, int offset);
    // A dragged point's geometry and values into the parameters (the filter hears each change).
    void WriteControlPoint(const wxString& classId, ControlPoint& point);
    // All or the selected points of one filter, or of every filter ("allFilters"); more than
    // one asks first unless silent.
    void DeleteControlPoints(const wxString& classId, bool all, bool silent);
    void DuplicateSelectedControlPoints(const wxString& classId);
    void SelectAllControlPoints();
    void ArmAddSelectionPoint();
    void DisarmAddPoint(bool keepArmed, bool keepPin, bool keepViewMode);
    // 5103 yes or 5104 no; a "don't ask again" answer stores the flag false.
    int AskQuestion(const wxString& message, const wxString& flagKey, bool show);
    // Tests answer the questions in place of the modal dialog.
    using QuestionHook = std::function<int(const wxString& message, bool withFlag)>;
    void SetQuestionHook(QuestionHook hook) { questionHook_ = std::move(hook); }
    const wxString& GetArmedAddPoint() const { return armedAddPoint_; }

    // Image switching.
    int GetCurrentImageIndex() const { return switching_.Current(); }
    bool IsPreviewReady() const { return switching_.PreviewReady(); }
    bool IsImageLoading() const { return switching_.Loading(); }
    bool IsSwitchInProgress() const { return switching_.SwitchInProgress(); }
    // The shown image could not be read: its LoadResult, 0 when it could (or is loading).
    int GetUnreadableReason() const { return switching_.Unreadable(); }
    // The current image's size, filter rectangle and mode as the window took them from the
    // host record when its load had ended (empty while an image loads).
    struct ImageFacts {
        wxSize size;
        wxRect filterRect;
        int mode = 1;
    };
    const ImageFacts& GetImageFacts() const { return imageFacts_; }

private:
    // Control points (IPMHostDialogPoints.cpp).
    ControlPointType* PointType(const wxString& classId, const wxString& typeName) const;
    PreviewChildGenericControlPoint* FinishNewControlPoint(const wxString& classId, int n, const wxPoint& point);
    // The overlay objects of a filter's stored points, when its list is empty.
    void RebuildControlPoints(const wxString& classId);
    void SetArmedButton(const wxString& name, bool on);
    void RelayoutSidePanel();

    // Image switching and the OK run (IPMHostDialogImages.cpp).
    void PreparePreview();
    void ResetPreviewForImage();
    void ShowImage();
    void SaveImageState(int index);
    void ShowImageState(int index);
    void StepImage(int direction);
    void UpdateImageNumber(int shown);
    void ShowLoadingIndicator(bool show);
    void EnableOk();
    // Whether OK has anything to do: an image to write and a filter to write it with (else
    // its button is greyed, and Enter does nothing either).
    bool OkHasWork() const { return imageCount_ > 0 && !currentFilter_.empty(); }
    // Starts the loader thread for the current image (or fetches on this thread when no
    // thread can be had); its end comes back as the loaded event.
    void StartLoad();
    // The load has ended: the image is shown, or the pane says why it could not be read.
    void ImageLoadEnded(int status);
    // Takes the image facts from the host record: only while no load runs, for the loader
    // thread writes the record while it decodes.
    void TakeImageFacts();
    // The pane's words when no image is open: why the shown one could not be read, or
    // that there is none.
    void UpdatePaneMessage();
    // While the 1/8 buffers of the shown photo cannot be filled for want of memory (a photo
    // that leaves little beside it, a filter that needs much), the pane names the photo with
    // the memory reason, as it does one that cannot be read; a fill that had its memory
    // later (another filter) takes the words back.
    void SayWhetherMemoryLacked();
    void OnImagesAdded(int oldCount, int newCount);
    void OnImagesRemoved(int newCount);
    void UpdateHistogramFromBuffer(PreviewBuffer* buffer);
    // The job-done event's image switching and OK sequence steps.
    void ContinueAfterJob(wxCommandEvent& event, bool carriesBuffer);
    void StartFullSizeRun();

    std::vector<PreviewChildPosition> positions_;
    std::vector<std::shared_ptr<ControlPointChange>> pointChanges_;  // posted, not yet handled
    QuestionHook questionHook_;
    ImageSwitching switching_;
    ImageFacts imageFacts_;
    const SaveFaults* saveFaults_ = nullptr;  // the writer's test seam for the OK run (not owned)
    wxString settingsNote_;  // the settings OK could not save: the run's last note
    wxString closeNote_;     // the settings a close could not save: told as the window goes
    bool closeTold_ = false;  // that message is up: the window goes once it is answered
    wxSize startLeast_;       // the least size the start restored the window with
};

// The application's port onto the main window: builds it on Show.
class MainWindow : public MainWindowPort {
public:
    MainWindow() = default;
    ~MainWindow() override;
    void Show(const MainWindowSetup& setup) override;
    void ReportLoadFailure(const std::string& path, int loadResult, bool last) override;
    void OnImageCountChanged(int count) override;
    void Raise() override;
    std::optional<wxRect> RunArea() const override;
    IPMHostDialog* GetWindow() const;

private:
    wxWeakRef<IPMHostDialog> window_;  // null again once the toolkit destroyed it
};
