/*
 * Builds the strip of buttons along a dialog from a map of specs, making a control only for a kind
 * that has one. The constructor lays the row out over a fixed-height grey gradient, and OnPaint
 * draws that gradient together with the image number, which is text and not a control. Clicks pass
 * through OnButton, which may rewrite the event's id according to the checkbox before the parent
 * sees it. After construction, buttons are reached by the window names given to them there.
 */
#include "dialogs/DialogButtonPanel.h"

#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

#include <algorithm>
#include <vector>

#include "controls/CheckBox.h"
#include "controls/DialogButton.h"
#include "controls/Palette.h"
#include "controls/Separator.h"
#include "controls/SizeButton.h"
#include "controls/SizerPosition.h"

namespace {

// One pixel wide, one row per entry. The false skips clearing the image, since the loop sets every
// pixel.
wxImage Gradient(const std::vector<int>& rows) {
    wxImage image(1, static_cast<int>(rows.size()), false);
    for (int y = 0; y < image.GetHeight(); ++y) image.SetRGB(0, y, rows[y], rows[y], rows[y]);
    return image;
}

// The 34- and 39-pixel backgrounds; the bracketed triples of the design are pixels whose
// blue differs by one, kept as their red-green grey.
const wxImage& Background(bool compact) {
    static const wxImage small = Gradient({57, 48, 48, 48, 49, 49, 49, 50, 50, 50, 50, 51, 51, 51, 51, 52, 52,
                                           46, 47, 46, 46, 46, 48, 48, 49, 49, 50, 51, 51, 52, 52, 52, 52, 52});
    static const wxImage large = Gradient({65, 48, 48, 48, 48, 48, 49, 49, 49, 50, 50, 50, 50, 51, 51,
                                           51, 51, 52, 52, 46, 47, 46, 46, 46, 48, 48, 49, 49, 50, 51,
                                           51, 52, 52, 52, 52, 52, 52, 53, 53});
    return compact ? small : large;
}

}  // namespace

