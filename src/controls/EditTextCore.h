// The single-line editor's state and rules without a window: text, caret, selection,
// horizontal scrolling, typing, keys and clipboard. `EditText` puts it on a window; tests
// drive it directly with a measurer of fixed-width characters.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>

namespace controls {

// Measures text in the field's font.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual void Extent(const wxString& text, int* width, int* height, int* descent) const = 0;
    int Width(const wxString& text) const {
        int w = 0, h = 0, d = 0;
        Extent(text, &w, &h, &d);
        return w;
    }
};

// One key event as the editor sees it. `unicode` is the typed character, or WXK_NONE for
// keys that type nothing (navigation, function keys, ...).
struct EditKey {
    int code = 0;
    int unicode = 0;
    bool shift = false, ctrl = false, alt = false;
    bool isChar = false;    // a character event (else key-down)
    bool shortcut = false;  // a shortcut of the window takes it (a tool's letter): it is the
                            // window's key, not one pressed in the field
};

class EditTextCore {
public:
    enum Style {
        kNoClipboard = 0x01,
        kAlignRight = 0x02,
        kAlignCentre = 0x04,
        kEdgeNavigation = 0x08,
        kNumeric = 0x10,
        kEnterPassesOn = 0x20,
        kTabNavigates = 0x40,
        kNoAutoAdvance = 0x80,
        kBackspaceNavigates = 0x100,
        kDigitsOnly = 0x200,  // characters other than digits and a sign, and Up, Down, Page Up
                              // and Page Down, pass on to the owner
    };
    // Where a focus move comes from; it becomes the navigation event's id.
    enum NavigateOrigin { kFromKey = 0, kFromTab = 1, kFromEnter = 2 };

    // Where copied text goes and pasted text comes from: the clipboard (Ctrl+C, Ctrl+V ...)
    // or the X primary selection (what is selected; a middle click pastes it).
    enum class Clipboard { kClipboard, kPrimary };

    struct Hooks {
        std::function<void()> textUpdated;
        std::function<void(bool forward, NavigateOrigin origin)> navigate;
        std::function<bool(Clipboard from, wxString* text)> paste;  // false: no text there
        std::function<void(Clipboard to, const wxString& text)> copy;
    };

    EditTextCore(const TextMetrics* metrics, const wxString& text, int maxLength, const wxRect& rect,
                 int style, const wxString& prefix = wxString(), const wxString& suffix = wxString());

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    void SetMetrics(const TextMetrics* metrics) { m_metrics = metrics; }

    // --- text ---
    const wxString& GetValue() const { return m_text; }
    void SetValue(const wxString& text);  // silent
    const wxString& GetSuffix() const { return m_suffix; }
    void SetSuffix(const wxString& suffix);
    const wxString& GetDisplayed() const { return m_displayed; }
    int PrefixLength() const { return static_cast<int>(m_prefix.length()); }
    int WriteText(const wxString& text);  // as if typed; sends text updated
    int WriteChar(wxUniChar c) { return WriteText(wxString(c)); }
    // Whether typing `c` puts it in the field (a number's field leaves all but digits and
    // signs to the window).
    bool Typable(wxUniChar c) const;
    // Pasted text goes in as typing it would: only the characters typing puts in, within the
    // maximum, replacing the selection; inserted, also in overwrite mode (as GTK's entry
    // pastes). Answers the characters put in; with none the field is left as it was.
    int Paste(const wxString& text);
    // A middle click's paste of the primary selection at character `index`: into the
    // selection when the click is on it, else at `index`. False when there is nothing to paste.
    bool PastePrimaryAt(int index);
    // What is selected becomes the primary selection: called for a selection the user makes
    // (a drag, a double click, Shift with a key), not for one the field makes as the
    // keyboard comes or to show its owner's value, which would take the primary selection
    // from other programs at every start or value shown.
    void OfferSelection();

    // --- caret and selection ---
    int GetCaret() const { return m_caret; }
    void SetInsertionPoint(int index);
    bool HasSelection() const { return m_anchor != -1; }
    void GetSelection(int* from, int* to) const;
    wxString GetSelectedText() const;
    void SelectAll();
    void ClearSelection() { m_anchor = m_selStart = m_selEnd = -1; }
    // The word around character boundary `index` (a run of blanks and punctuation when the
    // boundary has none beside it), as a double click selects it.
    void SelectWordAt(int index);
    // During a drag begun with a double click: the selection grows by whole words, keeping
    // the word the drag began on.
    void DragWordsTo(int index);
    bool IsInsertMode() const { return m_insert; }
    void SetInsertMode(bool insert) { m_insert = insert; }

