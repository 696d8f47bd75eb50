#include "IPMHost/ApertureProgressBar.h"

#include "controls/Buttons.h"
#include "controls/FontHelper.h"
#include "controls/Localization.h"
#include "controls/SmallControls.h"
#include "core/NotificationEvent.h"
#include "dialogs/MessageDialog.h"

#include <wx/dcbuffer.h>
#include <wx/stattext.h>

namespace {
const wxColour kBackground(41, 41, 41);
}

ApertureProgressBar::ApertureProgressBar(wxWindow* parent, const BatchRun::Setup& setup)
    : wxDialog(parent, wxID_ANY, "Progress", wxPoint(0, 0), wxSize(330, kBaseHeight), 0, "Progress") {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(kBackground);
    bar_ = new ProgressBar(this, wxID_ANY);
    ok_ = new TextualButton(this, wxID_OK, Translate("@IPMHost.Processing.OK.Label"), wxString(), 0, "TxtBtn");
    retry_ = new TextualButton(this, kBatchRetryId, Translate("@IPMHost.Processing.Retry.Label"), wxString(), 0, "TxtBtn");
    skip_ = new TextualButton(this, kBatchSkipId, Translate("@IPMHost.Processing.Skip.Label"), wxString(), 0, "TxtBtn");
    message_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    message_->SetForegroundColour(*wxWHITE);
    message_->SetFont(FontHelper::DefaultControlFont());
    ok_->Hide();
    retry_->Hide();
    skip_->Hide();
    message_->Hide();
    const wxSize size = GetSize();
    bar_->SetSize(23, size.y - 42, size.x - 46, 19);
    // Lends the pool: from here on images decode into buffers of their own.
    run_ = std::make_unique<BatchRun>(setup);
    Bind(wxEVT_PAINT, &ApertureProgressBar::OnPaint, this);
    Bind(wxEVT_ACTIVATE, &ApertureProgressBar::OnActivate, this);
    // Being shown starts the run as well: a window manager may never activate the dialog
    // (or none runs), and the run must not wait for it.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        wxActivateEvent shown(wxEVT_ACTIVATE, event.IsShown(), GetId());
        OnActivate(shown);
        event.Skip();
    });
    Bind(EVT_NOTIFICATION, &ApertureProgressBar::OnStep, this, kNotifyPreview);
    Bind(wxEVT_BUTTON, &ApertureProgressBar::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &ApertureProgressBar::OnRetry, this, kBatchRetryId);
    Bind(wxEVT_BUTTON, &ApertureProgressBar::OnSkip, this, kBatchSkipId);
    Bind(wxEVT_BUTTON, &ApertureProgressBar::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &ApertureProgressBar::OnClose, this);
    CentreOnParent(wxBOTH);
}

ApertureProgressBar::~ApertureProgressBar() = default;

int ApertureProgressBar::RunModal(wxWindow* parent, const BatchRun::Setup& setup, int* exitStatus) {
    ApertureProgressBar dialog(parent, setup);
    const int code = dialog.ShowModal();
    if (exitStatus) *exitStatus = dialog.Run().ExitStatus();
    if (code == kBatchEndNoFilters && !dialog.Run().MessageText().empty()) {
        MessageDialog message(parent, Translate("@IPMHost.WarningsErrors.TitleError"), dialog.Run().MessageText(), 0);
        message.ShowModal();
    }
    return code;
}

void ApertureProgressBar::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxDialog::DoSetSize(x, y, width, height, sizeFlags);
    if (bar_ != nullptr) Layout2();
}