DialogButtonPanel::DialogButtonPanel(wxWindow* parent, const DialogButtonSpecMap& specs, int layoutFlags)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel") {
    // The margins and the gradient height together fix what is left for the buttons: 39 - 5 - 6 =
    // 28 pixels by default, 34 - 8 - 8 = 18 with bit 1, 34 - 3 - 3 = 28 with bit 2. Bit 1 wins
    // when both are set.
    int variant = 0, above = 5, below = 6;
    if (layoutFlags & 1) {
        variant = 2;
        above = below = 8;
    } else if (layoutFlags & 2) {
        above = below = 3;
    }
    background_ = Background((layoutFlags & 3) != 0);
    SetBackgroundColour(skin::colour::kButtonRow);
    const int height = background_.GetHeight();
    // Equal minimum and maximum heights keep the panel exactly as tall as its gradient, so
    // OnPaint's rows cover it; -1 leaves the width free.
    SetMinSize(wxSize(-1, height));
    SetMaxSize(wxSize(-1, height));

    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const auto spec = [&](int kind) -> const DialogButtonSpec* {
        const auto it = specs.find(kind);
        return it == specs.end() ? nullptr : it->second;
    };
    // Indexed by kind, so any kind passed to button() must stay below 17. Entries without a spec
    // stay null, which the code below tests for.
    DialogButton* made[17] = {};
    const auto button = [&](int kind, const char* name, int flags, int border, int skin) {
        const DialogButtonSpec* s = spec(kind);
        if (!s) return;
        auto* b = new DialogButton(this, s->id, s->label, s->tooltip, skin, wxDefaultPosition, wxDefaultSize, 0,
                                   "DlgBtn");
        // UpdateButton and EnableButton look the button up by this name, so changing it here
        // breaks their callers.
        b->SetName(name);
        if (kind == kOK || kind == kBrush || kind == kYes) b->Enable(s->enabled);
        if (kind == kYes) b->SetHighlighted(true);
        made[kind] = b;
        row->Add(b, 0, flags, border);
    };
    const auto separator = [&] {
        row->Add(new Separator(this, wxID_ANY, wxVERTICAL, 0), 0, wxEXPAND | wxALL, 2);
    };

    button(kHelp, "Help", wxEXPAND | wxLEFT, 4, variant);
    button(kPrefs, "Prefs", wxEXPAND | wxRIGHT, 4, variant);
    if (const DialogButtonSpec* s = spec(kNotAgain)) {
        notAgain_ = new CheckBox(this, s->id, s->label, false);
        notAgain_->SetName("checkBox");
        row->Add(notAgain_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 11);
    }
    if (spec(kPrev) || spec(kNext)) {
        // This stretching spacer and the one after the group share the spare width equally, which
        // centres the navigation between the left and right buttons.
        row->Add(0, 0, 1, wxEXPAND);
        auto* group = new wxBoxSizer(wxVERTICAL);
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        if (const DialogButtonSpec* s = spec(kPrev)) {
            prev_ = new DialogButton(this, s->id, s->label, s->tooltip, 0);
            prev_->SetName("Prev");
            line->Add(prev_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        }
        if (const DialogButtonSpec* s = spec(kImageNumber)) {
            imageNumber_ = s->label;
            int tw = 0, th = 0;
            GetTextExtent(imageNumber_, &tw, &th);
            // Holds a place in the line for the number that OnPaint draws. Its size comes from the
            // first text and is not measured again when SetImageNavigation changes it.
            marker_ = new SizerPosition(this, wxSize(tw + 4, th), true);
            line->Add(marker_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, tw + 4);
        }
        if (const DialogButtonSpec* s = spec(kNext)) {
            next_ = new DialogButton(this, s->id, s->label, s->tooltip, 0);
            next_->SetName("Next");
            line->Add(next_, 0, wxALIGN_CENTER_VERTICAL);
        }
        group->Add(line, 1, wxEXPAND);
        // Keeps the group's width in the row while the navigation is hidden.
        group->Add(line->CalcMin().x, 0);
        row->Add(group, 0, wxEXPAND);
    }
    row->Add(0, 0, 1, wxEXPAND);
    button(kCloseImage, "CloseImg", wxEXPAND | wxRIGHT, 4, variant);
    button(kSaveImage, "SaveImg", wxEXPAND | wxRIGHT, 4, variant);
    if (spec(kSaveImage) && spec(kCancel)) separator();
    button(kBrush, "Brush", wxEXPAND | wxLEFT | wxRIGHT, 4, variant);
    if (spec(kBrush) && spec(kCancel) && spec(kOK)) separator();
    button(kCancel, "Cancel", wxEXPAND | wxLEFT, 4, variant);
    button(kOK, "OK", wxEXPAND | wxRIGHT, 4, variant);
    button(kYes, "Yes", wxEXPAND | wxLEFT, 4, variant);
    button(kNo, "No", wxEXPAND | wxRIGHT, 4, variant);
    button(kClose, "Close", wxEXPAND | wxLEFT, 4, variant);

    if (auto* dialog = dynamic_cast<wxDialog*>(parent)) {
        if (made[kOK]) dialog->SetDefaultItem(made[kOK]);
        // Set after OK, so Yes becomes the default button when both exist.
        if (made[kYes]) dialog->SetDefaultItem(made[kYes]);
    }

    // The accepting and rejecting buttons share the widest one's width.
    int m = 0;
    for (int kind : {kBrush, kCancel, kOK, kYes, kNo})
        if (made[kind]) m = std::max(m, made[kind]->GetBestSize().x);
    // One button per role: No stands in for Cancel and Yes for OK. With best widths of 70 for
    // Cancel and 40 for OK, both become 70 wide; heights keep their own limits.
    for (DialogButton* b : {made[kBrush], made[kNo] ? made[kNo] : made[kCancel], made[kYes] ? made[kYes] : made[kOK]})
        if (b) {
            b->SetMinSize(wxSize(m, b->GetMinSize().y));
            b->SetMaxSize(wxSize(m, b->GetMaxSize().y));
        }

    column->Add(0, above);
    column->Add(row, 0, wxEXPAND);
    column->Add(0, below);
    outer->Add(column, 1, wxEXPAND);
    if (spec(kSize)) {
        // Only the vertical alignment: a horizontal box takes no right alignment.
        auto* grip = new SizeButton(this, spec(kSize)->id, parent, 0);
        grip->SetName("sizebtn");
        // Added beside the column, not inside it, so the margins above and below the row do not
        // lift the grip from the bottom edge.
        outer->Add(grip, 0, wxALIGN_BOTTOM);
    }
    SetSizer(outer);

    Bind(wxEVT_PAINT, &DialogButtonPanel::OnPaint, this);
    // OnPaint fills the whole area itself, so erasing first would only add flicker.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_BUTTON, &DialogButtonPanel::OnButton, this);
}

