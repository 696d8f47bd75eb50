#include "IPMHost/TLV3App.h"

#include "IPMHost/ImageReading.h"
#include "IPMHost/LanguageSelection.h"
#include "IPMHost/MainWindowTexts.h"
#include "IPMHost/OwnFileMessages.h"
#include "controls/Localization.h"
#include "dialogs/MessageDialog.h"
#include "platform/AppFolders.h"
#include "platform/DisplayName.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

void TerminalLog::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) {
    // A status line belongs in a status bar, and the debug and trace levels to developers.
    if (level > wxLOG_Message) return;
    std::cerr << "talvane: " << message.utf8_string() << "\n";
    std::cerr.flush();
}

wxIMPLEMENT_DYNAMIC_CLASS(qelApp, wxApp);
wxIMPLEMENT_DYNAMIC_CLASS(qelAppPreview, qelApp);

bool qelAppPreview::OnInit() {
    keys_ = ModifierKeyTracker();
    previewTarget_ = nullptr;
    return qelApp::OnInit();
}

int qelAppPreview::FilterEvent(wxEvent& event) {
    if (!previewTarget_) return Event_Skip;
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP) return Event_Skip;
    const auto& key = static_cast<wxKeyEvent&>(event);
    ModifierKeyTracker::Key k = ModifierKeyTracker::Other;
    switch (key.GetKeyCode()) {
    case WXK_SHIFT: k = ModifierKeyTracker::Shift; break;
    case WXK_ALT: k = ModifierKeyTracker::Alt; break;
    case WXK_CONTROL: k = ModifierKeyTracker::Control; break;
    case WXK_SPACE: k = ModifierKeyTracker::Space; break;
    default: break;
    }
    if (keys_.OnKey(type == wxEVT_KEY_DOWN, k, key.AltDown(), key.ShiftDown(), key.ControlDown()))
        previewTarget_->SetModifierKeys(keys_.modifierKeys);
    return Event_Skip;
}

namespace {

// The cause of a failed copy in the user's words.
wxString CopyFailureReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return Translate("@IPMHost.StartNote.Reason.NoSpace");
    case EFBIG: return OwnFileWriteReason(EFBIG);  // as a photo's write says
    case EACCES:
    case EPERM: return Translate("@IPMHost.StartNote.Reason.Access");
    case EROFS: return Translate("@IPMHost.StartNote.Reason.ReadOnly");
    case ENOTDIR:
    case EEXIST: return Translate("@IPMHost.StartNote.Reason.NotFolder");
    case ENOENT: return Translate("@IPMHost.StartNote.Reason.Missing");
    default: break;
    }
    return FillPlaceholders(Translate("@IPMHost.StartNote.Reason.Other"), {{"%error", wxString::FromUTF8(std::strerror(error))}});
}

}  // namespace

wxString OtherVersionNote(long otherPid) {
    return FillPlaceholders(Translate("@IPMHost.SingleInstance.OtherVersion"),
                            {{"%program", wxTheApp ? wxTheApp->GetAppDisplayName() : wxString()},
                             {"%process", wxString::Format("%ld", otherPid)}});
}

wxString SampleNoteText(const SampleNote& note) {
    const wxString folder = platform::DisplayName(note.folder);
    if (note.error == 0)
        return FillPlaceholders(Translate("@IPMHost.StartNote.SampleCopies"), {{"%folder", Isolated(folder)}});
    return FillPlaceholders(Translate("@IPMHost.StartNote.CopyFailed"),
                {{"%folder", Isolated(folder)}, {"%reason", CopyFailureReason(note.error)}});
}