    // --- geometry ---
    const wxRect& GetRect() const { return m_rect; }
    void SetRect(const wxRect& rect);
    int GetOffset() const { return m_offset; }
    void UpdateScroll();
    void UpdateCaret();
    void HideCaret() { m_caretRect.width = m_caretRect.height = 0; }
    wxRect GetCaretRect() const { return m_caretRect; }  // relative to the text rectangle
    // Index of the character boundary nearest to `point` (owner coordinates); -1 when
    // `insideOnly` and the point lies outside the text rectangle.
    int HitTest(const wxPoint& point, bool insideOnly) const;
    // Width and line height of prefix + text + suffix (of the displayed string for "").
    wxSize GetBestSize(const wxString& text) const;
    // x of the displayed string's first `chars` characters (for drawing the selection).
    int DisplayedWidth(int chars) const;

    // --- focus ---
    bool IsFocused() const { return m_focused; }
    // Whether a key was pressed in the field since the keyboard came (or since Enter, Escape
    // or Tab settled it), even one that changed nothing (End at the end, Up at the top):
    // from then on Enter and Escape are the field's; until then they are the window's. A
    // modifier alone and the window's shortcuts are no key in the field.
    bool KeyedSinceArrival() const { return m_keyed; }
    void OnSetFocus(bool selectAll);
    void OnKillFocus();
    // Where a value the owner shows while the field has the keyboard comes from.
    enum class OwnerChange {
        kKey,        // a key in the field asked for it (the owner stepped the number)
        kOwnMouse,   // the mouse on the owner itself (a slider's own track or thumb): the
                     // field stays as it was, keyed or settled
        kElsewhere,  // a reset, a quick-save slot, another image: settles the field
    };
    // The owner's value put in while the field has the keyboard, all selected so that typing
    // replaces it.
    void ShowOwnerValue(const wxString& text, OwnerChange from);

    // --- keys: true when consumed, false when the event passes on to the owner ---
    bool OnKey(const EditKey& key);

    // --- the field's menu ---
    enum class MenuAction { kCut, kCopy, kPaste, kDelete, kSelectAll };
    // Whether the action has anything to act on (Paste: whether `clipboardHasText`).
    bool CanDo(MenuAction action, bool clipboardHasText) const;
    // Does it as its keys would; a selection it makes is the user's (the primary selection).
    void Do(MenuAction action);

    // --- drag selection ---
    // Caret follows a drag to character `index`.
    void DragTo(int index);
    // The autoscroll step for a drag at owner x, 0 when the pointer is over the text.
    int AutoscrollStep(int x) const;
    // One autoscroll tick; false when the end is reached and the timer should stop.
    bool AutoscrollTick(int step);

    int GetStyle() const { return m_style; }
    int GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(int maxLength) { m_maxLength = maxLength; }

private:
    void Rebuild() { m_displayed = m_prefix + m_text + m_suffix; }
    void NormalizeSelection();
    void Navigate(bool forward, NavigateOrigin origin);
    // Enter and Escape are the window's again, and Escape's text is the current one.
    void Settle();
    // Whether `key` counts as one pressed in the field: any but a modifier alone, Tab,
    // Enter, Escape and the window's shortcuts.
    static bool KeysTheField(const EditKey& key);
    void SendTextUpdated();
    int Insert(const wxString& text, bool mayOverwrite);
    // Ctrl+X, Ctrl+C, Ctrl+V and their Shift+Delete, Ctrl+Insert and Shift+Insert.
    enum class ClipboardKey { kNone, kCut, kCopy, kPaste };
    static ClipboardKey ClipboardKeyOf(const EditKey& key);
    void DeleteSelection();
    int CaretX() const;
    int CaretCharWidth() const;
    static bool IsWordDelimiter(wxUniChar c);
    // GTK's word moves: back to the start of the word before `from`, on to the end of the
    // word after it, each over the blanks and punctuation on the way.
    int WordStartBefore(int from) const;
    int WordEndAfter(int from) const;
    // Ctrl+A and Ctrl+/ select all; Ctrl+Shift+A and Ctrl+\ select nothing.
    enum class SelectKey { kNone, kAll, kNothing };
    static SelectKey SelectKeyOf(const EditKey& key);
    // Ctrl+Delete and Ctrl+Backspace: to the end of the word after the caret, or from the
    // start of the word before it. False when there is nothing to delete.
    bool DeleteWord(bool forward);
    bool MoveKey(const EditKey& key);

    const TextMetrics* m_metrics;
    Hooks m_hooks;
    wxString m_text, m_prefix, m_suffix, m_displayed;
    int m_caret = 0;
    int m_offset = -1;
    int m_anchor = -1, m_selStart = -1, m_selEnd = -1;
    bool m_insert = true;
    wxRect m_rect;
    int m_maxLength = 0;
    wxRect m_caretRect;
    int m_style = 0;
    bool m_focused = false;
    bool m_keyed = false;
    wxString m_arrival;  // the text when the field took the keyboard; Escape puts it back
    int m_wordFrom = -1, m_wordTo = -1;  // the word a double click selected, for its drag
};

}  // namespace controls