void ApertureProgressBar::Layout2() {
    const wxSize size = GetClientSize();
    const int W = size.x, H = size.y;
    if (run_ && run_->MessageState() != BatchRun::kNoMessage) {
        const wxSize ob = ok_->GetBestSize();
        ok_->SetSize(W - 23 - ob.x, H - 23 - ob.y, ob.x, ob.y);
        const wxSize rb = retry_->GetBestSize();
        retry_->SetSize(W - 23 - rb.x, H - 23 - rb.y, rb.x, rb.y);
        skip_->SetSize(retry_->GetPosition().x - 15 - rb.x, retry_->GetPosition().y, rb.x, rb.y);
        message_->SetLabel(run_->MessageText());
        message_->Wrap(W - 46);
        const wxSize mb = message_->GetBestSize();
        message_->SetSize(23, retry_->GetPosition().y - 10 - mb.y, W - 46, mb.y);
        bar_->SetSize(23, message_->GetPosition().y - 29, W - 46, 19);
    } else {
        bar_->SetSize(23, H - 42, W - 46, 19);
    }
    Refresh();
}

void ApertureProgressBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(kBackground));
    dc.Clear();
    const wxString& text = run_->ProgressText();
    if (text.empty()) return;
    dc.SetFont(FontHelper::MakeFont(10, true));
    const int h = dc.GetTextExtent(text).y;
    const wxPoint at = bar_->GetPosition();
    // A dark shadow under light grey text.
    dc.SetTextForeground(wxColour(0, 0, 1));
    dc.DrawText(text, at.x, at.y - 14 - h);
    dc.SetTextForeground(wxColour(173, 173, 173));
    dc.DrawText(text, at.x, at.y - 13 - h);
}

void ApertureProgressBar::OnActivate(wxActivateEvent& event) {
    if (event.GetActive() && !started_) {
        started_ = true;
        run_->Begin();
        bar_->SetValue(0.0);
        Refresh();
        PostStep();
    }
    event.Skip();
}

void ApertureProgressBar::PostStep() {
    wxQueueEvent(this, new NotificationEvent(EVT_NOTIFICATION, kNotifyPreview));
}

// One unit of work per event; the next is posted, so painting and other events run between.
void ApertureProgressBar::OnStep(NotificationEvent&) {
    if (ended_) return;
    Follow(run_->Step());
}

void ApertureProgressBar::ShowProgress() {
    bar_->SetValue(run_->Progress());
    Refresh();
}

void ApertureProgressBar::Follow(BatchRun::Next next) {
    ShowProgress();
    switch (next) {
    case BatchRun::Next::Step:
        PostStep();
        break;
    case BatchRun::Next::WaitUser:
        ShowMessage();
        break;
    case BatchRun::Next::End:
        ended_ = true;
        if (IsModal()) EndModal(run_->EndCode());
        break;
    }
}

void ApertureProgressBar::ShowMessage() {
    const bool protectedFile = run_->MessageState() == BatchRun::kWriteProtected;
    ok_->Show(!protectedFile);
    retry_->Show(protectedFile);
    skip_->Show(protectedFile);
    message_->SetLabel(run_->MessageText());
    message_->Wrap(GetClientSize().x - 46);
    message_->Show();
    const int height = kBaseHeight + message_->GetBestSize().y + retry_->GetBestSize().y + 20;
    SetSize(GetSize().x, height);
    Layout2();
}

void ApertureProgressBar::HideMessage() {
    ok_->Hide();
    retry_->Hide();
    skip_->Hide();
    message_->Hide();
    SetSize(GetSize().x, kBaseHeight);
    Layout2();
}

void ApertureProgressBar::OnOk(wxCommandEvent&) {
    if (run_->MessageState() != BatchRun::kImageFailed) return;
    const BatchRun::Next next = run_->Acknowledge();
    HideMessage();
    Follow(next);
}

void ApertureProgressBar::OnRetry(wxCommandEvent&) {
    if (run_->MessageState() != BatchRun::kWriteProtected) return;
    const BatchRun::Next next = run_->Retry();
    HideMessage();
    Follow(next);
}

void ApertureProgressBar::OnSkip(wxCommandEvent&) {
    if (run_->MessageState() != BatchRun::kWriteProtected) return;
    const BatchRun::Next next = run_->Skip();
    HideMessage();
    Follow(next);
}

// The run cannot be interrupted: Cancel (Escape) and closing do nothing.
void ApertureProgressBar::OnCancel(wxCommandEvent&) {}
void ApertureProgressBar::OnClose(wxCloseEvent& event) {
    if (event.CanVeto()) event.Veto();
}
