#include "IPMHost/ApertureProgressBar.h"

#include "controls/FontHelper.h"
#include "controls/KeyboardFocus.h"
#include "controls/Localization.h"
#include "controls/Palette.h"
#include "controls/ProgressBar.h"
#include "controls/TextualButton.h"
#include "dialogs/MessageDialog.h"
#include "dialogs/MessageText.h"
#include "dialogs/WindowGeometry.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/arrstr.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

const wxColour kBackground = skin::colour::kArea;

}  // namespace

ApertureProgressBar::ApertureProgressBar(wxWindow* parent, const BatchRun::Setup& setup)
    // No caption and no border: the toolkit's "no border", so that no window manager
    // frames it (a framed dialog is shown late and reports passing sizes meanwhile).
    : wxDialog(parent, wxID_ANY, "Progress", wxDefaultPosition,
               wxSize(progresslayout::kWidth, progresslayout::kBaseHeight), wxBORDER_NONE, "Progress"),
      paintGuard_(this) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(kBackground);
    bar_ = new ProgressBar(this, wxID_ANY);
    ok_ = new TextualButton(this, wxID_OK, Translate("@IPMHost.Processing.OK.Label"), wxString(), 0, "TxtBtn");
    retry_ = new TextualButton(this, kBatchRetryId, Translate("@IPMHost.Processing.Retry.Label"), wxString(), 0, "TxtBtn");
    skip_ = new TextualButton(this, kBatchSkipId, Translate("@IPMHost.Processing.Skip.Label"), wxString(), 0, "TxtBtn");
    message_ = new MessageText(this, kBackground, *wxWHITE, FontHelper::DefaultControlFont(), false);
    ok_->Hide();
    retry_->Hide();
    skip_->Hide();
    message_->Hide();
    // A message's keys reach the dialog through its focused button, which shows a ring; the
    // toolkit gives a drawn control no keyboard focus of its own.
    for (TextualButton* b : {ok_, retry_, skip_}) {
        b->SetKeyboardStop(true);
        b->Bind(wxEVT_KEY_UP, [this, b](wxKeyEvent& event) {
            const bool pressedHere = event.GetKeyCode() == WXK_SPACE && spacePressed_ == b;
            if (event.GetKeyCode() == WXK_SPACE) spacePressed_ = nullptr;
            if (!pressedHere) {
                event.Skip();
                return;
            }
            wxCommandEvent click(wxEVT_BUTTON, b->GetId());
            click.SetEventObject(b);
            b->GetEventHandler()->ProcessEvent(click);
        });
    }
    // Lends the pool: from here on images decode into buffers of their own.
    run_ = std::make_unique<BatchRun>(setup);

    // Wide enough for the longest progress line and for Skip beside Retry.
    const wxFont font = FontHelper::MakeFont(10, true);
    for (const int current : {0, setup.imageCount}) {
        wxString line = Translate(setup.imageCount == 1 ? "@IPMHost.Processing.SingleImage.InitialText"
                                                        : "@IPMHost.Processing.MultipleImages.Progress");
        line.Replace("%current", wxString::Format("%d", std::max(current, 1)));
        line.Replace("%total", wxString::Format("%d", setup.imageCount));
        int w = 0, h = 0;
        GetTextExtent(line, &w, &h, nullptr, nullptr, &font);
        parts_.textWidth = std::max(parts_.textWidth, w);
    }
    parts_.ok = ok_->GetBestSize();
    parts_.retry = retry_->GetBestSize();
    SetSize(progresslayout::Width(parts_), progresslayout::kBaseHeight);

    Bind(wxEVT_PAINT, &ApertureProgressBar::OnPaint, this);
    Bind(wxEVT_SIZE, &ApertureProgressBar::OnSize, this);
    Bind(wxEVT_SHOW, &ApertureProgressBar::OnShow, this);
    Bind(wxEVT_ACTIVATE, &ApertureProgressBar::OnActivate, this);
    Bind(wxEVT_IDLE, &ApertureProgressBar::OnIdle, this);
    Bind(wxEVT_CHAR_HOOK, &ApertureProgressBar::OnKey, this);
    Bind(wxEVT_BUTTON, &ApertureProgressBar::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &ApertureProgressBar::OnRetry, this, kBatchRetryId);
    Bind(wxEVT_BUTTON, &ApertureProgressBar::OnSkip, this, kBatchSkipId);
    Bind(wxEVT_BUTTON, &ApertureProgressBar::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &ApertureProgressBar::OnClose, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        guardPassed_ = true;
        if (stepDue_) wxWakeUpIdle();
    });
    CentreOverParent();
}

ApertureProgressBar::~ApertureProgressBar() = default;

