// A later start that waits for the running program to take its images says so: after a few
// seconds without an answer, a small window of its own names the images and the program's
// window (its process), with Cancel, and a line on the terminal says the same. So does one
// that waits for the program's window to end (it refused the images while it writes its
// photos or closes), whose images then open in a new window. The window is no modal dialog:
// the hand-over's waits let its events through (an event loop is active while it waits), and
// it closes by itself when the hand-over is over.
#pragma once

#include "dialogs/SkinnedWindow.h"
#include "platform/SingleInstance.h"

#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DialogButtonPanel;
class MessageText;
class wxEventLoopActivator;
class wxGUIEventLoop;

// What a later start waits for: the running program's answer, or the end of its window, which
// writes its photos (after OK) or closes.
enum class WaitingFor { Answer, EndOfWriting, EndOfClosing };

// The running program's process as the texts name it after the word "process": its id, or
// where it has none in this start's PID namespace (it runs outside the sandbox this start runs
// in), words that say so. In the language loaded, or (ProcessInLine) the terminal's.
wxString ProcessInText(long pid);
std::string ProcessInLine(long pid);

// The waiting window's message in the language loaded: the images it waits to hand over (none:
// it waits to bring the window to the front), each named as file managers name it, and the
// running program's process.
wxString WaitingMessage(const std::vector<std::string>& paths, long firstPid, WaitingFor what = WaitingFor::Answer);
// The terminal's line when the window appears, with the paths' own bytes.
std::string WaitingLine(const std::vector<std::string>& paths, long firstPid, WaitingFor what = WaitingFor::Answer);

class WaitingWindow : public DialogBase {
public:
    // `cancel` is called once: on Cancel, Escape or the window's close. Taller than the work
    // area, the message scrolls and Cancel stays on the screen.
    WaitingWindow(const wxString& title, const wxString& message, std::function<void()> cancel);

    MessageText* GetMessageArea() const { return text_; }
    wxWindow* GetCancelButton() const;
    // No control takes the keyboard as it opens: a key meant for another window (Return,
    // Space) stops no waiting. Tab reaches Cancel; Escape is Cancel.
    void FocusFirstControl() override {}
    void DrawContent(wxDC& dc, const wxRect& content) override;

private:
    void Cancel();

    std::function<void()> cancel_;
    wxBitmap icon_;
    MessageText* text_ = nullptr;
    DialogButtonPanel* panel_ = nullptr;
};

// What a later start does while its hand-over waits (platform::HandOverWait): its waits let
// the events through (an event loop is active from the first wait to End), and after
// kShowAfterMs without an answer (or since the window began to end) the waiting window
// appears with the terminal's line. Shown already when the running program says that its
// window is ending, the window says that instead; when a new window is asked after that one
// ended, it closes until that one too has not answered for kShowAfterMs.
class LaterStartWait : public platform::HandOverWait {
public:
    static constexpr int kShowAfterMs = 2000;

    // `prepare` loads the texts and paints the pictures before the window is made.
    explicit LaterStartWait(std::function<void()> prepare);
    ~LaterStartWait() override;

    void Waiting(const std::vector<std::string>& paths, long firstPid, std::function<void()> interrupt) override;
    // While the window writes its photos, the waiting window opens beside the run's progress (or
    // under or over it), where the refusal says the run shows it. Waiting for a window's end, it
    // opens without the keyboard, which stays with that window's question or note.
    void Ending(const std::vector<std::string>& paths, long firstPid, const platform::ForwardReply& refusal) override;
    void Answered() override;
    void Pause(int ms) override;
    bool Stopped() const override { return stopped_; }

    // The hand-over is over: the window closes and the event loop is let go of.
    void End();
    WaitingWindow* Window() const { return window_; }
    // The process waited for, as the window named it.
    long FirstPid() const { return firstPid_; }
    // How long after the start of the wait it ended the window first appeared; none while it
    // has not.
    std::optional<std::chrono::milliseconds> ShownAfter() const { return shownAfter_; }

private:
    void Wait(const std::vector<std::string>& paths, long firstPid, WaitingFor what);
    void Show();
    void Stop();

    std::function<void()> prepare_;
    std::unique_ptr<wxGUIEventLoop> loop_;
    std::unique_ptr<wxEventLoopActivator> active_;
    wxTimer showTimer_;
    WaitingWindow* window_ = nullptr;
    std::vector<std::string> paths_;
    long firstPid_ = 0;
    WaitingFor what_ = WaitingFor::Answer;
    std::optional<wxRect> runArea_;  // where the window waited for shows its run's progress
    std::chrono::steady_clock::time_point waitBegan_;
    std::optional<std::chrono::milliseconds> shownAfter_;
    std::function<void()> interrupt_;
    bool stopped_ = false;
};
