#include "IPMHost/HostApplication.h"

#include "IPMHost/LanguageSelection.h"
#include "IPMHost/MainWindowTexts.h"
#include "IPMHost/MemoryRoom.h"
#include "controls/ColourManagement.h"
#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "filter_host/FilterModuleManager.h"
#include "platform/AppFolders.h"
#include "platform/DisplayName.h"
#include "platform/SafeFile.h"
#include "platform/SettingsStore.h"
#include "platform/WorkingCopy.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <iostream>

HostApplication::HostApplication(Options options) : options_(std::move(options)) {
    if (options_.programFolder.empty()) options_.programFolder = platform::ProgramFolder();
    if (options_.configFolder.empty()) options_.configFolder = platform::UserConfigFolder();
    if (options_.machineConfigFolder.empty()) options_.machineConfigFolder = platform::MachineConfigFolder();
    if (options_.instanceName.empty())
        options_.instanceName = "TLV3Vuvorova-" + wxGetUserId().utf8_string();  // per user
}

HostApplication::~HostApplication() {
    imagingFactory_.reset();  // nothing decodes any more: the window is gone
    if (localization_) FreeLocalization();
    if (settings_) {
        if (wxConfigBase::Get(false) == settings_.get()) wxConfigBase::Set(nullptr);
        settings_.reset();  // writes what changed
    }
    moduleManager_.reset();  // deletes every filter instance, which may still read the parameters
    parameters_.reset();
    images_.reset();  // frees the pool and deletes every working copy with its folder
    channel_.reset();
}

void HostApplication::AddFailure(const std::string& path, int code) { failures_.push_back({path, code}); }

void HostApplication::OpenChannel() {
    std::string why;
    const std::string runtime =
        options_.runtimeFolder.empty() ? platform::RuntimeFolder(&why) : options_.runtimeFolder;
    if (!runtime.empty()) channel_ = platform::InstanceChannel::Open(options_.instanceName, runtime, &why);
    // Without the channel the program still runs, alone: later starts open their own window.
    if (!channel_)
        std::cerr << "talvane: " << why << "; this window takes no images from later starts, "
                  << "which open windows of their own\n";
}

void HostApplication::Serve() {
    std::string why;
    if (!channel_->Serve([this](const std::string& p) { return ReceivePath(p); },
                         [this](const std::string& token) { Present(token); }, &why))
        std::cerr << "talvane: " << why << "; later starts cannot hand their images to this window\n";
}

bool HostApplication::TakeOverWhenFree() {
    if (!alone_ || channel_ || closing_ || writes_ || !window_) return false;
    std::string why;
    const std::string runtime =
        options_.runtimeFolder.empty() ? platform::RuntimeFolder(&why) : options_.runtimeFolder;
    if (runtime.empty()) return false;
    // Told at the start already, where the folder or the lock cannot be had: looked at in silence,
    // never waiting for a start that checks the lock meanwhile (the next look comes soon).
    std::unique_ptr<platform::InstanceChannel> channel =
        platform::InstanceChannel::Open(options_.instanceName, runtime, &why, false);
    if (!channel || !channel->IsFirst()) return false;
    channel_ = std::move(channel);
    alone_ = false;
    Serve();
    return true;
}

void HostApplication::CreateSettingsStore() {
    settings_ = platform::OpenSettingsFile(platform::kSettingsFileName, options_.configFolder,
                                           options_.machineConfigFolder);
    wxConfigBase::Set(settings_.get());
}

void HostApplication::PrepareTexts() {
    if (!settings_) CreateSettingsStore();
    if (!localization_) {
        SelectLanguage(wxString::FromUTF8(options_.programFolder));
        localization_ = true;
    }
}

