// The batch dialog of the OK run: a borderless dark strip with the progress text and bar
// that steps the run once per posted event, so that it repaints between steps, and shows
// a failed image's message with OK, or Retry and Skip for a file that may not be written.
// It cannot be cancelled: Escape does nothing.
#pragma once

#include "IPMHost/BatchRun.h"

#include <wx/dialog.h>

class NotificationEvent;
class ProgressBar;
class TextualButton;
class wxStaticText;

inline constexpr int kBatchRetryId = 5116;
inline constexpr int kBatchSkipId = 5117;

class ApertureProgressBar : public wxDialog {
public:
    static constexpr int kBaseHeight = 102;

    ApertureProgressBar(wxWindow* parent, const BatchRun::Setup& setup);
    ~ApertureProgressBar() override;

    BatchRun& Run() { return *run_; }
    ProgressBar* GetProgressBar() const { return bar_; }
    wxStaticText* GetMessageText() const { return message_; }
    TextualButton* GetOkButton() const { return ok_; }
    TextualButton* GetRetryButton() const { return retry_; }
    TextualButton* GetSkipButton() const { return skip_; }

    // The bar and the text as the run stands (each step ends with it).
    void ShowProgress();

    // Shows the dialog modally for the whole run; a run that could not start at all (no
    // filters) is told in a message afterwards. Answers the end code.
    static int RunModal(wxWindow* parent, const BatchRun::Setup& setup, int* exitStatus = nullptr);

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnStep(NotificationEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnRetry(wxCommandEvent& event);
    void OnSkip(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void Follow(BatchRun::Next next);
    void PostStep();
    void ShowMessage();
    void HideMessage();
    void Layout2();

    std::unique_ptr<BatchRun> run_;
    ProgressBar* bar_ = nullptr;
    TextualButton* ok_ = nullptr;
    TextualButton* retry_ = nullptr;
    TextualButton* skip_ = nullptr;
    wxStaticText* message_ = nullptr;
    bool started_ = false;
    bool ended_ = false;
};
