#include "dialogs/MessageDialog.h"

#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <limits>

#include "controls/BaseButton.h"
#include "controls/CheckBox.h"
#include "controls/Localization.h"
#include "controls/SkinArt.h"
#include "controls/TextCtrl.h"
#include "dialogs/DialogButtonPanel.h"
#include "dialogs/MessageText.h"
#include "dialogs/WindowGeometry.h"

namespace {
constexpr int kFromEnter = 2;  // the field's navigation event for Enter
}

int LayOutMessage(DialogBase* dialog, MessageText* text, const wxString& message, const wxBitmap& icon,
                  bool iconShown, wxWindow* field, wxWindow* buttons) {
    // The text keeps room round it for the keyboard's frame: the margins give that room back,
    // so the lines stand where a plain label's would.
    constexpr int kIn = MessageText::kInset;
    const int iconRoom = iconShown ? icon.GetWidth() + 17 : 0;
    auto* textRow = new wxBoxSizer(wxHORIZONTAL);
    textRow->Add(iconRoom, icon.GetHeight() + 2 * kIn);
    textRow->Add(text, 1);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(1, 22 - kIn, 0, wxEXPAND);
    column->Add(textRow, 0, wxEXPAND);
    if (field) {
        column->Add(0, 10 - kIn);
        column->Add(field, 1, wxEXPAND | wxLEFT | wxRIGHT, kIn);
    }
    column->Add(1, field ? 30 : 30 - kIn, 0, wxEXPAND);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(17 - kIn, 1, 0, wxEXPAND);
    body->Add(column, 1, wxEXPAND);
    body->Add(17 - kIn, 1, 0, wxEXPAND);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(body, 1, wxEXPAND);
    outer->Add(buttons, 0, wxEXPAND);
    dialog->SetContentSizer(outer);

    // The lines are broken to the width the first layout leaves them (the toolkit's own
    // wrapping breaks only at spaces: a long path, or Japanese, would run past the edge), and
    // the dialog fits round them.
    dialog->Layout();
    const int room =
        dialog->GetClientSize().x - dialog->GetSkin().LeftWidth() - dialog->GetSkin().RightWidth() - 34 - iconRoom;
    const int width = room > 0 ? room + 2 * kIn : std::numeric_limits<int>::max();
    FitMessage(dialog, text, message, width);
    dialog->CentreOnScreen(wxBOTH);
    return width;
}

void FitMessage(DialogBase* dialog, MessageText* text, const wxString& message, int width) {
    // Taller than the work area, the text scrolls within what the area leaves it, and the
    // buttons stay on the screen. Measured before the dialog takes its size: a shown dialog
    // that grew past the screen for a moment would be moved by the window manager.
    text->SetMessage(message, width, std::numeric_limits<int>::max());
    const int over = dialog->GetBestSize().y - geometry::WorkArea(dialog).height;
    if (over > 0) {
        // Never lower than a few lines, however small the screen.
        const int least = 3 * text->GetLines()->GetCharHeight() + 2 * MessageText::kInset;
        text->SetMessage(message, width, std::max(text->GetBestSize().y - over, least));
    }
    dialog->Fit();
}

void DrawMessageGround(wxDC& dc, const wxRect& r, const wxColour& ground, const wxBitmap* icon) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(skin::colour::kPanel));
    dc.DrawRectangle(r.x, r.y, r.width, 1);
    dc.DrawRectangle(r.x, r.y, 1, r.height);
    dc.DrawRectangle(r.x + r.width - 1, r.y, 1, r.height);
    dc.SetBrush(wxBrush(ground));
    dc.DrawRectangle(r.x + 1, r.y + 1, r.width - 2, r.height - 1);
    if (icon && icon->IsOk()) dc.DrawBitmap(*icon, r.x + 18, r.y + 20, true);
}

MessageDialog::MessageDialog() = default;

