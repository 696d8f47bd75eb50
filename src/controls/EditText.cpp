#include "controls/EditText.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/module.h>
#include <wx/weakref.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

#include "controls/DesktopSettings.h"
#include "controls/KeyboardFocus.h"
#include "controls/Localization.h"
#include "controls/MouseEvents.h"

using controls::EditTextCore;

namespace {
constexpr int kTimerId = 1000;
constexpr int kBlinkTimerId = 1001;
constexpr int kAutoscrollMs = 60;

// A canvas of `size` on `ground`, for text in `font` drawn without a ground of its own.
void StartCanvas(wxMemoryDC& dc, const wxFont& font, const wxColour& ground, const wxSize& size) {
    dc.SetFont(font);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ground));
    dc.DrawRectangle(wxPoint(0, 0), size);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

// The toolkit's one clipboard object serves the primary selection while this lives.
class PrimaryChoice {
public:
    explicit PrimaryChoice(EditTextCore::Clipboard which) {
        wxTheClipboard->UsePrimarySelection(which == EditTextCore::Clipboard::kPrimary);
    }
    ~PrimaryChoice() { wxTheClipboard->UsePrimarySelection(false); }
    PrimaryChoice(const PrimaryChoice&) = delete;
    PrimaryChoice& operator=(const PrimaryChoice&) = delete;
};
// What a field offers as the primary selection stays with the toolkit's clipboard until
// another program takes the selection; at its end the toolkit frees only the clipboard's own
// data. The program lets go of the primary selection as it ends, which frees that too.
class PrimarySelectionRelease : public wxModule {
public:
    PrimarySelectionRelease() { AddDependency("wxClipboardModule"); }
    bool OnInit() override { return true; }
    void OnExit() override {
        // A program without windows has no display, and no selection to let go of (the
        // toolkit is looked up at run time, as the desktop's settings are: no GTK header).
        using Getter = void* (*)();
        const auto display = reinterpret_cast<Getter>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
        if (display == nullptr || display() == nullptr) return;
        PrimaryChoice choice(EditTextCore::Clipboard::kPrimary);
        wxTheClipboard->Clear();
    }

private:
    wxDECLARE_DYNAMIC_CLASS(PrimarySelectionRelease);
};
wxIMPLEMENT_DYNAMIC_CLASS(PrimarySelectionRelease, wxModule);

bool ClipboardHasText() {
    PrimaryChoice choice(EditTextCore::Clipboard::kClipboard);
    wxClipboardLocker lock;
    return !!lock && wxTheClipboard->IsSupported(wxDF_UNICODETEXT);
}

// The caret's on and off times of one blink cycle: on for two thirds, off for one, as GTK's.
int CaretOnMs() { return std::max(1, DesktopSettings::CursorBlinkTimeMs() * 2 / 3); }
int CaretOffMs() { return std::max(1, DesktopSettings::CursorBlinkTimeMs() / 3); }
}  // namespace

EditText::DcMetrics::DcMetrics() : m_bitmap(1, 1) { m_dc.SelectObject(m_bitmap); }

void EditText::DcMetrics::SetFont(const wxFont& font) { m_dc.SetFont(font); }

void EditText::DcMetrics::Extent(const wxString& text, int* width, int* height, int* descent) const {
    wxCoord w = 0, h = 0, d = 0;
    m_dc.GetTextExtent(text, &w, &h, &d);
    *width = w;
    *height = h;
    *descent = d;
}