HostApplication::StartResult HostApplication::Start(const std::vector<std::string>& paths,
                                                   const std::function<MainWindowPort*()>& makePort) {
    StartResult result;
    // Working copies of runs that crashed are nobody's now; the user's originals are not
    // among them.
    platform::WorkingCopyFolder::RemoveAbandoned(options_.tempRoot);
    imagingFactory_ = std::make_unique<imaging::ImagingFactory>();
    HostImages::Options io;
    io.factory = imagingFactory_.get();
    if (options_.memoryStatus) io.memoryStatus = options_.memoryStatus;
    io.allocate = options_.allocate;
    io.reserve = options_.reserve;
    io.room = RoomBesideThePool;
    io.tempRoot = options_.tempRoot;
    images_ = std::make_unique<HostImages>(std::move(io));

    OpenChannel();
    std::vector<std::string> given = paths;
    if (channel_ && !channel_->IsFirst() && !HandOver(&given, &result)) return result;
    if (channel_) Serve();

    const std::vector<std::string> opened =
        given.empty() && options_.imagesWhenNoneGiven ? options_.imagesWhenNoneGiven() : given;
    for (const std::string& path : opened) {
        // What a killed save of this image left beside it (never a save still running).
        platform::RemoveLeftoverTemporaries(path);
        const LoadResult r = images_->AddImage(path);
        if (r != LoadAdded) {
            AddFailure(path, r);
            std::cerr << LoadFailureLine(path, r);  // the window's message names it too
        }
    }
    // A photo too big for the memory this process may have is refused like a damaged one:
    // named in the start's message, while the others open.
    std::vector<std::string> tooBig;
    if (!images_->AllocatePoolDroppingLargest(kDefaultImagePoolSize, &tooBig)) {
        std::cerr << "talvane: not enough memory for the image pool (" << images_->PoolSize() << " bytes)\n";
        result.exitCode = 1;
        return result;
    }
    for (const std::string& path : tooBig) {
        AddFailure(path, LoadMemory);
        std::cerr << LoadFailureLine(path, LoadMemory);
    }
    images_->SelectFirstImage();
    parameters_ = std::make_unique<DynamicParametersHostIPM>();
    parameters_->SetBool("disable_brush", true, false);
    PrepareTexts();
    CreateFilterModuleManager();
    FillCallbacks();

    MainWindowSetup setup;
    setup.parameters = parameters_.get();
    setup.record = &images_->Record();
    setup.moduleManager = moduleManager_.get();
    setup.callbacks = &callbacks_;
    setup.imageCount = images_->ImageCount();
    setup.images = images_.get();
    setup.saveFaults = options_.saveFaults;
    setup.owner = options_.owner;
    MainWindowPort* port = makePort ? makePort() : nullptr;
    if (port) port->Show(setup);
    window_ = port;
    // Each file with its own reason: the window names them all in one message.
    if (window_)
        for (size_t i = 0; i < failures_.size(); ++i)
            window_->ReportLoadFailure(failures_[i].first, failures_[i].second, i + 1 == failures_.size());
    failures_.clear();
    if (window_) ReadDisplayProfile();
    result.run = true;
    return result;
}