wxStaticText* ApertureProgressBar::GetMessageText() const { return message_->GetLines(); }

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

// The size asked for is the size laid out: never narrower or lower than the content, and
// never taken from what the toolkit reports back on its way there.
void ApertureProgressBar::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    if (bar_ != nullptr) {
        if (width > 0) width = std::max(width, progresslayout::Width(parts_));
        if (height > 0) height = std::max(height, progresslayout::Height(parts_, messageHeight_));
    }
    wxDialog::DoSetSize(x, y, width, height, sizeFlags);
    const wxSize was = wanted_;
    if (width > 0) wanted_.x = width;
    if (height > 0) wanted_.y = height;
    if (wanted_ != was) sizeRetries_ = 0;
    if (bar_ != nullptr) Relayout();
}

// A window manager's answer to an earlier request (the strip shrunk as the run went on) can
// reach the toolkit after the next one (grown for a message) and leave the dialog at the old
// size, its buttons out of sight: the size asked for is asked again, a few times at most in
// case a window manager keeps another.
void ApertureProgressBar::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (wanted_.x <= 0 || wanted_.y <= 0 || GetSize() == wanted_ || sizeRetries_ >= kSizeRetries) return;
    ++sizeRetries_;
    CallAfter([this] {
        if (GetSize() != wanted_) SetSize(wanted_);
    });
}

void ApertureProgressBar::CentreOverParent() { Move(geometry::CentredOver(GetParent(), wanted_).GetPosition()); }

void ApertureProgressBar::Relayout() {
    const bool message = run_ && run_->MessageState() != BatchRun::kNoMessage;
    const progresslayout::Layout l = progresslayout::Place(wanted_, parts_, message, messageHeight_);
    bar_->SetSize(l.bar);
    if (message) {
        ok_->SetSize(l.ok);
        retry_->SetSize(l.retry);
        skip_->SetSize(run_->RetryOffered() ? l.skip : l.retry);  // alone, where OK would stand
        // The lines stand where the layout puts them; the frame's room lies round them.
        message_->SetSize(wxRect(l.message).Inflate(MessageText::kInset));
    }
    Refresh();
}

void ApertureProgressBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(kBackground));
    dc.Clear();
    if (!painted_) {
        painted_ = true;
        if (stepDue_) wxWakeUpIdle();  // the run's first step waited for this
    }
    const wxString& text = run_->ProgressText();
    if (text.empty()) return;
    dc.SetFont(FontHelper::MakeFont(10, true));
    const int h = dc.GetTextExtent(text).y;
    const wxPoint at = bar_->GetPosition();
    // A dark shadow under light grey text.
    dc.SetTextForeground(skin::colour::kProgressLabelShadow);
    dc.DrawText(text, at.x, at.y - 14 - h);
    dc.SetTextForeground(skin::colour::kLabelPale);
    dc.DrawText(text, at.x, at.y - 13 - h);
}

void ApertureProgressBar::OnShow(wxShowEvent& event) {
    event.Skip();
    if (!event.IsShown()) return;
    // Over the main window where it is now.
    CentreOverParent();
    // Being shown starts the run as well: a window manager may never activate the dialog
    // (or none runs), and the run must not wait for it.
    Begin();
}

void ApertureProgressBar::OnActivate(wxActivateEvent& event) {
    event.Skip();
    if (event.GetActive()) Begin();
}

void ApertureProgressBar::Begin() {
    if (started_) return;
    started_ = true;
    run_->Begin();
    bar_->SetValue(0.0);
    Refresh();
    paintGuard_.StartOnce(paintGuardMs_);
    ScheduleStep();
}

void ApertureProgressBar::ScheduleStep() {
    stepDue_ = true;
    wxWakeUpIdle();
}

// One unit of work per idle turn: the toolkit paints and takes input between steps.
void ApertureProgressBar::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (!stepDue_ || ended_ || (!painted_ && !guardPassed_)) return;
    stepDue_ = false;
    Follow(run_->Step());
    if (stepDue_) event.RequestMore();
}

void ApertureProgressBar::ShowProgress() {
    bar_->SetValue(run_->Progress());
    Refresh();
}

