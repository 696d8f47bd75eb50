#include "IPMHost/WaitingWindow.h"

#include "IPMHost/OwnFileMessages.h"
#include "controls/Localization.h"
#include "controls/SkinArt.h"
#include "dialogs/DialogButtonPanel.h"
#include "dialogs/MessageDialog.h"
#include "dialogs/MessageText.h"
#include "dialogs/WindowGeometry.h"
#include "platform/DisplayName.h"

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <iostream>

wxString ProcessInText(long pid) {
    return pid > 0 ? wxString::Format("%ld", pid) : Translate("@IPMHost.SingleInstance.OutsideTheSandbox");
}

std::string ProcessInLine(long pid) {
    return pid > 0 ? std::to_string(pid) : TerminalText("@IPMHost.SingleInstance.OutsideTheSandbox").utf8_string();
}

wxString WaitingMessage(const std::vector<std::string>& paths, long firstPid, WaitingFor what) {
    wxString list;
    for (const std::string& path : paths) list << (list.empty() ? "" : "\n") << Isolated(platform::DisplayName(path));
    // The application object's base: a later start's texts are also made without the GUI's.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    const wxString program = app ? app->GetAppDisplayName() : wxString();
    const char* key = paths.empty() ? "@IPMHost.SingleInstance.Waiting.Window" : "@IPMHost.SingleInstance.Waiting.Images";
    if (what == WaitingFor::EndOfWriting) key = "@IPMHost.SingleInstance.Waiting.Writing";
    if (what == WaitingFor::EndOfClosing) key = "@IPMHost.SingleInstance.Waiting.Closing";
    return FillPlaceholders(Translate(key), {{"%program", program},
                                             {"%process", ProcessInText(firstPid)},
                                             {"%fileList", list}});
}

std::string WaitingLine(const std::vector<std::string>& paths, long firstPid, WaitingFor what) {
    const std::string window = "talvane: the window already open (process " + ProcessInLine(firstPid) + ")";
    std::string list;
    for (size_t i = 0; i < paths.size(); ++i) list += (i == 0 ? "" : ", ") + paths[i];
    const std::string open = paths.size() == 1 ? " opens" : " open";
    const std::string cancel = " (Cancel in the waiting window stops waiting)";
    if (what == WaitingFor::EndOfWriting)
        return window + " is writing its photos; " + list + open + " in a new window once it has finished" + cancel;
    if (what == WaitingFor::EndOfClosing)
        return window + " is closing; " + list + open + " in a new window once it has closed" + cancel;
    std::string line = "talvane: waiting for the window already open (process " + ProcessInLine(firstPid) + ") to ";
    line += paths.empty() ? "answer" : "take " + list;
    return line + "; it has not answered yet" + cancel;
}

WaitingWindow::WaitingWindow(const wxString& title, const wxString& message, std::function<void()> cancel)
    : cancel_(std::move(cancel)) {
    Create(nullptr, wxID_ANY, wxBitmap(), title, 1, wxDefaultPosition, wxDefaultSize, 0);
    SetName("waitingWindow");
    SetBackgroundColour(skin::colour::kLightPage);
    icon_ = SkinArt::Bitmap(pictures::MessageDialog::icon, 1.0);
    text_ = new MessageText(this, GetBackgroundColour(), skin::colour::kLightDialogText, GetFont(), true);
    DialogButtonSpec cancelSpec{DialogButtonPanel::kCancel, wxID_CANCEL,
                                Translate("@CommonCtrl.DialogButtons.Cancel.Label"), wxString(), true};
    panel_ = new DialogButtonPanel(this, DialogButtonSpecMap{{cancelSpec.kind, &cancelSpec}}, 2);

    // Laid out as the program's messages are; many images make a tall list, which then
    // scrolls within what the work area leaves it, and Cancel stays on the screen.
    LayOutMessage(this, text_, message, icon_, true, nullptr, panel_);

    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key == WXK_ESCAPE) Cancel();
        else if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) event.Skip();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        if (event.GetId() == wxID_CANCEL) Cancel();
        else event.Skip();
    });
    // Its owner destroys it when the hand-over is over.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) event.Veto();
        Cancel();
    });
}

wxWindow* WaitingWindow::GetCancelButton() const { return panel_ ? panel_->FindWindow(wxID_CANCEL) : nullptr; }

void WaitingWindow::DrawContent(wxDC& dc, const wxRect& r) { DrawMessageGround(dc, r, GetBackgroundColour(), &icon_); }

