/*
 * Two single-line text boxes are built here around an EditText engine that holds and draws the
 * text, while the controls own the frame, the focus and the layout. In both, the engine is created
 * after the window, pushed to the front of its event chain, and popped and deleted by the
 * destructor. A resize recomputes the text rectangle and hands it to the engine. The number field
 * adds an editing state that focus and presses switch on and off, and it turns the engine's text
 * events and the arrow keys into one change event for the parent.
 */
#include "controls/TextCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "controls/ControlLogic.h"
#include "controls/FontHelper.h"
#include "controls/Palette.h"
#include "controls/SkinSource.h"
#include "controls/MouseEvents.h"

wxIMPLEMENT_DYNAMIC_CLASS(TextCtrl, wxControl);

namespace {
// Tab and Shift+Tab move the keyboard on from the field, as from GTK's entry.
constexpr int kNavigation = controls::EditTextCore::kEdgeNavigation | controls::EditTextCore::kTabNavigates;
}

TextCtrl::TextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, int maxLength, const wxPoint& pos,
                   const wxSize& size, long flags) {
    Create(parent, id, value, maxLength, pos, size, flags);
}

TextCtrl::~TextCtrl() {
    // Popping with true also deletes the engine. wxWidgets wants pushed handlers gone before the
    // window is destroyed; a control whose Create never ran or failed has none to pop.
    if (m_engine) PopEventHandler(true);
}

bool TextCtrl::Create(wxWindow* parent, wxWindowID id, const wxString& value, int maxLength, const wxPoint& pos,
                      const wxSize& size, long flags) {
    // The toolkit no longer clears the background with this style, so the frame, the ring inside
    // it and the engine's Draw must cover the window between them.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS, wxDefaultValidator, "control"))
        return false;
    if (size == wxDefaultSize) {
        // With no size given, the engine starts from a provisional 8 x 8 rectangle at (2, 2); a
        // later DoSetSize replaces it with one taken from the client area.
        m_textRect = wxRect(0, 0, 12, 12).Deflate(2);
    } else {
        SetInitialSize(size);
        SetMinSize(size);
        // A 100 x 20 control gets a 96 x 16 text rectangle at (2, 2), leaving one pixel of frame
        // and one of background on each side.
        m_textRect = wxRect(0, 0, size.x, size.y).Deflate(2);
    }
    // The engine reports under the control's own id, so its text events reach the parent.
    // The engine measures and draws in the controls' font; the widget never draws text.
    m_engine = new EditText(this, GetId(), value, maxLength, m_textRect, controls::ControlFont(),
                            static_cast<int>(flags) | kNavigation);
    // Needs the engine in place: SetColours passes the text, selection and caret colours on and
    // keeps no copy of them here.
    SetColourScheme(0);
    // A pushed handler sees events before the window's own. The handlers bound below therefore get
    // only what the engine lets through.
    PushEventHandler(m_engine);
    Bind(wxEVT_PAINT, &TextCtrl::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        if (m_engine) m_engine->OnKillFocus();
        e.Skip();
    });
    // The keyboard comes back with the window (from another window, or from the field's menu)
    // with the caret where it was.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        // SetFocus and SetFocusFromKbd tell the engine themselves, and the toolkit's event may
        // follow later. Without the check it would repeat the call with false and could undo a
        // select-all from the keyboard.
        if (m_engine && !m_engine->IsFocused()) m_engine->OnSetFocus(false);
        e.Skip();
    });
    // A press takes the keyboard; in a field that has it, the press is the field's alone (a
    // Shift+click or a third click keeps what it selects).
    for (const auto type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN})
        Bind(type, [this](wxMouseEvent& e) {
            if (m_engine && !m_engine->IsFocused()) SetFocus();
            e.Skip();
        });
    // A middle click pastes the primary selection where it is made, taking the keyboard as
    // a click does (nothing selected, so the paste goes in at the click).
    Bind(wxEVT_MIDDLE_DOWN, [this](wxMouseEvent& e) {
        if (m_engine && !m_engine->IsFocused()) SetFocus();
        // Focus is settled before the paste. The event is not skipped, so a middle click that gets
        // this far ends here.
        if (m_engine) m_engine->PastePrimaryAt(e.GetPosition());
    });
    return true;
}