EditText::EditText(wxWindow* owner, int id, const wxString& text, int maxLength, const wxRect& rect,
                   const wxFont& font, int style, const wxString& prefix, const wxString& suffix, bool reserved)
    : m_owner(owner), m_id(id), m_reserved(reserved),
      m_core(&m_metrics, text, maxLength, rect, style, prefix, suffix), m_timer(this, kTimerId),
      m_blink(this, kBlinkTimerId) {
    EditTextCore::Hooks hooks;
    hooks.textUpdated = [this] { SendTextUpdated(); };
    hooks.navigate = [this](bool forward, EditTextCore::NavigateOrigin origin) { Navigate(forward, origin); };
    hooks.paste = [](EditTextCore::Clipboard from, wxString* out) {
        PrimaryChoice choice(from);
        wxClipboardLocker lock;
        if (!lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) return false;
        wxTextDataObject data;
        if (!wxTheClipboard->GetData(data)) return false;
        *out = data.GetText();
        return true;
    };
    hooks.copy = [](EditTextCore::Clipboard to, const wxString& selected) {
        PrimaryChoice choice(to);
        wxClipboardLocker lock;
        if (!!lock) wxTheClipboard->SetData(new wxTextDataObject(selected));
    };
    m_core.SetHooks(std::move(hooks));
    SetFont(font);

    Bind(wxEVT_KEY_DOWN, &EditText::OnKey, this);
    Bind(wxEVT_CHAR, &EditText::OnKey, this);
    controls::BindMouseEvents(this, &EditText::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &EditText::OnMouseCaptureLost, this);
    Bind(wxEVT_CONTEXT_MENU, &EditText::OnContextMenu, this);
    Bind(wxEVT_TIMER, &EditText::OnTimer, this, kTimerId);
    Bind(wxEVT_TIMER, &EditText::OnBlink, this, kBlinkTimerId);
}

EditText::~EditText() {
    m_timer.Stop();
    m_blink.Stop();
}

void EditText::SetRect(const wxRect& rect) {
    m_core.SetRect(rect);
    if (m_owner && m_owner->HasFocus()) m_core.UpdateCaret();
}

void EditText::SetFont(const wxFont& font) {
    m_font = font;
    m_metrics.SetFont(font);
    m_core.UpdateScroll();
    if (m_owner && m_owner->HasFocus()) m_core.UpdateCaret();
}

void EditText::SetColours(const wxColour& text, const wxColour& focusedText, const wxColour& background,
                          const wxColour& selection, const wxColour& caret) {
    m_text = text;
    m_focusedText = focusedText;
    m_background = background;
    m_selection = selection;
    m_caret = caret;
}

void EditText::SetSuffix(const wxString& suffix) {
    m_core.SetSuffix(suffix);
    RefreshText();
}

void EditText::OnSetFocus(bool selectAll) {
    m_core.OnSetFocus(selectAll);
    RestartBlink();
    RefreshText();
}

void EditText::OnKillFocus() {
    if (m_menuOpen) return;
    m_core.OnKillFocus();
    m_blink.Stop();
    m_caretShown = true;
    RefreshText();
}

void EditText::RestartBlink() {
    m_blink.Stop();
    m_blinkedMs = 0;
    const bool wasShown = m_caretShown;
    m_caretShown = true;
    if (!wasShown) RefreshText();
    // A whole cycle shown before the first blink: the caret holds still while one types.
    if (m_core.IsFocused() && DesktopSettings::CursorBlinks())
        m_blink.StartOnce(std::max(1, DesktopSettings::CursorBlinkTimeMs()));
}

void EditText::OnBlink(wxTimerEvent&) {
    if (!m_core.IsFocused() || !DesktopSettings::CursorBlinks()) {
        m_caretShown = true;
        RefreshText();
        return;
    }
    if (m_blinkedMs > 1000 * DesktopSettings::CursorBlinkTimeoutS()) {
        // Blinked long enough with nothing done: the caret stays, as GTK's does.
        m_caretShown = true;
    } else if (m_caretShown) {
        m_caretShown = false;
        m_blink.StartOnce(CaretOffMs());
    } else {
        m_caretShown = true;
        m_blinkedMs += DesktopSettings::CursorBlinkTimeMs();
        m_blink.StartOnce(CaretOnMs());
    }
    RefreshText();
}

void EditText::GetBestSize(const wxString& text, int* width, int* height) const {
    const wxSize size = m_core.GetBestSize(text);
    if (width) *width = size.x;
    if (height) *height = size.y;
}