void ApertureProgressBar::Follow(BatchRun::Next next) {
    ShowProgress();
    switch (next) {
    case BatchRun::Next::Step:
        ScheduleStep();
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
    const bool retryOrSkip = run_->MessageState() == BatchRun::kRetryOrSkip;
    ok_->Show(!retryOrSkip);
    retry_->Show(run_->RetryOffered());
    skip_->Show(retryOrSkip);
    // Broken into lines here (the toolkit breaks only at spaces, and a path has none); lines
    // taller than the work area leaves them scroll, and the buttons stay on the screen.
    constexpr int kIn = MessageText::kInset;
    const int most = progresslayout::MessageRoom(parts_, geometry::WorkArea(this).height);
    message_->SetMessage(run_->MessageText(), progresslayout::Place(wanted_, parts_, true, 0).wrap + 2 * kIn,
                         std::max(most, 3 * message_->GetLines()->GetCharHeight()) + 2 * kIn);
    message_->Show();
    messageHeight_ = message_->GetBestSize().y - 2 * kIn;
    SetSize(wanted_.x, progresslayout::Height(parts_, messageHeight_));
    CentreOverParent();
    // The keys reach the dialog through its focused child: the button Return answers, Skip
    // where the message says Retry cannot succeed.
    switch (BatchRun::AnswerOfKey(run_->MessageState(), run_->RetryMayWork(), false)) {
    case BatchRun::KeyAnswer::Retry: retry_->SetFocus(); break;
    case BatchRun::KeyAnswer::Skip: skip_->SetFocus(); break;
    default: ok_->SetFocus(); break;
    }
}

void ApertureProgressBar::HideMessage() {
    ok_->Hide();
    retry_->Hide();
    skip_->Hide();
    message_->Hide();
    messageHeight_ = 0;
    SetSize(wanted_.x, progresslayout::kBaseHeight);
    CentreOverParent();
}

// An answer to a message: a further message (a Retry that failed again) keeps the
// message's layout; otherwise the dialog shrinks back and the run goes on.
void ApertureProgressBar::Answer(BatchRun::Next next) {
    if (next != BatchRun::Next::WaitUser) HideMessage();
    Follow(next);
}

void ApertureProgressBar::OnOk(wxCommandEvent&) {
    if (run_->MessageState() != BatchRun::kImageFailed && run_->MessageState() != BatchRun::kLeftBehind) return;
    Answer(run_->Acknowledge());
}

void ApertureProgressBar::OnRetry(wxCommandEvent&) {
    if (!run_->RetryOffered()) return;
    Answer(run_->Retry());
}

void ApertureProgressBar::OnSkip(wxCommandEvent&) {
    if (run_->MessageState() != BatchRun::kRetryOrSkip) return;
    Answer(run_->Skip());
}

void ApertureProgressBar::OnKey(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    // Space presses the focused button once it is let go, as on every other message: a held
    // key repeats its presses, and a release whose press went elsewhere presses nothing.
    if (code == WXK_SPACE && !event.HasAnyModifiers()) {
        spacePressed_ = nullptr;
        for (TextualButton* b : {ok_, retry_, skip_})
            if (b == event.GetEventObject() && b->IsShown()) spacePressed_ = b;
        if (!spacePressed_) event.Skip();
        return;
    }
    if (code == WXK_TAB && !event.ControlDown() && !event.AltDown()) {
        // The ring goes round the message's buttons (and its text, while that scrolls), never
        // out of the dialog (where the toolkit's own Tab would leave the keys with no window
        // to reach).
        wxWindow* focus = FindFocus();
        if (run_->MessageState() != BatchRun::kNoMessage)
            controls::MoveKeyboardFocus(focus && IsDescendant(focus) ? focus : static_cast<wxWindow*>(this),
                                        !event.ShiftDown());
        return;
    }
    const bool escape = code == WXK_ESCAPE;
    if (!escape && code != WXK_RETURN && code != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    if (TextualButton* framed = escape ? nullptr : FocusedButton()) {
        // Return presses the button with the ring, as Space does.
        wxCommandEvent click(wxEVT_BUTTON, framed->GetId());
        click.SetEventObject(framed);
        framed->GetEventHandler()->ProcessEvent(click);
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON);
    switch (BatchRun::AnswerOfKey(run_->MessageState(), run_->RetryMayWork(), escape)) {
    case BatchRun::KeyAnswer::Acknowledge: OnOk(click); break;
    case BatchRun::KeyAnswer::Retry: OnRetry(click); break;
    case BatchRun::KeyAnswer::Skip: OnSkip(click); break;
    case BatchRun::KeyAnswer::None: break;  // the run cannot be interrupted
    }
}

TextualButton* ApertureProgressBar::FocusedButton() const {
    const wxWindow* focus = FindFocus();
    for (TextualButton* b : {ok_, retry_, skip_})
        if (b == focus && b->IsShown()) return b;
    return nullptr;
}

// The run cannot be interrupted: Cancel and closing do nothing.
void ApertureProgressBar::OnCancel(wxCommandEvent&) {}
void ApertureProgressBar::OnClose(wxCloseEvent& event) {
    if (event.CanVeto()) event.Veto();
}