std::vector<std::string> SampleCopies(const std::string& programFolder, SampleNote* note, platform::FolderLock* lock) {
    const std::string samples = programFolder + "/samples";
    std::error_code missing;
    if (!std::filesystem::is_directory(samples, missing)) return {};
    const std::string cache = platform::UserCacheFolder();
    // Only this start needs copies now: the others' windows hold theirs.
    platform::RemoveUnusedFolders(cache, "samples-");
    platform::FolderCopy made = platform::CopyIntoNewFolder(samples, cache, "samples-");
    if (made.files.empty()) {
        // A file too large is told as the window tells it: the limit the program runs under
        // names the size it allows, which the system's own words do not.
        std::cerr << "talvane: the sample photographs could not be copied"
                  << (made.error == EFBIG ? " into " + cache + ": " + OwnFileWriteReason(EFBIG, TerminalText).utf8_string()
                                          : ": " + made.message)
                  << "\n";
        *note = {cache, made.error ? made.error : EIO};
        return {};
    }
    std::cout << "talvane: opening copies of the sample photographs in " << made.folder
              << " (OK writes over these copies)\n";
    std::cout.flush();
    *note = {made.folder, 0};
    *lock = std::move(made.lock);
    return made.files;
}

TLV3App::TLV3App(MainWindowFactory factory, std::function<void()> paintPictures)
    : factory_(std::move(factory)), paintPictures_(std::move(paintPictures)) {
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) launcherId_ = id;
}

bool TLV3App::OnInit() {
    if (!qelAppPreview::OnInit()) return false;
    SetAppName("Talvane Pro 3.0");
    SetVendorName("Qel Software");
    const std::vector<std::string>& paths = imagePaths_;

    HostApplication::Options options;
    options.saveFaults = saveFaults_;
    options.owner = this;
    // Only a first start opens copies of the samples: a later one would hand the open window
    // another set (and leave another folder of copies) each time the menu is used.
    options.imagesWhenNoneGiven = [this] {
        return SampleCopies(platform::ProgramFolder(), &sampleNote_, &samplesInUse_);
    };
    options.launcherId = launcherId_;
    options.present = [this](const std::string& token) { PresentMainWindow(token); };
    options.receiving = handOverFault_;
    // A later start says that it waits, in a window of its own with the texts of the
    // language chosen.
    wait_ = std::make_unique<LaterStartWait>([this] {
        host_->PrepareTexts();
        PaintPictures();
    });
    options.handOverWait = wait_.get();
    options.becameFirst = [this] {
        wait_->End();
        std::cout << "talvane: the window that was open has ended; this start opens the images itself\n";
        std::cout.flush();
    };
    options.runsAlone = [this](long otherPid) {
        wait_->End();
        otherVersion_ = otherPid;
        std::cout << "talvane: the window already open (process " << otherPid
                  << ") is of another version of the program and takes no images from this one; this start opens "
                     "its own window, and so does each start until that window is closed; then later starts hand "
                     "their images to one of the windows of this version\n";
        std::cout.flush();
    };
    host_ = std::make_unique<HostApplication>(options);
    const HostApplication::StartResult r = host_->Start(paths, [this]() -> MainWindowPort* {
        if (factory_) {
            PaintPictures();
            window_ = factory_();
        }
        return window_.get();
    });
    wait_->End();
    if (!r.run) {
        exitCode_ = r.exitCode;
        if (r.laterStart) ReportHandedOver(r, paths.size());
        if (r.stopped) ReportStopped(r);
        const bool told = !r.notTaken.empty() && ReportNotTaken(r);
        if (r.askForWindowAfterReport && told) host_->AskForWindow();
        wait_->End();
        return false;
    }
    if (window_ && host_->RunsAlone()) {
        // A look costs two opens of small files: the windows left alone after an update rejoin
        // within half a second of the old window's close.
        constexpr int kTakeOverLookMs = 500;
        takeOver_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (!host_ || !host_->TakeOverWhenFree()) return;
            takeOver_.Stop();
            std::cout << "talvane: the other window is closed; later starts now hand their images to this window\n";
            std::cout.flush();
        });
        takeOver_.Start(kTakeOverLookMs);
    }
    if (!window_) {
        std::cerr << "talvane: the main window is not part of this build yet; " << host_->Images().ImageCount()
                  << " of " << paths.size() << " image(s) were checked and listed\n";
        exitCode_ = 1;
        return false;
    }
    return true;
}

void TLV3App::PaintPictures() {
    if (!paintPictures_) return;
    const std::function<void()> paint = std::move(paintPictures_);
    paintPictures_ = nullptr;
    paint();
}