void TextCtrl::SetValue(const wxString& text) {
    if (!m_engine) return;
    m_engine->SetValue(text);
    m_engine->RefreshText();
}

void TextCtrl::WriteText(const wxString& text) {
    if (!m_engine) return;
    m_engine->WriteText(text);
    // The scroll is brought up to date before the refresh, so the repaint is requested with the
    // new text and its offset both in place.
    m_engine->Core().UpdateScroll();
    m_engine->RefreshText();
}

void TextCtrl::SetInsertionPoint(long position) {
    if (m_engine) m_engine->SetInsertionPoint(static_cast<int>(position));
}

void TextCtrl::GetSelection(long* from, long* to) const {
    int f = -1, t = -1;
    // Without an engine both ends stay -1. Either output pointer may be null when the caller wants
    // just one end.
    if (m_engine) m_engine->GetSelection(&f, &t);
    if (from) *from = f;
    if (to) *to = t;
}

wxString TextCtrl::GetStringSelection() const { return m_engine ? m_engine->GetSelectedText() : wxString(); }

void TextCtrl::SetColours(const wxColour& text, const wxColour& background, const wxColour& topLeft,
                          const wxColour& bottomRight, const wxColour& selection, const wxColour& selectedText,
                          const wxColour& caret) {
    m_background = background;
    m_topLeft = topLeft;
    m_bottomRight = bottomRight;
    // The background goes to both sides: OnPaint needs it for the ring around the text, the engine
    // for the text area.
    if (m_engine) {
        m_engine->SetColours(text, text, background, selection, caret);
        m_engine->SetSelectedTextColour(selectedText);
    }
    Refresh(false);
}

// Schemes 0 and 1 exist; another number leaves the current colours untouched.
void TextCtrl::SetColourScheme(int scheme) {
    if (scheme == 0)
        SetColours(skin::colour::kTextFieldText, skin::colour::kTextFieldBackground, *wxBLACK,
                   skin::colour::kTextFieldBottomRight, skin::colour::kTextFieldSelection,
                   skin::colour::kTextFieldSelectedText, *wxWHITE);
    else if (scheme == 1)
        SetColours(*wxBLACK, skin::colour::kLightPanel, skin::colour::kLightFieldTopLeft,
                   skin::colour::kLightFieldBottomRight, skin::colour::kLightFieldSelection,
                   skin::colour::kLightFieldSelectedText, *wxBLACK);
}

bool TextCtrl::SetFont(const wxFont& font) {
    const bool changed = wxControl::SetFont(font);
    // The engine gets the font even when the base class reports no change, since it is the engine
    // that measures and draws with it.
    if (m_engine) m_engine->SetFont(font);
    return changed;
}

void TextCtrl::SetFocus() {
    wxControl::SetFocus();
    // The base call moves the toolkit's focus first, then the engine is told. False here, against
    // true in SetFocusFromKbd, means that the text is not selected as a whole.
    if (m_engine) m_engine->OnSetFocus(false);
}

void TextCtrl::SetFocusFromKbd() {
    wxControl::SetFocusFromKbd();
    if (m_engine) m_engine->OnSetFocus(true);
}

wxSize TextCtrl::DoGetBestSize() const {
    if (!m_engine) return wxSize(14, 14);
    const wxSize text = m_engine->GetBestSize(m_engine->GetValue());
    // Adds back the two pixels that Deflate(2) takes from each side: text of 50 x 14 asks for a
    // control of 54 x 18.
    return wxSize(text.x + 4, text.y + 4);
}

void TextCtrl::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    // Read back from the window, because width and height may be wxDefaultCoord, meaning
    // unchanged. The toolkit can call this during Create, before the engine exists, hence the
    // check below.
    const wxSize client = GetClientSize();
    m_textRect = wxRect(0, 0, client.x, client.y).Deflate(2);
    if (m_engine) m_engine->SetRect(m_textRect);
}

void TextCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    const int w = client.x, h = client.y;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_background));
    // These four strips form the one-pixel background ring between the frame and the text
    // rectangle. At 100 x 20 they lie on rows 1 and 18 and columns 1 and 98.
    dc.DrawRectangle(1, 1, w - 2, 1);
    dc.DrawRectangle(1, h - 2, w - 2, 1);
    dc.DrawRectangle(1, 2, 1, h - 4);
    dc.DrawRectangle(w - 2, 2, 1, h - 4);
    dc.SetBrush(wxBrush(m_topLeft));
    dc.DrawRectangle(0, 0, w - 1, 1);
    dc.DrawRectangle(0, 1, 1, h - 2);
    dc.SetBrush(wxBrush(m_bottomRight));
    // The right strip runs the full height and the bottom one starts at x = 0, so the top-right
    // and bottom-left corners belong to the bottom-right colour. The top-left strips stop one
    // pixel short to match.
    dc.DrawRectangle(w - 1, 0, 1, h);
    dc.DrawRectangle(0, h - 1, w - 1, 1);
    if (m_engine) {
        // Keeps long or scrolled text from running over the ring and the frame.
        wxDCClipper clip(dc, m_textRect);
        m_engine->Draw(dc, true);
    }
}

// --- TextField ---

namespace {
constexpr int kFieldWidth = 35, kFieldHeight = 15;
const wxColour kFieldText = skin::colour::kText, kFieldBackground = skin::colour::kFieldBackground;
}  // namespace

TextField::TextField(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& unit,
                     const wxPoint& pos, const wxSize& size)
    : m_label(label), m_font(controls::ControlFont()) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS, wxDefaultValidator, "control");
    const wxSize client = GetClientSize();
    // The value box keeps its 35 x 15 size and sticks to the right edge: in a client area 100 wide
    // it starts at x = 65. DoSetSize repeats this sum, so change both together.
    m_field = wxRect(client.x - kFieldWidth, 0, kFieldWidth, kFieldHeight);
    // The engine reports under kEngineId instead of the control's id, which lets OnEngineText
    // catch its raw events before the parent hears of a change. The text is limited to 3
    // characters.
    m_engine = new EditText(this, kEngineId, kPlaceholder, 3, m_field, m_font, 0x12, wxString(), unit, true);
    m_engine->SetColours(kFieldText, *wxWHITE, kFieldBackground, skin::colour::kSelection, *wxWHITE);
    PushEventHandler(m_engine);
    SetSizer(new wxBoxSizer(wxHORIZONTAL));
    SetMinSize(DoGetBestSize());
    if (size != wxDefaultSize) SetInitialSize(size);

    Bind(wxEVT_PAINT, &TextField::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    controls::BindMouseEvents(this, &TextField::OnMouse, this);
    // wxWidgets requires a window that captures the mouse to handle this event. The capture is
    // already gone, so the press is just forgotten, with nothing to release.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragPart = -1; });
    Bind(wxEVT_KEY_DOWN, &TextField::OnKeyDown, this);
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        StopEditing();
        e.Skip();
    });
    Bind(wxEVT_TEXT, &TextField::OnEngineText, this, kEngineId);
}

TextField::~TextField() {
    if (m_engine) PopEventHandler(true);
}

wxSize TextField::DoGetBestSize() const {
    int tw = 0, th = 0;
    GetTextExtent("Text!", &tw, &th, nullptr, nullptr, &m_font);
    // The height is that of the taller of label font and value box, plus 5: a font 13 high still
    // gives 15 + 5 = 20.
    return wxSize(100, std::max(th, kFieldHeight) + 5);
}

void TextField::DoSetSize(int x, int y, int width, int height, int sizeFlags) {
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    m_field = wxRect(GetClientSize().x - kFieldWidth, 0, kFieldWidth, kFieldHeight);
    if (m_engine) m_engine->SetRect(m_field);
    Refresh(false);
}

void TextField::SetFocusFromKbd() {
    wxControl::SetFocusFromKbd();
    StartEditing(true);
}

void TextField::StartEditing(bool selectAll) {
    if (m_editing) return;
    // Set before the focus moves, so that a call coming back here on the way returns at once
    // instead of starting twice.
    m_editing = true;
    if (!HasFocus()) SetFocus();
    m_engine->OnSetFocus(selectAll);
    RefreshRect(m_field, false);
}