// Folds the ticked checkbox into the id, so the parent learns both from one value: a ticked
// wxID_NO becomes wxID_NOTOALL, while an id outside the four pairs, such as wxID_HELP, passes
// unchanged.
int DialogButtonPanel::ResultId(int id, bool notAgainTicked) {
    if (!notAgainTicked) return id;
    if (id == wxID_OK || id == wxID_YES) return wxID_YESTOALL;
    if (id == wxID_CANCEL || id == wxID_NO) return wxID_NOTOALL;
    return id;
}

void DialogButtonPanel::OnButton(wxCommandEvent& event) {
    // The id is changed in the event itself, so with the box ticked a parent handler bound to
    // wxID_OK alone is not reached; it has to handle wxID_YESTOALL too. Without a checkbox the id
    // stays as it is.
    event.SetId(ResultId(event.GetId(), notAgain_ && notAgain_->GetValue()));
    event.Skip();  // on to the parent window
}

// Does nothing unless both buttons were made. The flag also tells OnPaint whether to draw the
// number, hence the refresh after the layout.
void DialogButtonPanel::ShowImageNavigation(bool show) {
    if (!prev_ || !next_) return;
    navigationShown_ = show;
    prev_->Show(show);
    next_->Show(show);
    Layout();
    Refresh(false);
}

void DialogButtonPanel::SetImageNavigation(bool previousEnabled, bool nextEnabled, const wxString& text) {
    if (!prev_ || !next_) return;
    prev_->Enable(previousEnabled);
    next_->Enable(nextEnabled);
    imageNumber_ = text;
    // The number is painted by the panel, so new text shows only after a repaint.
    Refresh(false);
}

void DialogButtonPanel::UpdateButton(const wxString& name, const wxString& label, const wxString& tooltip,
                                     bool enabled) {
    // The search stays within this panel, so an equally named control elsewhere in the dialog is
    // not touched. An unknown name is ignored.
    wxWindow* window = FindWindowByName(name, this);
    if (!window) return;
    window->SetLabel(label);
    window->SetToolTip(tooltip);
    window->Enable(enabled);
}

void DialogButtonPanel::EnableButton(const wxString& name, bool enabled) {
    if (wxWindow* window = FindWindowByName(name, this)) window->Enable(enabled);
}

// Centres the current text on the marker, in the panel's coordinates: a marker 34 wide and a text
// 30 wide give an offset of 2. Empty when there is no marker or no text.
wxRect DialogButtonPanel::ImageNumberRect() const {
    if (!marker_ || imageNumber_.empty()) return wxRect();
    int tw = 0, th = 0;
    GetTextExtent(imageNumber_, &tw, &th);
    const wxPoint at = marker_->GetPosition();
    return wxRect(at.x + (marker_->GetMarkerSize().x - tw) / 2, at.y, tw, th);
}

void DialogButtonPanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const int width = GetClientSize().x;
    // With a pen, each one-pixel rectangle would be drawn as an outline in the pen's colour
    // instead of its row's grey.
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int i = 0; i < background_.GetHeight(); ++i) {
        dc.SetBrush(wxBrush(wxColour(background_.GetRed(0, i), background_.GetGreen(0, i), background_.GetBlue(0, i))));
        dc.DrawRectangle(0, i, width, 1);
    }
    if (!imageNumber_.empty() && navigationShown_ && marker_) {
        const wxRect r = ImageNumberRect();
        dc.SetFont(GetFont());
        dc.SetTextForeground(skin::colour::kImageNumber);
        dc.DrawText(imageNumber_, r.GetPosition());
    }
}