void WaitingWindow::Cancel() {
    if (!cancel_) return;
    const std::function<void()> cancel = std::move(cancel_);
    cancel_ = nullptr;
    cancel();
}

LaterStartWait::LaterStartWait(std::function<void()> prepare) : prepare_(std::move(prepare)) {
    showTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Show(); });
}

LaterStartWait::~LaterStartWait() { End(); }

void LaterStartWait::Waiting(const std::vector<std::string>& paths, long firstPid, std::function<void()> interrupt) {
    runArea_.reset();
    Wait(paths, firstPid, WaitingFor::Answer);
    interrupt_ = std::move(interrupt);
}

void LaterStartWait::Ending(const std::vector<std::string>& paths, long firstPid,
                            const platform::ForwardReply& refusal) {
    runArea_.reset();
    if (const auto& a = refusal.runArea) runArea_ = wxRect(a->x, a->y, a->width, a->height);
    // A first that does not say why refuses only while its window is ending too.
    const bool writing = refusal.Why() == platform::Refusal::Writing;
    Wait(paths, firstPid, writing ? WaitingFor::EndOfWriting : WaitingFor::EndOfClosing);
    interrupt_ = nullptr;  // no connection is kept while it waits for the end
}

void LaterStartWait::Wait(const std::vector<std::string>& paths, long firstPid, WaitingFor what) {
    const bool retell = window_ && what != what_;
    paths_ = paths;
    firstPid_ = firstPid;
    what_ = what;
    // The channel's waits let the window's events through while a loop is active; it is never
    // run, only dispatched from inside those waits.
    if (!active_) {
        loop_ = std::make_unique<wxGUIEventLoop>();
        active_ = std::make_unique<wxEventLoopActivator>(loop_.get());
    }
    if (retell) {
        // Shown already: waiting for the window's end now, it says so at once; asking a new
        // window now (the old one ended), it closes, for that one answers within moments as a
        // rule, and shows again only where it does not.
        window_->Destroy();
        window_ = nullptr;
        if (what != WaitingFor::Answer) {
            Show();
            return;
        }
    }
    if (!window_ && !stopped_ && !showTimer_.IsRunning()) {
        showTimer_.StartOnce(kShowAfterMs);
        waitBegan_ = std::chrono::steady_clock::now();
    }
}

void LaterStartWait::Answered() {
    if (!window_) showTimer_.Stop();
}

void LaterStartWait::Pause(int ms) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (auto now = Clock::now(); !stopped_ && now < end; now = Clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1;
        if (loop_) loop_->DispatchTimeout((unsigned long)left);
        else wxMilliSleep((unsigned long)left);
    }
}

void LaterStartWait::Show() {
    if (window_ || stopped_) return;
    if (prepare_) prepare_();
    const wxAppConsole* app = wxAppConsole::GetInstance();
    window_ = new WaitingWindow(app ? app->GetAppDisplayName() : wxString(),
                                WaitingMessage(paths_, firstPid_, what_), [this] { Stop(); });
    if (runArea_) {
        // Both stay readable: the run's progress (centred over its window, as this window
        // would be over the screen) and this message.
        constexpr int kGap = 12;
        const wxRect area = geometry::WorkAreaAt(runArea_->GetPosition() + runArea_->GetSize() / 2);
        window_->Move(geometry::PlaceClearOf(*runArea_, window_->GetSize(), area, kGap));
    }
    // A window that is ending is still the user's: its question (Retry or Skip), its progress,
    // its last note. Keys typed there must reach it, so this window opens without the keyboard
    // (a click gives it the keyboard, for Escape or Cancel). One waiting for an answer takes
    // it: the window it waits for answers nothing meanwhile.
    if (what_ == WaitingFor::Answer) window_->Show();
    else window_->ShowWithoutActivating();
    if (!shownAfter_)
        shownAfter_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - waitBegan_);
    // A tool that waits says so at once, where it was started too.
    std::cout << WaitingLine(paths_, firstPid_, what_) << std::endl;
}

void LaterStartWait::Stop() {
    stopped_ = true;
    showTimer_.Stop();
    if (window_) window_->Hide();
    // The wait under way ends at once, this handler being called from inside it.
    if (interrupt_) interrupt_();
}

void LaterStartWait::End() {
    showTimer_.Stop();
    // The channel it shuts down is gone with the hand-over; an event still queued for the
    // window must find nothing to call.
    interrupt_ = nullptr;
    if (window_) window_->Destroy();
    window_ = nullptr;
    active_.reset();
    loop_.reset();
}