MessageDialog::MessageDialog(wxWindow* parent, const wxString& title, const wxString& message, int style_)
    : style(style_) {
    Create(parent, wxID_ANY, wxBitmap(), title, 1, wxDefaultPosition, wxDefaultSize, 0);
    SetBackgroundColour(skin::colour::kLightPage);
    icon = SkinArt::Bitmap(pictures::MessageDialog::icon, 1.0);

    text_ = new MessageText(this, GetBackgroundColour(), skin::colour::kLightDialogText, GetFont(), true);
    if (style == 6) textField = new TextCtrl(this, wxID_ANY, wxString());

    DialogButtonSpec ok{DialogButtonPanel::kOK, style == 6 ? wxID_YES : wxID_OK,
                        Translate("@CommonCtrl.DialogButtons.OK.Label"), wxString(), true};
    DialogButtonSpec cancel{DialogButtonPanel::kCancel, wxID_CANCEL, Translate("@CommonCtrl.DialogButtons.Cancel.Label"),
                            wxString(), true};
    DialogButtonSpec yes{DialogButtonPanel::kYes, wxID_YES, Translate("@CommonCtrl.DialogButtons.Yes.Label"),
                         wxString(), true};
    DialogButtonSpec no{DialogButtonPanel::kNo, wxID_NO, Translate("@CommonCtrl.DialogButtons.No.Label"), wxString(),
                        true};
    DialogButtonSpec notAgain{DialogButtonPanel::kNotAgain, wxID_ANY,
                              Translate("@CommonCtrl.DialogButtons.NotAgain.Label"), wxString(), true};
    DialogButtonSpecMap specs;
    switch (style) {
        case 0: case 1: specs[ok.kind] = &ok; break;
        case 2: case 3: case 6: specs[ok.kind] = &ok; specs[cancel.kind] = &cancel; break;
        case 4: case 5: specs[yes.kind] = &yes; specs[no.kind] = &no; break;
        default: break;  // no buttons: Escape and Enter still end it
    }
    if (style == 1 || style == 3 || style == 5) specs[notAgain.kind] = &notAgain;
    panel_ = new DialogButtonPanel(this, specs, 2);

    lineWidth_ = LayOutMessage(this, text_, message, icon, style != 6, textField, panel_);

    Bind(wxEVT_CHAR_HOOK, &MessageDialog::OnCharHook, this);
    Bind(wxEVT_NAVIGATION_KEY, &MessageDialog::OnNavigationKey, this);
    Bind(wxEVT_BUTTON, &MessageDialog::OnButton, this);
}

void MessageDialog::SetText(const wxString& text) {
    if (textField) textField->SetValue(text);
}

void MessageDialog::SetMessage(const wxString& message) {
    const wxRect was = GetRect();
    FitMessage(this, text_, message, lineWidth_);
    const wxSize size = GetSize();
    Move(geometry::FitInside(wxRect(was.GetPosition() + (was.GetSize() - size) / 2, size), geometry::WorkArea(this))
             .GetPosition());
    Refresh();
}

int MessageDialog::WrapWidth() const { return std::max(lineWidth_ - 2 * MessageText::kInset, 1); }

int MessageDialog::LinesShownWhole() const {
    // What the work area leaves the text once the rest of the dialog has its room, as FitMessage
    // finds it.
    const int rest = GetBestSize().y - text_->GetBestSize().y;
    const int room = geometry::WorkArea(this).height - rest - 2 * MessageText::kInset;
    int width = 0, line = 0;
    GetMessage()->GetTextExtent("Ag", &width, &line);
    return line > 0 ? std::max(room / line, 1) : 1;
}

wxStaticText* MessageDialog::GetMessage() const { return text_->GetLines(); }

wxString MessageDialog::GetText() const { return textField ? textField->GetValue() : wxString(); }

int MessageDialog::ShowTextEntryDialog(wxWindow* parent, const wxString& title, const wxString& message,
                                       wxString& text) {
    auto* dialog = new MessageDialog(parent, title, message, 6);
    dialog->SetText(text);
    const int result = dialog->ShowModal();
    text = dialog->GetText();
    dialog->Destroy();
    return result;
}

wxWindow* MessageDialog::GetDefaultButton() const {
    if (!panel_) return nullptr;
    return panel_->FindWindow(style == 4 || style == 5 || style == 6 ? wxID_YES : wxID_OK);
}

void MessageDialog::FocusFirstControl() {
    // The field with its text selected, so typing replaces a proposed name; else the
    // button Enter stands for.
    if (textField) textField->SetFocusFromKbd();
    else if (wxWindow* button = GetDefaultButton()) button->SetFocus();
}

void MessageDialog::DrawContent(wxDC& dc, const wxRect& r) {
    DrawMessageGround(dc, r, GetBackgroundColour(), style != 6 ? &icon : nullptr);
}

void MessageDialog::Finish(int id) {
    const CheckBox* box = panel_ ? panel_->GetNotAgainBox() : nullptr;
    EndModal(DialogButtonPanel::ResultId(id, box && box->GetValue()));
}

void MessageDialog::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
        Finish(wxID_CANCEL);
    } else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        wxWindow* focus = FindFocus();
        if (textField && focus && (focus == textField || textField->IsDescendant(focus))) {
            event.Skip();  // the field turns Enter into its navigation event
            return;
        }
        // A button the focus was moved to answers Enter as a click would.
        if (auto* button = dynamic_cast<BaseButton*>(focus); button && panel_ && panel_->IsDescendant(button)) {
            button->Click();
            return;
        }
        Finish(style >= 4 && style <= 6 ? wxID_YES : wxID_OK);
    } else {
        event.Skip();
    }
}

void MessageDialog::OnNavigationKey(wxNavigationKeyEvent& event) {
    if (textField && event.GetEventObject() == textField && event.GetId() == kFromEnter) {
        EndModal(wxID_OK);
        return;
    }
    event.Skip();
}

void MessageDialog::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case wxID_OK: case wxID_CANCEL: case wxID_YES: case wxID_NO: case wxID_YESTOALL: case wxID_NOTOALL:
            EndModal(event.GetId());
            break;
        default: event.Skip();
    }
}
