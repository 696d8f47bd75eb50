#include "IPMHost/TLV3App.h"

#include "IPMHost/LanguageSelection.h"
#include "controls/Localization.h"
#include "dialogs/MessageDialog.h"
#include "platform/AppFolders.h"
#include "platform/DisplayName.h"

#include <wx/msgdlg.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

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

std::vector<std::string> SampleCopies(const std::string& programFolder, wxString* note) {
    const std::string samples = programFolder + "/samples";
    std::error_code missing;
    if (!std::filesystem::is_directory(samples, missing)) return {};
    std::string folder, why;
    std::vector<std::string> copies =
        platform::CopyIntoNewFolder(samples, platform::UserCacheFolder(), "samples-", &folder, &why);
    if (copies.empty()) {
        std::cerr << "talvane: the sample photographs could not be copied: " << why << "\n";
        *note = "The sample photographs could not be copied: " + platform::DisplayName(why) +
                "\nStart the program with your own photographs: talvane photo.jpg";
        return {};
    }
    std::cout << "talvane: opening copies of the sample photographs in " << folder
              << " (OK writes over these copies)\n";
    std::cout.flush();
    *note = "These are copies of the sample photographs, in " + platform::DisplayName(folder) +
            ". OK writes over these copies; the samples themselves stay as they are.";
    return copies;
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
    options.imagesWhenNoneGiven = [this] { return SampleCopies(platform::ProgramFolder(), &startNote_); };
    host_ = std::make_unique<HostApplication>(options);
    if (factory_) window_ = factory_();
    const HostApplication::StartResult r = host_->Start(paths, window_.get());
    if (!r.run) {
        exitCode_ = r.exitCode;
        if (r.laterStart) ReportHandedOver(paths.size() - r.notTaken.size(), paths.size());
        if (!r.notTaken.empty()) ReportNotTaken(r);
        return false;
    }
    if (!window_) {
        std::cerr << "talvane: the main window is not part of this build yet; " << host_->Images().ImageCount()
                  << " of " << paths.size() << " image(s) were checked and listed\n";
        exitCode_ = 1;
        return false;
    }
    const char* given = std::getenv("TLV_START_NOTE");
    if (given && startNote_.empty()) startNote_ = wxString::FromUTF8(given);
    return true;
}

void TLV3App::ShowStartNote(const wxString& note) {
    MessageDialog dialog(GetTopWindow(), GetAppDisplayName(), note, 0);
    dialog.ShowModal();
}

void TLV3App::ReportHandedOver(size_t taken, size_t given) {
    // The terminal is all a later start has: without a word it would seem to do nothing.
    if (given == 0)
        std::cout << "talvane: the program is open already; its window stays as it is\n";
    else if (taken > 0)
        std::cout << "talvane: handed " << (taken == given ? "" : std::to_string(taken) + " of ") << given
                  << (given == 1 ? " image" : " images") << " to the window already open\n";
    std::cout.flush();
}

wxString NotTakenMessage(const std::vector<std::pair<std::string, platform::ForwardReply>>& notTaken) {
    wxString list;
    bool refused = false;
    for (const auto& [path, reply] : notTaken) {
        list << (list.empty() ? "" : "\n") << platform::DisplayName(path);
        refused = refused || reply.kind == platform::ForwardReply::Refused;
    }
    // The list goes in as it is: the text's placeholder is no lookup key.
    wxString text = Translate("@IPMHost.SingleInstance.NotTaken");
    text.Replace("%fileList", list);
    if (refused) text += "\n" + Translate("@IPMHost.SingleInstance.Refused");
    return text;
}

void TLV3App::ReportNotTaken(const HostApplication::StartResult& r) {
    // The terminal gets the paths' own bytes.
    for (const auto& [path, reply] : r.notTaken)
        std::cerr << "talvane: not handed over: " << path << " (" << platform::EncodeReply(reply) << ")\n";
    host_->PrepareTexts();
    wxMessageBox(NotTakenMessage(r.notTaken), GetAppDisplayName(), wxOK | wxICON_WARNING);
}

int TLV3App::OnRun() {
    // Shown from the event loop: the start-up may yield to pending events before it runs.
    if (!startNote_.empty()) CallAfter([this] { ShowStartNote(startNote_); });
    const int code = qelAppPreview::OnRun();
    return code != 0 ? code : runExitCode_;
}

int TLV3App::OnExit() {
    host_.reset();  // the shutdown sequence
    window_.reset();
    return qelAppPreview::OnExit();
}