void TextField::StopEditing() {
    if (!m_editing) return;
    // Cleared first, for the same reason: a focus loss that arrives during the steps below finds
    // nothing left to do.
    m_editing = false;
    m_engine->OnKillFocus();
    // Leaving the field is when its text is tidied; while typing goes on, unfinished input is left
    // as it stands.
    m_engine->SetValue(controls::RewriteNumber(m_engine->GetValue(), kPlaceholder));
    RefreshRect(m_field, false);
}

void TextField::OnMouse(wxMouseEvent& event) {
    const wxPoint pos = event.GetPosition();
    // 0 stands for the value box and -1 for the rest of the control, the same values m_dragPart
    // takes.
    const int part = m_field.Contains(pos) ? 0 : -1;
    if (event.ButtonDown()) {
        if (part < 0) return;
        if (event.LeftDown() && HasCapture()) {
            // The engine took the capture for a press on its text: edit, all selected.
            if (!m_editing) StartEditing(true);
            return;
        }
        // A press on the box that the engine has not captured ends editing. The control then takes
        // the capture itself, to see the release even outside its window.
        StopEditing();
        RefreshRect(m_field, false);
        m_dragPart = part;
        m_pressedLeft = event.LeftDown();
        if (!HasCapture()) CaptureMouse();
        return;
    }
    if (event.ButtonUp()) {
        // The release has to match the kind of press: a left press waits for a left release, while
        // right and middle count as one kind.
        if (m_dragPart >= 0 && (event.LeftUp() == m_pressedLeft)) {
            m_dragPart = -1;
            if (HasCapture()) ReleaseMouse();
        }
        return;
    }
    if (event.Moving() || event.Dragging()) {
        const bool over = part == 0;
        if (over != m_hovered) {
            m_hovered = over;
            // The frame is drawn outside m_field, so refreshing m_field alone would leave it
            // stale.
            RefreshRect(FieldFrameRect(), false);
        }
        return;
    }
    if (event.Leaving() && m_hovered) {
        m_hovered = false;
        RefreshRect(FieldFrameRect(), false);
        return;
    }
    event.Skip();
}

wxRect TextField::FieldFrameRect() const {
    // A copy: wxRect::Inflate on a member would grow the field itself.
    return wxRect(m_field).Inflate(1);
}

void TextField::OnKeyDown(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (code != WXK_UP && code != WXK_DOWN) {
        event.Skip();
        return;
    }
    long value = 0;
    // Text that does not read as an integer counts as 0, so Up then gives 1 and Shift+Up gives 10.
    // From 12, Shift+Down gives 2.
    if (!controls::ReadInteger(m_engine->GetValue(), &value)) value = 0;
    const long step = event.ShiftDown() ? 10 : 1;
    value += code == WXK_UP ? step : -step;
    m_engine->SetValue(wxString::Format("%ld", value));
    RefreshRect(m_field, false);
    SendChanged();
}

void TextField::OnEngineText(wxCommandEvent&) {
    // Not skipped: the engine's own event ends here, and only finished numbers go on.
    if (controls::IsReportableNumber(m_engine->GetValue())) SendChanged();
}

void TextField::SendChanged() {
    wxCommandEvent event(wxEVT_TEXT, GetId());
    // The event's string carries the window's name, not the number; a listener reads the text
    // through GetEngine().
    event.SetString(GetName());
    event.SetEventObject(this);
    // Sent straight to the parent's handler, so it does not pass through this control's own
    // handlers or the engine first.
    if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(event);
}

void TextField::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kFieldBackground));
    dc.DrawRectangle(0, 0, client.x, client.y);
    dc.SetFont(m_font);
    dc.SetTextForeground(kFieldText);
    dc.DrawText(m_label, 0, m_field.y);
    {
        wxDCClipper clip(dc, m_field);
        m_engine->SetTextColour(kFieldText);
        m_engine->Draw(dc, true);
    }
    if ((HasFocus() && m_editing) || m_hovered) {
        const wxRect f = m_field;
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(f.x - 1, f.y - 1, f.width + 1, 1);
        dc.DrawRectangle(f.x - 1, f.y, 1, f.height);
        dc.SetBrush(wxBrush(skin::colour::kFieldShade));
        dc.DrawRectangle(f.x - 1, f.y + f.height, f.width + 2, 1);
        dc.DrawRectangle(f.x + f.width, f.y - 1, 1, f.height + 1);
    }
}