bool HostApplication::HandOver(std::vector<std::string>* paths, StartResult* result) {
    using platform::ForwardReply;
    using platform::HandOverLoss;
    result->laterStart = true;
    std::vector<ForwardReply> replies(paths->size());
    std::vector<size_t> left(paths->size());  // the paths not taken yet, by their index
    for (size_t i = 0; i < left.size(); ++i) left[i] = i;
    // This start opens the paths not taken itself.
    const auto openHere = [&] {
        std::vector<std::string> open;
        for (size_t i = 0; i < replies.size(); ++i)
            if (!replies[i].Taken()) open.push_back((*paths)[i]);
        *paths = std::move(open);
        *result = StartResult{};
    };
    for (;;) {
        std::vector<std::string> handed;
        for (size_t i : left) handed.push_back((*paths)[i]);
        const auto answers = channel_->Forward(handed, platform::PresentToken(options_.launcherId),
                                               &result->presented, options_.handOverWait);
        bool ended = false;
        for (size_t k = 0; k < left.size(); ++k) {
            replies[left[k]] = answers[k];
            ended = ended || answers[k].Loss() == HandOverLoss::FirstEnded;
        }
        // A window of another version holds the lock and takes nothing from this start, which
        // runs alone, beside it: the lock stays that window's, and this one serves nothing.
        if (const long other = channel_->OtherVersionPid()) {
            channel_.reset();
            alone_ = true;
            openHere();
            if (options_.runsAlone) options_.runsAlone(other);
            return true;
        }
        // With no path, the request for the window was all there was, and an ended first lost it.
        const bool stopped = options_.handOverWait && options_.handOverWait->Stopped();
        ended = ended || (paths->empty() && !result->presented && !stopped && !channel_->LockHeldNow());
        // The running program refused them: its window is ending (writing its photos after OK, or
        // closing). The paths open once it has ended, as when it ends while starts wait; a user
        // who stops waiting has them not opened.
        std::vector<size_t> refused;
        for (size_t k = 0; k < left.size(); ++k)
            if (answers[k].kind == ForwardReply::Refused) refused.push_back(k);
        if (!ended && !refused.empty()) {
            std::vector<std::string> waiting;
            for (size_t k : refused) waiting.push_back(handed[k]);
            if (!stopped && AwaitEnd(waiting, answers[refused.front()])) {
                ended = true;
            } else {
                for (size_t k : refused) replies[left[k]] = {ForwardReply::Lost, int(HandOverLoss::Cancelled)};
            }
        }
        if (!ended) break;
        // The running program ended before it answered: the next start to check the lock is
        // the first now, this one or another that waited; the paths go to that one.
        channel_.reset();
        OpenChannel();
        if (!channel_ || channel_->IsFirst()) {
            openHere();
            if (options_.becameFirst) options_.becameFirst();
            return true;
        }
        // Another start is the first, or nobody holds the lock that this start could not take
        // (a lock file it may not replace): then the hand-over ends here.
        if (!channel_->LockHeldNow()) break;
        left.clear();
        for (size_t i = 0; i < replies.size(); ++i)
            if (!replies[i].Taken()) left.push_back(i);
    }
    bool answered = false;
    for (size_t i = 0; i < paths->size(); ++i) {
        if (!replies[i].Taken()) result->notTaken.push_back({(*paths)[i], replies[i]});
        if (replies[i].kind == ForwardReply::Listed) result->alreadyOpen.push_back((*paths)[i]);
        answered = answered || replies[i].kind != ForwardReply::Lost;
        const HandOverLoss loss = replies[i].Loss();
        result->stopped = result->stopped || loss == HandOverLoss::Cancelled || loss == HandOverLoss::Unanswered;
    }
    result->stopped = result->stopped || (options_.handOverWait && options_.handOverWait->Stopped());
    result->askForWindowAfterReport = answered && !result->notTaken.empty() && !result->stopped;
    // With no path, the request for the window is all there was to answer.
    result->exitCode = result->notTaken.empty() && (result->presented || !paths->empty()) ? 0 : 1;
    return false;
}

bool HostApplication::AwaitEnd(const std::vector<std::string>& paths, const platform::ForwardReply& refusal) {
    // Only the lock is read meanwhile, not a word to the window's socket: its run goes on
    // undisturbed, and the paths open within a tenth of a second of its end.
    constexpr int kEndCheckMs = 100;
    platform::HandOverWait* wait = options_.handOverWait;
    if (wait) wait->Ending(paths, channel_->FirstPid(), refusal);
    for (;;) {
        if (wait && wait->Stopped()) return false;
        // Another start that waited may have taken the lock already: that is a new window.
        if (!channel_->FirstHoldsLock()) return true;
        if (wait)
            wait->Pause(kEndCheckMs);
        else
            wxMilliSleep(kEndCheckMs);
    }
}

void HostApplication::CreateFilterModuleManager() {
    HostFilterRecord* record = &images_->Record();
    auto manager = std::make_unique<FilterModuleManager>(record, parameters_.get(), HostFilterRecord::GetImageSize(record),
                                                         HostFilterRecord::GetFilterRect(record), record->imageMode);
    // Without an edition file every filter is offered.
    manager->LoadConfig(wxString::FromUTF8(options_.programFolder + "/TLV3Vuvorova.config"));
    const wxString texts = wxString::FromUTF8(options_.programFolder + "/loc/qelTVVuvorova.loc");
    if (wxFileName::FileExists(texts)) LoadLocalizationFile(texts, "@qelTV");
    manager->SetKeyPrefix("@qelTV");
    if (manager->LoadFilterModule(wxString(), true) == 0) moduleManager_ = std::move(manager);
    else std::cerr << "talvane: the filters could not be loaded\n";
}