void EditText::Draw(wxDC& dc, bool showText) {
    const wxRect& rect = m_core.GetRect();
    if (rect.width <= 0 || rect.height <= 0) return;
    const wxString s = showText ? m_core.GetDisplayed() : wxString();
    wxBitmap bitmap(rect.width, rect.height);
    wxMemoryDC mem(bitmap);
    StartCanvas(mem, m_font, m_background, rect.GetSize());
    const int offset = m_core.GetOffset();
    wxRect selected;
    if (!m_core.HasSelection()) {
        // The stored caret keeps its height (0 while hidden); x and width follow the text.
        const wxRect stored = m_core.GetCaretRect();
        m_core.UpdateCaret();
        wxRect caret = m_core.GetCaretRect();
        caret.height = stored.height;
        if (stored.height == 0) m_core.HideCaret();
        if (m_caretShown && caret.width > 0 && caret.height > 0) {
            mem.SetBrush(wxBrush(m_caret));
            mem.DrawRectangle(caret);
        }
    } else {
        int from = 0, to = 0;
        m_core.GetSelection(&from, &to);
        const int prefix = m_core.PrefixLength();
        const int x0 = m_core.DisplayedWidth(prefix + from), x1 = m_core.DisplayedWidth(prefix + to);
        selected = wxRect(x0 - offset, 0, x1 - x0, rect.height);
        mem.SetBrush(wxBrush(m_selection));
        mem.DrawRectangle(selected);
    }
    mem.SetTextForeground(m_core.IsFocused() ? m_focusedText : m_text);
    mem.DrawText(s, -offset, 0);
    selected.Intersect(wxRect(0, 0, rect.width, rect.height));
    if (!selected.IsEmpty() && m_selectedText.IsOk()) {
        // The selected characters in their own colour: drawn on the selection alone and laid
        // over it, so that no soft glyph edge of the other colour shows through.
        wxBitmap over(selected.width, selected.height);
        wxMemoryDC part(over);
        StartCanvas(part, m_font, m_selection, selected.GetSize());
        part.SetTextForeground(m_selectedText);
        part.DrawText(s, -offset - selected.x, 0);
        mem.Blit(selected.x, 0, selected.width, selected.height, &part, 0, 0);
    }
    dc.Blit(rect.x, rect.y, rect.width, rect.height, &mem, 0, 0);
}

void EditText::RefreshText() {
    if (m_owner) m_owner->RefreshRect(m_core.GetRect(), false);
}

void EditText::SendTextUpdated() {
    if (!m_owner) return;
    wxCommandEvent event(wxEVT_TEXT, m_id);
    event.SetEventObject(m_owner);
    m_owner->GetEventHandler()->ProcessEvent(event);
}

void EditText::Navigate(bool forward, EditTextCore::NavigateOrigin origin) {
    if (!m_owner || !m_owner->GetParent()) return;
    wxNavigationKeyEvent event;
    event.SetFlags(wxNavigationKeyEvent::FromTab |
                   (forward ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward));
    event.SetCurrentFocus(m_owner);
    event.SetEventObject(m_owner);
    event.SetId(static_cast<int>(origin));
    // A window that handles navigation events itself decides; otherwise (GTK's panels never
    // see them) the focus moves on as Tab moves it.
    if (!m_owner->GetParent()->GetEventHandler()->ProcessEvent(event)) controls::MoveKeyboardFocus(m_owner, forward);
}

void EditText::OnKey(wxKeyEvent& event) {
    controls::EditKey key;
    key.code = event.GetKeyCode();
    key.unicode = static_cast<int>(event.GetUnicodeKey());
    key.shift = event.ShiftDown();
    key.ctrl = event.ControlDown();
    key.alt = event.AltDown();
    key.isChar = event.GetEventType() == wxEVT_CHAR;
    key.shortcut = controls::IsShortcutKey(m_owner, event);
    // The Menu key and Shift+F10 open the field's menu at the caret, as GTK's entry's.
    const bool menuKey = key.code == WXK_MENU || key.code == WXK_WINDOWS_MENU ||
                         (key.code == WXK_F10 && key.shift && !key.ctrl && !key.alt);
    if (menuKey && !key.isChar && m_core.IsFocused()) {
        const wxRect& rect = m_core.GetRect();
        m_core.UpdateCaret();
        const int x = std::clamp(rect.x + m_core.GetCaretRect().x, rect.x, rect.GetRight());
        ShowMenu(wxPoint(x, rect.GetBottom() + 1));
        return;
    }
    if (m_core.IsFocused()) RestartBlink();
    if (!m_core.OnKey(key)) {
        event.Skip();
        return;
    }
    RefreshText();
}

