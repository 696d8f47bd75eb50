// The batch dialog of the OK run: a borderless dark strip over the main window with the
// progress text and bar, showing a failed image's message (or where a new file of the run's
// was left) with OK, or Retry and Skip for a file that cannot be replaced (Skip alone where
// the message says no room made on the photo's disk can help); the dialog grows
// to hold every line of the message, up to the height of the work area, beyond which the
// message scrolls and the buttons stay on the screen. It cannot be cancelled: Escape does
// nothing while the run flows. A message takes the keyboard with a ring on the button of its
// likely answer (OK, Retry; Skip where the message says Retry cannot succeed): Return and
// Space press the button with the ring, Tab moves the ring, Escape answers with the button
// that changes nothing (OK, Skip).
//
// The run goes one step at a time when the toolkit is idle, so painting and input are
// handled between steps (a chain of posted events would keep the toolkit from both until
// the run ended), and its first step waits until the dialog has been painted once.
#pragma once

#include "IPMHost/BatchRun.h"
#include "IPMHost/ProgressDialogLayout.h"

#include <wx/dialog.h>
#include <wx/timer.h>

class MessageText;
class ProgressBar;
class TextualButton;
class wxStaticText;

inline constexpr int kBatchRetryId = 5116;
inline constexpr int kBatchSkipId = 5117;

class ApertureProgressBar : public wxDialog {
public:
    static constexpr int kBaseHeight = progresslayout::kBaseHeight;

    ApertureProgressBar(wxWindow* parent, const BatchRun::Setup& setup);
    ~ApertureProgressBar() override;

    BatchRun& Run() { return *run_; }
    ProgressBar* GetProgressBar() const { return bar_; }
    // The message's lines, and the area that shows them.
    wxStaticText* GetMessageText() const;
    MessageText* GetMessageArea() const { return message_; }
    TextualButton* GetOkButton() const { return ok_; }
    TextualButton* GetRetryButton() const { return retry_; }
    TextualButton* GetSkipButton() const { return skip_; }
    // The size the dialog asked for last; its parts are laid out in it.
    wxSize GetWantedSize() const { return wanted_; }
    bool HasPainted() const { return painted_; }
    // How long the run waits for the first paint before it starts without one (a window
    // manager may hold the dialog unmapped); set before the dialog is shown.
    void SetPaintGuard(int ms) { paintGuardMs_ = ms; }

    // The bar and the text as the run stands (each step ends with it).
    void ShowProgress();

    // Shows the dialog modally for the whole run; a run that could not start at all (no
    // filters) is told in a message afterwards. Answers the end code.
    static int RunModal(wxWindow* parent, const BatchRun::Setup& setup, int* exitStatus = nullptr);

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnShow(wxShowEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnRetry(wxCommandEvent& event);
    void OnSkip(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // The first show or activation: the run begins, its first step once painted.
    void Begin();
    void Follow(BatchRun::Next next);
    void ScheduleStep();
    void Answer(BatchRun::Next next);
    // The shown button that has the keyboard, if any.
    TextualButton* FocusedButton() const;
    void ShowMessage();
    void HideMessage();
    void Relayout();
    // Centred over the main window (over the screen without one).
    void CentreOverParent();

    std::unique_ptr<BatchRun> run_;
    ProgressBar* bar_ = nullptr;
    TextualButton* ok_ = nullptr;
    TextualButton* retry_ = nullptr;
    TextualButton* skip_ = nullptr;
    MessageText* message_ = nullptr;
    TextualButton* spacePressed_ = nullptr;  // the button Space went down on; it answers when let go
    progresslayout::Parts parts_;
    wxSize wanted_;
    int messageHeight_ = 0;
    bool started_ = false;
    bool ended_ = false;
    bool painted_ = false;
    bool stepDue_ = false;
    // A dialog that is never exposed (a window manager that keeps it unmapped) must not
    // hold the run: after this guard the steps go on unpainted.
    wxTimer paintGuard_;
    bool guardPassed_ = false;
    int paintGuardMs_ = 3000;
    // Times the size asked for was asked again after the toolkit reported another.
    static constexpr int kSizeRetries = 3;
    int sizeRetries_ = 0;
};
