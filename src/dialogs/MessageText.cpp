#include "dialogs/MessageText.h"

#include <wx/arrstr.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <utility>

#include "controls/KeyboardFocus.h"
#include "controls/LineBreaking.h"

namespace {

// A cache of the message shown and the one before it: what is found in the older is kept on.
template <class Key, class Value, class Make>
const Value& Kept(std::map<Key, Value> (&generations)[2], const Key& key, const Make& make) {
    if (const auto now = generations[0].find(key); now != generations[0].end()) return now->second;
    if (const auto before = generations[1].find(key); before != generations[1].end())
        return generations[0].emplace(key, before->second).first->second;
    return generations[0].emplace(key, make()).first->second;
}

// A line's extent in the label's font; an empty line is a line's height and no width.
wxSize LineExtent(const wxStaticText& label, const wxFont& font, const wxString& line) {
    int w = 0, h = 0;
    label.GetTextExtent(line.empty() ? wxString("Ag") : line, &w, &h, nullptr, nullptr, &font);
    return wxSize(line.empty() ? 0 : w, h);
}

template <class Key, class Value>
void Turn(std::map<Key, Value> (&generations)[2]) {
    generations[1] = std::move(generations[0]);
    generations[0].clear();
}

}  // namespace

// What the panel scrolls: the frame's inset round a window that clips the label, which moves
// up as the text scrolls. It is the window that takes the keyboard (a panel is no Tab stop).
class MessageText::View : public wxControl {
public:
    View(MessageText* owner, const wxColour& background, const wxColour& foreground)
        : owner_(owner), foreground_(foreground) {
        Create(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "messageView");
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetBackgroundColour(background);
        clip_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "messageClip");
        clip_->SetBackgroundColour(background);
        clip_->SetCanFocus(false);  // a click on the lines leaves the keyboard where it was
        SetCanFocus(false);
        Bind(wxEVT_PAINT, &View::OnPaint, this);
        Bind(wxEVT_KEY_DOWN, &View::OnKey, this);
        const auto frame = [this](wxFocusEvent& event) {
            event.Skip();
            Refresh(false);  // the frame comes and goes with the keyboard
        };
        Bind(wxEVT_SET_FOCUS, frame);
        Bind(wxEVT_KILL_FOCUS, frame);
        Bind(wxEVT_MOUSEWHEEL, &View::OnWheel, this);
        clip_->Bind(wxEVT_MOUSEWHEEL, &View::OnWheel, this);
        Bind(wxEVT_LEFT_DOWN, &View::OnPress, this);
        clip_->Bind(wxEVT_LEFT_DOWN, &View::OnPress, this);
    }

    wxWindow* Clip() const { return clip_; }

    // The lines' extent; the view wants them whole, with the inset.
    void SetLines(const wxSize& lines, bool scrolls) {
        lines_ = lines;
        SetMinSize(lines + wxSize(2 * kInset, 2 * kInset));
        SetCanFocus(scrolls);
        PlaceLabel();
    }

    bool AcceptsFocus() const override { return owner_->Scrolls() && wxControl::AcceptsFocus(); }
    bool AcceptsFocusFromKeyboard() const override { return owner_->Scrolls(); }

    // The panel scrolls its content by this call: the label moves within the clip, which
    // keeps the text out of the frame's inset.
    void ScrollWindow(int, int, const wxRect*) override { PlaceLabel(); }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override {
        wxControl::DoSetSize(x, y, width, height, sizeFlags);
        const wxSize size = GetSize();
        clip_->SetSize(kInset, kInset, std::max(size.x - 2 * kInset, 0), std::max(size.y - 2 * kInset, 0));
        PlaceLabel();
    }