void EditText::OnContextMenu(wxContextMenuEvent& event) {
    // A right click (the owner has given the field the keyboard by now) or the toolkit's own
    // menu key; the field's menu where the click was, or at the caret.
    wxPoint at = event.GetPosition();
    at = at == wxDefaultPosition || !m_owner ? wxDefaultPosition : m_owner->ScreenToClient(at);
    if (!m_core.IsFocused() || (at != wxDefaultPosition && !wxRect(m_core.GetRect()).Inflate(3).Contains(at))) {
        event.Skip();
        return;
    }
    ShowMenu(at == wxDefaultPosition ? m_core.GetRect().GetBottomLeft() : at);
}

void EditText::ShowMenu(const wxPoint& point) {
    if (!m_owner) return;
    using Action = EditTextCore::MenuAction;
    const struct {
        Action action;
        const char* key;
    } items[] = {
        {Action::kCut, "@CommonCtrl.TextMenu.Cut"},       {Action::kCopy, "@CommonCtrl.TextMenu.Copy"},
        {Action::kPaste, "@CommonCtrl.TextMenu.Paste"},   {Action::kDelete, "@CommonCtrl.TextMenu.Delete"},
        {Action::kSelectAll, "@CommonCtrl.TextMenu.SelectAll"},
    };
    const bool clipboardText = !(m_core.GetStyle() & EditTextCore::kNoClipboard) && ClipboardHasText();
    wxMenu menu;
    for (const auto& item : items) {
        if (item.action == Action::kSelectAll) menu.AppendSeparator();
        const int id = wxID_HIGHEST + 1 + static_cast<int>(item.action);
        menu.Append(id, Translate(item.key));
        menu.Enable(id, m_core.CanDo(item.action, clipboardText));
    }
    m_timer.Stop();
    m_menuOpen = true;
    const wxWeakRef<wxWindow> owner(m_owner);
    const int chosen = m_owner->GetPopupMenuSelectionFromUser(menu, point);
    // The field goes with its window, should that close while the menu was open.
    if (!owner) return;
    m_menuOpen = false;
    if (chosen == wxID_NONE || !m_core.IsFocused()) return;
    m_core.Do(static_cast<Action>(chosen - wxID_HIGHEST - 1));
    RestartBlink();
    RefreshText();
}

bool EditText::IsThirdPress(const wxMouseEvent& event) const {
    if (m_doubleClickTime < 0) return false;
    const long since = static_cast<long>(event.GetTimestamp()) - m_doubleClickTime;
    const wxPoint d = event.GetPosition() - m_doubleClickAt;
    const int near = DesktopSettings::DoubleClickDistance();
    return since >= 0 && since <= DesktopSettings::DoubleClickTimeMs() && std::abs(d.x) <= near && std::abs(d.y) <= near;
}

