// The main window as the application builds it, over a test image source: a generated
// image in a plain record, the image information the callbacks answer, an image list of
// small real files (one parameter block each), the real module manager with its 52
// filters, and settings in a private file.
#pragma once

#include "IPMHost/HostImages.h"
#include "IPMHost/IPMHostDialog.h"
#include "IPMHost/ImageSourceCallbacks.h"
#include "core/DynamicParameters.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_interface/FilterInterface.h"
#include "platform/ImageFixtures.h"
#include "preview/Preview.h"
#include "preview/PreviewTestSupport.h"
#include "support/GuiTest.h"

#include <wx/fileconf.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace mainwindow {

struct SceneOptions {
    int images = 1;              // files in the image list
    int width = 600, height = 400;  // the shown image
    int mode = kModeRGB;
    bool filters = true;         // a module manager with every filter
    double iso = 0;              // what the image source reports
    wxString camera;
    wxString fileName = "harbour.jpg";
    // Settings written before the window is built.
    std::function<void(wxConfigBase&)> settings;
    std::function<void(DynamicParameters&)> parameters;
};

class Scene {
public:
    explicit Scene(SceneOptions options = {}) : options_(std::move(options)), host_(options_.width, options_.height, options_.mode) {
        setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1);
        config_ = std::make_unique<wxFileConfig>("", "", wxString::FromUTF8(dir_.File("settings.conf")), "",
                                                 wxCONFIG_USE_LOCAL_FILE);
        oldConfig_ = wxConfigBase::Set(config_.get());
        if (options_.settings) options_.settings(*config_);
        for (int c = 0; c < host_.record.channels; ++c)  // a grey image has one plane
            host_.Fill(c, [c](int x, int y) { return unsigned((x / 3 + y / 2 + c * 70) % 256); });
        if (options_.filters) {
            manager_ = std::make_unique<FilterModuleManager>(nullptr, &params_, wxSize(options_.width, options_.height),
                                                             wxRect(0, 0, options_.width, options_.height), 3);
            manager_->LoadFilterModule("", true);
        }
        if (options_.parameters) options_.parameters(params_);
        HostImages::Options o;
        o.factory = &factory_;
        o.memoryStatus = [] { return platform::MemoryStatus{uint64_t(1) << 40, uint64_t(1) << 40}; };
        o.tempRoot = dir_.Path();
        images_ = std::make_unique<HostImages>(o);
        for (int i = 0; i < options_.images; ++i) {
            const std::string file = dir_.File("image" + std::to_string(i) + ".png");
            fixtures::Encode(file, imaging::Container::Png, fixtures::Gradient(48, 32, 3, 1, i));
            images_->AddImage(file);
        }
        callbacks_.context = this;
        callbacks_.GetImageInfo = [](void* ctx, wxString* name, double* iso, wxString* camera, int* w, int* h) {
            auto* self = static_cast<Scene*>(ctx);
            if (name) *name = self->options_.fileName;
            if (iso) *iso = self->options_.iso;
            if (camera) *camera = self->options_.camera;
            if (w) *w = self->options_.width;
            if (h) *h = self->options_.height;
        };
        callbacks_.GetLoadProgress = [](void* ctx, double* progress, int) {
            auto* self = static_cast<Scene*>(ctx);
            *progress = self->progress;
            return self->stillLoading;
        };
        MainWindowSetup setup;
        setup.parameters = &params_;
        setup.record = &host_.record;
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

    // Shows the window and waits until its preview is on screen.
    void Show() {
        window_->Show();
        tlv::test::PumpUntil([&] { return window_->GetPreview()->IsShownOnScreen(); }, 3000);
        tlv::test::PumpPending();
    }
    IPMHostDialog* Window() const { return window_; }
    // The window is gone (destroyed by the toolkit after a forced close).
    bool Closed() const { return !window_; }
    DynamicParametersHostIPM& Params() { return params_; }
    wxFileConfig& Settings() { return *config_; }
    FilterModuleManager* Manager() { return manager_.get(); }
    HostImages& Images() { return *images_; }
    const std::string& Folder() const { return dir_.Path(); }

    double progress = 0;
    bool stillLoading = false;

private:
    SceneOptions options_;
    fixtures::TempDir dir_;
    std::unique_ptr<wxFileConfig> config_;
    wxConfigBase* oldConfig_ = nullptr;
    DynamicParametersHostIPM params_;
    std::unique_ptr<FilterModuleManager> manager_;
    tlv::test::PlaneHost host_;
    imaging::ImagingFactory factory_;
    std::unique_ptr<HostImages> images_;
    ImageSourceCallbacks callbacks_;
    wxWeakRef<IPMHostDialog> window_;
};

}  // namespace mainwindow