private:
    void PlaceLabel() {
        if (wxStaticText* label = owner_->GetLines())
            label->SetSize(0, -owner_->GetViewStart().y, std::max(lines_.x, clip_->GetSize().x), lines_.y);
        Refresh(false);
    }

    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        if (!HasFocus()) return;
        // A dotted frame in the text's colour, as the message's buttons show theirs.
        dc.SetPen(wxPen(foreground_, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        const wxSize size = GetSize();
        dc.DrawRectangle(1, 1, size.x - 2, size.y - 2);
    }

    void OnKey(wxKeyEvent& event) {
        if (event.HasModifiers()) {
            event.Skip();
            return;
        }
        const int line = owner_->GetLines()->GetCharHeight();
        const int at = owner_->GetViewStart().y;
        const int page = std::max(GetSize().y - 2 * kInset - line, line);  // a line of the last page stays
        int to = at;
        switch (controls::MainKeyCode(event.GetKeyCode())) {
        case WXK_UP: to = at - line; break;
        case WXK_DOWN: to = at + line; break;
        case WXK_PAGEUP: to = at - page; break;
        case WXK_PAGEDOWN: to = at + page; break;
        case WXK_HOME: case WXK_NUMPAD_HOME: to = 0; break;
        case WXK_END: case WXK_NUMPAD_END: to = owner_->GetVirtualHeight(); break;
        default: event.Skip(); return;
        }
        owner_->ScrollTo(to);
    }

    void OnWheel(wxMouseEvent& event) {
        if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() == 0) return;
        const int line = owner_->GetLines()->GetCharHeight();
        const int lines = event.GetWheelRotation() * std::max(event.GetLinesPerAction(), 1) / event.GetWheelDelta();
        owner_->ScrollTo(owner_->GetViewStart().y - lines * line);
    }

    // Pressing the lines drags their window, as pressing the window's own surface does: the
    // window takes the press (and with it the mouse).
    void OnPress(wxMouseEvent& event) {
        event.Skip();
        wxWindow* top = wxGetTopLevelParent(this);
        const auto* from = static_cast<wxWindow*>(event.GetEventObject());
        if (!top || !from) return;
        wxMouseEvent press(event);
        press.SetPosition(top->ScreenToClient(from->ClientToScreen(event.GetPosition())));
        press.SetEventObject(top);
        top->GetEventHandler()->ProcessEvent(press);
    }

    MessageText* owner_;
    wxColour foreground_;
    wxPanel* clip_ = nullptr;
    wxSize lines_;
};

MessageText::MessageText(wxWindow* parent, const wxColour& background, const wxColour& foreground,
                         const wxFont& font, bool lightBar)
    : ScrollPanel(parent, lightBar ? 1 : 0, false) {
    SetBackgroundColour(background);
    view_ = new View(this, background, foreground);
    label_ = new wxStaticText(view_->Clip(), wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    label_->SetForegroundColour(foreground);
    label_->SetFont(font);
    SetContentWindow(view_);
}

wxWindow* MessageText::GetKeyWindow() const { return view_; }

wxString MessageText::Wrapped(const wxString& text, int width) {
    const linebreak::Measure measure = linebreak::MeasureIn(*label_);
    wxString out;
    bool first = true;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        if (!std::exchange(first, false)) out += '\n';
        out += Kept(wrapped_, std::make_pair(paragraph, width),
                    [&] { return linebreak::Wrapped(paragraph, width, measure); });
    }
    return out;
}

wxSize MessageText::Extent(const wxString& lines) {
    // Line by line: the toolkit's own best size of a label changes once it has been laid out
    // (shown a second time, three lines measured as two).
    const wxFont font = label_->GetFont();
    wxSize extent(0, 0);
    for (const wxString& line : wxSplit(lines, '\n', '\0')) {
        const wxSize size = Kept(extents_, line, [&] { return LineExtent(*label_, font, line); });
        extent.x = std::max(extent.x, size.x);
        extent.y += size.y;
    }
    extent.y = std::max(extent.y, 1);
    return extent;
}

void MessageText::SetMessage(const wxString& text, int width, int maxHeight) {
    Turn(wrapped_);
    Turn(extents_);
    const int room = std::max(width - 2 * kInset, 1);
    wxString shown = Wrapped(text, room);
    wxSize lines = Extent(shown);
    scrolls_ = lines.y + 2 * kInset > maxHeight;
    if (scrolls_) {
        shown = Wrapped(text, std::max(room - GetScrollBarWidth(), 1));
        lines = Extent(shown);
    }
    // As text: a '&' in a name is no mnemonic.
    label_->SetLabelText(shown);
    best_ = wxSize(lines.x + 2 * kInset + (scrolls_ ? GetScrollBarWidth() : 0),
                   scrolls_ ? maxHeight : lines.y + 2 * kInset);
    view_->SetLines(lines, scrolls_);
    SetMinSize(best_);
    InvalidateBestSize();
    ScrollTo(0);
    UpdateLayout();
}

int MessageText::TextHeight() const {
    const wxFont font = label_->GetFont();
    int height = 0;
    for (const wxString& line : wxSplit(label_->GetLabelText(), '\n', '\0'))
        height += LineExtent(*label_, font, line).y;
    return std::max(height, 1);
}

wxSize MessageText::DoGetBestSize() const { return best_; }