void EditText::OnMouse(wxMouseEvent& event) {
    const wxPoint pos = event.GetPosition();
    const wxRect& rect = m_core.GetRect();
    if (event.LeftDown() && m_owner && !m_owner->HasCapture()) {
        const bool third = IsThirdPress(event);
        m_doubleClickTime = -1;
        const int i = m_core.HitTest(pos, true);
        if (i >= 0) {
            // A field without the keyboard gets it from its owner, which sees the press next.
            if (third && m_core.IsFocused()) {
                m_gesture = Gesture::kLine;
                m_core.SelectAll();
            } else if (event.ShiftDown() && m_core.IsFocused()) {
                m_gesture = Gesture::kExtend;
                m_core.DragTo(i);
            } else {
                m_gesture = Gesture::kCaret;
                m_core.SetInsertionPoint(i);
            }
            m_userSelected = m_gesture != Gesture::kCaret && m_core.HasSelection();
            m_pressIndex = i;
            m_moved = false;
            m_core.UpdateScroll();
            RestartBlink();
            RefreshText();
            m_owner->CaptureMouse();
            m_dragging = true;
        }
        event.Skip();
        return;
    }
    if (event.Dragging() && m_dragging && m_core.IsFocused()) {
        if (m_gesture == Gesture::kLine) return;
        // The selection grows from where the press was, also where the press gave the field
        // the keyboard with its value selected.
        const auto fromThePress = [&] {
            if (m_gesture != Gesture::kCaret || m_moved) return;
            m_core.SetInsertionPoint(m_pressIndex);
            m_moved = true;
        };
        const int x = pos.x;
        if (x < rect.x || x > rect.x + rect.width) {
            const int step = m_core.AutoscrollStep(x);
            if (step != 0) {
                fromThePress();
                m_step = step;
                if (!m_timer.IsRunning()) m_timer.Start(kAutoscrollMs);
            }
        } else {
            m_timer.Stop();
            const int i = m_core.HitTest(pos, false);
            if (m_gesture == Gesture::kWords) {
                m_core.DragWordsTo(i);
            } else if (m_moved || i != m_pressIndex) {
                fromThePress();
                m_core.DragTo(i);
            }
            m_core.UpdateScroll();
            RefreshText();
        }
        // A press that only gave the field the keyboard, its value selected, and a hand's
        // tremble after it select nothing of the user's.
        m_userSelected = (m_gesture != Gesture::kCaret || m_moved) && m_core.HasSelection();
        return;
    }
    if (event.LeftUp() && m_dragging) {
        if (m_owner && m_owner->HasCapture()) m_owner->ReleaseMouse();
        EndDrag();
        return;
    }
    if (event.LeftDClick() && rect.Contains(pos) && m_core.IsFocused()) {
        // A double click selects the word, a drag after it whole words; a third press soon
        // after selects the line.
        m_doubleClickTime = static_cast<long>(event.GetTimestamp());
        m_doubleClickAt = pos;
        if (!m_core.GetValue().empty()) {
            m_core.SelectWordAt(m_core.HitTest(pos, false));
            m_core.UpdateScroll();
            RefreshText();
        }
        m_gesture = Gesture::kWords;
        m_userSelected = m_core.HasSelection();
        m_moved = false;
        if (m_owner && !m_owner->HasCapture()) m_owner->CaptureMouse();
        m_dragging = true;
        RestartBlink();
        return;
    }
    if (event.RightDown() && rect.Contains(pos)) {
        // The owner gives the field the keyboard; the menu follows as the toolkit's context
        // menu event.
        RestartBlink();
    }
    event.Skip();
}

void EditText::EndDrag() {
    m_dragging = false;
    m_timer.Stop();
    // Only what the user selected becomes the primary selection: a click that gave the field
    // the keyboard with its value selected takes it from no other program.
    if (m_userSelected) m_core.OfferSelection();
    m_userSelected = false;
    m_gesture = Gesture::kCaret;
}

void EditText::OnMouseCaptureLost(wxMouseCaptureLostEvent& event) {
    if (!m_dragging) {
        event.Skip();
        return;
    }
    // The capture is gone already; the drag ends here, and so does its autoscroll.
    EndDrag();
}

bool EditText::PastePrimaryAt(const wxPoint& point) {
    if (!DesktopSettings::PrimaryPasteEnabled()) return false;
    if (!m_core.PastePrimaryAt(m_core.HitTest(point, false))) return false;
    RefreshText();
    return true;
}

void EditText::OnTimer(wxTimerEvent&) {
    if (!m_core.IsFocused()) {
        m_timer.Stop();
        return;
    }
    if (!m_core.AutoscrollTick(m_step)) m_timer.Stop();
    RefreshText();
}