void HostApplication::ReadDisplayProfile() {
    // Only a toolkit with windows has a display to ask (tests drive the start-up without one).
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app || !app->IsGUI()) return;
    InitDisplayColorContext(static_cast<wxApp*>(app)->GetTopWindow());
}

platform::ForwardReply HostApplication::ReceivePath(const std::string& path) {
    using platform::ForwardReply;
    if (options_.receiving) options_.receiving();
    // Once OK or Cancel is under way the pool is lent or the window is going: a new image
    // would be neither filtered nor shown. The OK run lends the pool as it starts.
    // Where the run shows its progress, or the closing window its last note, goes with the
    // answer: the later start's waiting window keeps clear of it.
    const auto refused = [this](platform::Refusal why) {
        ForwardReply r{ForwardReply::Refused, int(why)};
        if (const std::optional<wxRect> area = window_ ? window_->RunArea() : std::nullopt)
            r.runArea = platform::ScreenRect{area->x, area->y, area->width, area->height};
        return r;
    };
    if (images_->PoolLent() || writes_) return refused(platform::Refusal::Writing);
    if (closing_) return refused(platform::Refusal::Closing);
    bool listed = false;
    platform::RemoveLeftoverTemporaries(path);
    const LoadResult r = images_->AddImage(path, &listed);
    if (r == LoadAdded) {
        if (window_ && !listed) window_->OnImageCountChanged(images_->ImageCount());
        return {listed ? ForwardReply::Listed : ForwardReply::Added, 0};
    }
    if (window_)
        window_->ReportLoadFailure(path, r, true);
    else
        AddFailure(path, r);
    return {ForwardReply::Failed, int(r)};
}

bool HostApplication::AskForWindow() {
    if (!channel_ || channel_->IsFirst()) return false;
    bool presented = false;
    channel_->Forward({}, platform::PresentToken(std::string()), &presented, options_.handOverWait);
    return presented;
}

void HostApplication::Present(const std::string& token) {
    // Also while OK runs or the window closes: the user sees what the program is doing.
    if (!window_) return;
    if (options_.present)
        options_.present(token);
    else
        window_->Raise();
}

namespace {
HostApplication& App(void* context) { return *static_cast<HostApplication*>(context); }
}  // namespace

void HostApplication::FillCallbacks() {
    ImageSourceCallbacks& c = callbacks_;
    c.context = this;
    c.SelectImage = [](void* ctx, int index) { return App(ctx).Images().SelectImage(index); };
    c.FetchPixels = [](void* ctx) { return App(ctx).Images().FetchPixels(); };
    c.GetImageInfo = [](void* ctx, wxString* fileName, double* iso, wxString* model, int* w, int* h) {
        std::string name, camera;
        int speed = 0;
        App(ctx).Images().GetImageInfo(&name, &speed, &camera, w, h);
        if (fileName) *fileName = platform::FileDisplayName(name);  // as every message names it
        if (iso) *iso = speed;
        if (model) *model = platform::DisplayName(camera);
    };
    c.GetSourcePath = [](void* ctx) { return App(ctx).Images().GetSourcePath(); };
    c.GetBackupPath = [](void* ctx) { return App(ctx).Images().GetBackupPath(); };
    c.LockPool = [](void* ctx) { return App(ctx).Images().LockPool(); };
    c.RemoveImage = [](void* ctx, int index) {
        HostApplication& app = App(ctx);
        if (app.Images().RemoveImage(index) && app.window_) app.window_->OnImageCountChanged(app.Images().ImageCount());
    };
    c.SetPreviewActive = [](void* ctx, bool active) { App(ctx).Images().SetPreviewActive(active); };
    c.GetLoadProgress = [](void* ctx, double* progress, int) { return App(ctx).Images().GetLoadProgress(progress); };
    c.GetReadFailure = [](void* ctx) { return int(App(ctx).Images().ReadFailure()); };
}
