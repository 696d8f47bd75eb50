// The main window as the application builds it, over a test image source: an image list
// of small real files (one parameter block each) with the first one selected, the
// application's table of image callbacks over it (the labels' facts replaceable), the real
// module manager with its 52 filters, and settings in a private file.
#pragma once

#include "IPMHost/FilterBrowser.h"
#include "IPMHost/HostImages.h"
#include "IPMHost/IPMHostDialog.h"
#include "IPMHost/ImageSourceCallbacks.h"
#include "core/DynamicParameters.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_interface/FilterInterface.h"
#include "platform/DisplayName.h"
#include "platform/ImageFixtures.h"
#include "preview/FilterObject.h"
#include "preview/FilterThreadManager.h"
#include "preview/Navigator.h"
#include "preview/Preview.h"
#include "preview/PreviewBuffer.h"
#include "preview/PreviewTile.h"
#include "support/GuiTest.h"
#include "support/MainWindowPainted.h"

#include <wx/fileconf.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace mainwindow {

struct SceneOptions {
    int images = 1;                 // files in the image list
    int width = 120, height = 80;   // each file's size
    int mode = kModeRGB;            // kModeRGB or kModeGrey
    bool filters = true;            // a module manager with every filter
    // What the image source reports for the labels, instead of the file's own facts.
    bool fakeInfo = false;
    int infoWidth = 0, infoHeight = 0;
    double iso = 0;
    wxString camera;
    wxString fileName = "harbour.jpg";
    // Settings written before the window is built.
    std::function<void(wxConfigBase&)> settings;
    std::function<void(DynamicParameters&)> parameters;
};

class Scene {
public:
    explicit Scene(SceneOptions options = {}) : options_(std::move(options)) {
        setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1);
        config_ = std::make_unique<wxFileConfig>("", "", wxString::FromUTF8(dir_.File("settings.conf")), "",
                                                 wxCONFIG_USE_LOCAL_FILE);
        oldConfig_ = wxConfigBase::Set(config_.get());
        if (options_.settings) options_.settings(*config_);
        if (options_.filters) {
            manager_ = std::make_unique<FilterModuleManager>(nullptr, &params_, wxSize(options_.width, options_.height),
                                                             wxRect(0, 0, options_.width, options_.height), 3);
            manager_->LoadFilterModule("", true);
        }
        params_.SetBool("disable_brush", true, false);  // as the application starts
        if (options_.parameters) options_.parameters(params_);
        HostImages::Options o;
        o.factory = &factory_;
        o.memoryStatus = [] { return platform::MemoryStatus{uint64_t(1) << 40, uint64_t(1) << 40}; };
        o.tempRoot = dir_.Path();
        images_ = std::make_unique<HostImages>(o);
        const int channels = options_.mode == kModeGrey ? 1 : 3;
        for (int i = 0; i < options_.images; ++i) {
            const std::string file = dir_.File("image" + std::to_string(i) + ".png");
            fixtures::Encode(file, imaging::Container::Png,
                             fixtures::Gradient(options_.width, options_.height, channels, 1, i * 7));
            images_->AddImage(file);
        }
        // As the application starts: the first image selected and the pool made; its
        // pixels come from the loader thread once the window is first activated.
        images_->SelectFirstImage();
        images_->AllocatePool(1000);
        FillCallbacks();
        MainWindowSetup setup;
        setup.parameters = &params_;
        setup.record = &images_->Record();
        setup.moduleManager = manager_.get();
        setup.callbacks = &callbacks_;
        setup.imageCount = options_.images;
        setup.images = images_.get();
        window_ = new IPMHostDialog(nullptr, setup);
    }
    ~Scene() {
        if (window_) window_->Destroy();
        tlv::test::PumpPending();
        tlv::test::DestroyLeftoverWindows();
        wxConfigBase::Set(oldConfig_);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Shows the window and waits until its preview is on screen and the loader thread has
    // brought the first image.
    void Show() {
        window_->Show();
        // A wait that ran out is said: the test after it would only see its consequences.
        if (!tlv::test::PumpUntil([&] { return window_->GetPreview()->IsShownOnScreen(); }))
            ADD_FAILURE() << "the window's preview did not come on the screen";
        if (!tlv::test::PumpUntil([&] { return Settled(); }))
            ADD_FAILURE() << "the first image was neither shown nor said unreadable (no keyboard for the window?)";
        tlv::test::PumpPending();
    }
    // No load or switch runs, and the shown image is on screen or said to be unreadable.
    bool Settled() const {
        if (!window_ || options_.images == 0) return true;
        return !window_->IsImageLoading() && !window_->IsSwitchInProgress() &&
               (window_->IsPreviewReady() || window_->GetUnreadableReason() != 0);
    }
    IPMHostDialog* Window() const { return window_; }
    // The window is gone (destroyed by the toolkit after a forced close).
    bool Closed() const { return !window_; }
    DynamicParametersHostIPM& Params() { return params_; }
    wxFileConfig& Settings() { return *config_; }
    FilterModuleManager* Manager() { return manager_.get(); }
    HostImages& Images() { return *images_; }
    const std::string& Folder() const { return dir_.Path(); }

private:
    static Scene& Self(void* context) { return *static_cast<Scene*>(context); }
    // The application's table over the image list, with the labels' facts replaceable.
    void FillCallbacks() {
        ImageSourceCallbacks& c = callbacks_;
        c.context = this;
        c.SelectImage = [](void* ctx, int index) { return Self(ctx).images_->SelectImage(index); };
        c.FetchPixels = [](void* ctx) { return Self(ctx).images_->FetchPixels(); };
        c.GetImageInfo = [](void* ctx, wxString* name, double* iso, wxString* camera, int* w, int* h) {
            Scene& s = Self(ctx);
            if (s.options_.fakeInfo) {
                if (name) *name = s.options_.fileName;
                if (iso) *iso = s.options_.iso;
                if (camera) *camera = s.options_.camera;
                if (w) *w = s.options_.infoWidth;
                if (h) *h = s.options_.infoHeight;
                return;
            }
            std::string file, model;
            int speed = 0;
            s.images_->GetImageInfo(&file, &speed, &model, w, h);
            if (name) *name = platform::DisplayName(file);
            if (iso) *iso = speed;
            if (camera) *camera = platform::DisplayName(model);
        };
        c.GetSourcePath = [](void* ctx) { return Self(ctx).images_->GetSourcePath(); };
        c.GetBackupPath = [](void* ctx) { return Self(ctx).images_->GetBackupPath(); };
        c.LockPool = [](void* ctx) { return Self(ctx).images_->LockPool(); };
        c.RemoveImage = [](void* ctx, int index) { Self(ctx).images_->RemoveImage(index); };
        c.SetPreviewActive = [](void* ctx, bool active) { Self(ctx).images_->SetPreviewActive(active); };
        c.GetLoadProgress = [](void* ctx, double* progress, int) {
            return Self(ctx).images_->GetLoadProgress(progress);
        };
        c.GetReadFailure = [](void* ctx) { return int(Self(ctx).images_->ReadFailure()); };
    }

    SceneOptions options_;
    fixtures::TempDir dir_;
    std::unique_ptr<wxFileConfig> config_;
    wxConfigBase* oldConfig_ = nullptr;
    DynamicParametersHostIPM params_;
    std::unique_ptr<FilterModuleManager> manager_;
    imaging::ImagingFactory factory_;
    std::unique_ptr<HostImages> images_;
    ImageSourceCallbacks callbacks_;
    wxWeakRef<IPMHostDialog> window_;
};