void TLV3App::PresentMainWindow(const std::string& token) {
    auto* main = dynamic_cast<wxTopLevelWindow*>(GetTopWindow());
    if (!main || !main->IsShown()) return;
    if (main->IsIconized()) main->Iconize(false);
    // A dialog open over the window (the run's, a message) holds the keyboard: it comes to
    // the front, not the window it blocks (without a window manager, which would see to it,
    // the window would cover the dialog).
    wxTopLevelWindow* window = main;
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        auto* dialog = dynamic_cast<wxDialog*>(node->GetData());
        if (dialog && dialog->IsModal() && dialog->IsShown()) {
            window = dialog;
            break;
        }
    }
    // GTK presents a window as its own programs that run once do: the token's id ends the
    // launcher's busy cursor (the later start shows no window that would end it) and its
    // time lets the window take the keyboard from the one the user left for the menu.
    // Looked up at run time, so that no GTK header is needed.
    using SetStartupId = void (*)(void*, const char*);
    using PresentWithTime = void (*)(void*, uint32_t);
    static const auto setStartupId = reinterpret_cast<SetStartupId>(dlsym(RTLD_DEFAULT, "gtk_window_set_startup_id"));
    static const auto presentWithTime =
        reinterpret_cast<PresentWithTime>(dlsym(RTLD_DEFAULT, "gtk_window_present_with_time"));
    if (!presentWithTime || !window->GetHandle()) {
        window->Raise();
        return;
    }
    if (setStartupId && !token.empty()) setStartupId(window->GetHandle(), token.c_str());
    presentWithTime(window->GetHandle(), platform::PresentTokenTime(token));
}

void TLV3App::ShowStartNote(const wxString& note) {
    MessageDialog dialog(GetTopWindow(), GetAppDisplayName(), note, 0);
    dialog.ShowModal();
}

void TLV3App::ReportHandedOver(const HostApplication::StartResult& r, size_t given) {
    // A later start from a terminal says what it did; its window comes to the front. Images the
    // window had open already are named apart: nothing changes there for them.
    const size_t open = r.alreadyOpen.size(), fresh = given - open, taken = given - r.notTaken.size() - open;
    if (given == 0 && r.presented)
        std::cout << "talvane: the program is open already; its window comes to the front\n";
    else if (given == 0 && !wait_->Stopped())
        std::cerr << "talvane: the program seems to be open already, but it does not answer\n";
    else if (taken > 0)
        std::cout << "talvane: handed " << (taken == fresh ? "" : std::to_string(taken) + " of ") << fresh
                  << (fresh == 1 ? " image" : " images") << " to the window already open\n";
    for (const std::string& path : r.alreadyOpen)
        std::cout << "talvane: this image is open already in the window: " << path << "\n";
    std::cout.flush();
}

namespace {

using platform::HandOverLoss;

// Each reason a hand-over was lost for: the message's words, and the terminal's.
struct LossWords {
    HandOverLoss loss;
    const char* key;
    const char* terminal;
};
constexpr LossWords kLossWords[] = {
    {HandOverLoss::FirstEnded, "@IPMHost.SingleInstance.Lost.FirstEnded",
     "the running program ended before it took them; open them again to start it anew"},
    {HandOverLoss::NotServing, "@IPMHost.SingleInstance.Lost.NotServing",
     "the running program does not take images from other starts; close its window, then open them again"},
};

bool AnyLost(const std::vector<std::pair<std::string, platform::ForwardReply>>& notTaken, HandOverLoss loss) {
    return std::any_of(notTaken.begin(), notTaken.end(), [&](const auto& p) { return p.second.Loss() == loss; });
}

// Whether the user's Cancel is what kept `reply` from an answer.
bool StoppedFor(const platform::ForwardReply& reply) {
    return reply.Loss() == HandOverLoss::Cancelled || reply.Loss() == HandOverLoss::Unanswered;
}

// Whether the window already open took any of them but could not open it.
bool AnyFailed(const std::vector<std::pair<std::string, platform::ForwardReply>>& notTaken) {
    return std::any_of(notTaken.begin(), notTaken.end(),
                       [](const auto& p) { return p.second.kind == platform::ForwardReply::Failed; });
}

}  // namespace