// How many pixels of the preview's middle third differ clearly from its empty ground (the
// colour at its top left corner, outside the picture); what a dialog over it covers does
// not count.
inline int PicturePixels(Preview* preview) {
    const wxImage shot = tlv::test::CaptureWindow(preview);
    if (!shot.IsOk()) return -1;
    const wxPoint origin = preview->GetScreenPosition();
    std::vector<wxRect> covered;
    for (wxWindow* top : wxTopLevelWindows)
        if (top != wxGetTopLevelParent(preview) && top->IsShownOnScreen()) covered.push_back(top->GetScreenRect());
    const int r0 = shot.GetRed(2, 2), g0 = shot.GetGreen(2, 2), b0 = shot.GetBlue(2, 2);
    int count = 0;
    for (int y = shot.GetHeight() / 3; y < 2 * shot.GetHeight() / 3; ++y)
        for (int x = shot.GetWidth() / 3; x < 2 * shot.GetWidth() / 3; ++x) {
            const wxPoint at = origin + wxPoint(x, y);
            if (std::any_of(covered.begin(), covered.end(), [&](const wxRect& r) { return r.Contains(at); }))
                continue;
            if (std::abs(shot.GetRed(x, y) - r0) + std::abs(shot.GetGreen(x, y) - g0) +
                    std::abs(shot.GetBlue(x, y) - b0) > 24)
                ++count;
        }
    return count;
}

// Waits until the preview's jobs are done, then until it has painted the picture.
inline bool ShowsPicture(IPMHostDialog* w) {
    tlv::test::PumpUntil([&] { return !w->GetJobManager()->IsBusy(); });
    return tlv::test::PumpUntil([&] {
        w->GetPreview()->Update();
        return PicturePixels(w->GetPreview()) > 1000;
    });
}

// Waits until what a screenshot is to show is painted (see tlv::test::MainWindowPainted).
inline bool WaitUntilPainted(IPMHostDialog* w) {
    return tlv::test::PumpUntil([&] { return tlv::test::MainWindowPainted(w); });
}

// A click on the window's button `id`, as the button sends it.
inline void Press(IPMHostDialog* w, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(click);
}

// The window manager's close button; true where the window vetoed it (it closes itself later).
inline bool WindowManagerClose(IPMHostDialog* w) {
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, w->GetId());
    close.SetEventObject(w);
    close.SetCanVeto(true);
    w->GetEventHandler()->ProcessEvent(close);
    return close.GetVeto();
}

}  // namespace mainwindow