wxString NotTakenMessage(const std::vector<std::pair<std::string, platform::ForwardReply>>& notTaken) {
    wxString list;
    for (const auto& [path, reply] : notTaken) list << (list.empty() ? "" : "\n") << Isolated(platform::DisplayName(path));
    wxString text = FillPlaceholders(Translate("@IPMHost.SingleInstance.NotTaken"), {{"%fileList", list}});
    // The window took them but could not open them: its own message names each with its reason.
    if (AnyFailed(notTaken)) text += "\n" + Translate("@IPMHost.SingleInstance.Failed");
    for (const LossWords& w : kLossWords)
        if (AnyLost(notTaken, w.loss)) text += "\n" + Translate(w.key);
    return text;
}

void TLV3App::ReportStopped(const HostApplication::StartResult& r) {
    // The terminal gets the paths' own bytes: those not handed over are not opened; one handed
    // over whose answer had not come may still open in the window, which reads it once it
    // answers again.
    std::cerr << "talvane: stopped waiting for the window already open (process " << ProcessInLine(wait_->FirstPid())
              << ")\n";
    for (const auto& [path, reply] : r.notTaken) {
        if (reply.Loss() == HandOverLoss::Cancelled) std::cerr << "talvane: not opened: " << path << "\n";
        if (reply.Loss() == HandOverLoss::Unanswered)
            std::cerr << "talvane: handed over, not answered: " << path
                      << " (the window already open may still open it)\n";
    }
}

bool TLV3App::ReportNotTaken(const HostApplication::StartResult& r) {
    std::vector<std::pair<std::string, platform::ForwardReply>> notTaken;
    for (const auto& entry : r.notTaken)
        if (!StoppedFor(entry.second)) notTaken.push_back(entry);
    if (notTaken.empty()) return false;
    // The terminal gets the paths' own bytes, then why and what to do: a photo the window
    // could not open with the reason it answered, as a photo this start refused is told.
    for (const auto& [path, reply] : notTaken)
        std::cerr << (reply.kind == platform::ForwardReply::Failed
                          ? LoadFailureLine(path, KnownLoadFailure(reply.code))
                          : "talvane: not handed over: " + path + " (" + platform::EncodeReply(reply) + ")\n");
    const auto failed = std::count_if(notTaken.begin(), notTaken.end(), [](const auto& p) {
        return p.second.kind == platform::ForwardReply::Failed;
    });
    if (failed > 0)
        std::cerr << "talvane: the window already open could not open " << (failed == 1 ? "it" : "them")
                  << "; its own message there says why\n";
    for (const LossWords& w : kLossWords)
        if (AnyLost(notTaken, w.loss)) std::cerr << "talvane: " << w.terminal << "\n";
    // Photos the window took but could not open are named in its own message, one at a time
    // however many starts bring such photos: a box of this start's beside it would be a
    // second message to answer for the same photos.
    const bool failedAll = std::all_of(notTaken.begin(), notTaken.end(), [](const auto& p) {
        return p.second.kind == platform::ForwardReply::Failed;
    });
    if (failedAll) return false;
    host_->PrepareTexts();
    PaintPictures();
    // The program's own message box: it breaks long names, and where the list is taller than
    // the screen's work area it scrolls, its reason and its button on the screen.
    MessageDialog dialog(nullptr, GetAppDisplayName(), NotTakenMessage(notTaken), 0);
    dialog.ShowModal();
    return true;
}

int TLV3App::OnRun() {
    // Shown from the event loop: the start-up may yield to pending events before it runs.
    // The texts are loaded by now.
    if (!sampleNote_.folder.empty()) startNote_ = SampleNoteText(sampleNote_);
    // One note: why this window is one of its own comes first.
    if (otherVersion_) startNote_ = OtherVersionNote(otherVersion_) + (startNote_.empty() ? "" : "\n\n") + startNote_;
    if (!startNote_.empty()) CallAfter([this] { ShowStartNote(startNote_); });
    const int code = qelAppPreview::OnRun();
    return code != 0 ? code : runExitCode_;
}

int TLV3App::OnExit() {
    takeOver_.Stop();
    wait_.reset();  // while the toolkit still runs
    host_.reset();  // the shutdown sequence
    window_.reset();
    return qelAppPreview::OnExit();
}
