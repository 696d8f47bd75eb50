/*
 * Keeps the state of a single-line text field that is no window itself: text, caret, selection and
 * horizontal scroll. It reaches the outside through a metrics object and the paste, copy, navigate
 * and textUpdated hooks. Keys come in through OnKey; pointer positions become character indexes in
 * HitTest, which then go to SetInsertionPoint, DragTo or the word selection. Edits change m_text,
 * and Rebuild has to follow before anything is measured, because widths are taken from
 * m_displayed, prefix included. A selection runs from m_anchor, the end that stays, to m_caret,
 * the end that moves. m_arrival and m_keyed hold what Escape goes back to and whether it is the
 * field's at all.
 */
#include "controls/EditTextCore.h"

#include "controls/KeyboardFocus.h"

#include <wx/defs.h>
#include <wx/wxcrt.h>

#include <algorithm>

namespace controls {

EditTextCore::EditTextCore(const TextMetrics* metrics, const wxString& text, int maxLength,
                           const wxRect& rect, int style, const wxString& prefix, const wxString& suffix)
    : m_metrics(metrics), m_text(text), m_prefix(prefix), m_suffix(suffix), m_rect(rect),
      m_maxLength(maxLength), m_style(style) {
    Rebuild();
    // A provisional offset: UpdateScroll replaces it for text narrower than the field and
    // otherwise brings it into the range where the text fills the field.
    if (style & kAlignRight)
        m_offset = rect.width - 1;
    else if (style & kAlignCentre)
        m_offset = rect.width / 2 - 1;
    else
        m_offset = -1;
    HideCaret();
}

// Puts in a text from outside without calling SendTextUpdated, so an owner may call it while
// handling a change. Caret and selection are cut to the new length: with the caret at 5, the value
// "abc" leaves it at 3. An anchor of -1, no selection, passes through the minimum unchanged.
void EditTextCore::SetValue(const wxString& text) {
    m_text = text;
    Rebuild();
    const int n = static_cast<int>(m_text.length());
    m_caret = std::min(m_caret, n);
    m_anchor = std::min(m_anchor, n);
    m_selStart = std::min(m_selStart, n);
    m_selEnd = std::min(m_selEnd, n);
    if (m_anchor != -1) NormalizeSelection();
    UpdateScroll();
}

void EditTextCore::SetSuffix(const wxString& suffix) {
    m_suffix = suffix;
    Rebuild();
    UpdateScroll();
}

// An index outside the text, -1 included, means the end. The view is not scrolled here; the mouse
// and paste paths call UpdateScroll afterwards.
void EditTextCore::SetInsertionPoint(int index) {
    const int n = static_cast<int>(m_text.length());
    if (index < 0 || index > n) index = n;
    m_caret = index;
    ClearSelection();
}

// Both ends are -1 without a selection, and either pointer may be null.
void EditTextCore::GetSelection(int* from, int* to) const {
    if (from) *from = HasSelection() ? m_selStart : -1;
    if (to) *to = HasSelection() ? m_selEnd : -1;
}

wxString EditTextCore::GetSelectedText() const {
    if (!HasSelection()) return wxString();
    return m_text.Mid(m_selStart, m_selEnd - m_selStart);
}

// Leaves the caret at the end, so a following UpdateScroll shows the end of a long text. It does
// not offer the text as the primary selection; callers acting for the user do that with
// OfferSelection.
void EditTextCore::SelectAll() {
    if (m_text.empty()) {
        ClearSelection();
        return;
    }
    m_anchor = 0;
    m_caret = static_cast<int>(m_text.length());
    NormalizeSelection();
}

// Derives the ordered pair from the fixed and the moving end: anchor 5 and caret 2 give 2 to 5. It
// must run after either end changes, since reading and deleting the selection go by m_selStart and
// m_selEnd.
void EditTextCore::NormalizeSelection() {
    // A selection that has shrunk to nothing is no selection: the caret shows again.
    if (m_anchor == -1 || m_anchor == m_caret) {
        ClearSelection();
        return;
    }
    m_selStart = std::min(m_anchor, m_caret);
    m_selEnd = std::max(m_anchor, m_caret);
}

void EditTextCore::SetRect(const wxRect& rect) {
    m_rect = rect;
    UpdateScroll();
    // UpdateCaret gives the caret its full height again, which would bring back the hidden caret
    // of a field without the keyboard.
    if (m_focused) UpdateCaret();
}

// Counts characters of the displayed string, so callers add the prefix length to an index into the
// text. The leading part is measured as one string rather than added up by character. Without
// metrics everything is 0 wide.
int EditTextCore::DisplayedWidth(int chars) const {
    if (!m_metrics || chars <= 0) return 0;
    return m_metrics->Width(m_displayed.Left(chars));
}

int EditTextCore::CaretX() const { return DisplayedWidth(static_cast<int>(m_prefix.length()) + m_caret); }

// Width of the character that overwriting would replace; 0 at the end of the text, where there is
// none.
int EditTextCore::CaretCharWidth() const {
    if (!m_metrics || m_caret >= static_cast<int>(m_text.length())) return 0;
    return m_metrics->Width(wxString(m_text[m_caret]));
}

// m_offset is the text's pixel column at the field's left edge, so a negative value moves the text
// right. In a field 100 wide, text of 40 gets -60 aligned right, -30 centred and -1 on the left,
// where the one pixel is room for the caret. Run it after a change of text, font, size or caret.
void EditTextCore::UpdateScroll() {
    const int W = m_rect.width;
    const int tw = DisplayedWidth(static_cast<int>(m_displayed.length()));
    // Text that fits is placed by its alignment alone. Longer text keeps its scroll as long as no
    // gap opens at either end: 150 wide in a field of 100 at offset 80 would show only 70, so the
    // offset goes back to 50.
    if (tw < W) {
        if (m_style & kAlignRight)
            m_offset = tw - W;
        else if (m_style & kAlignCentre)
            m_offset = (tw - W) / 2;
        else
            m_offset = -1;
    } else if (m_offset < -1) {
        m_offset = -1;
    } else if (tw - m_offset < W) {
        m_offset = tw - W;
    }
    // The caret has the last word over alignment and scroll. The insertion caret is drawn one
    // pixel left of its boundary, so the boundary must lie from 1 to W inside the field; when
    // overwriting, the whole character under the caret must fit.
    const int cx = CaretX();
    const int cw = m_insert ? 0 : CaretCharWidth();
    if (cx + cw - m_offset > W)
        m_offset = cx + cw - W;
    else if (cx - m_offset <= 0)
        m_offset = cx - 1;
}

void EditTextCore::UpdateCaret() {
    const int cx = CaretX();
    m_caretRect.y = 0;
    m_caretRect.height = m_rect.height;
    if (m_insert) {
        m_caretRect.x = cx - m_offset - 1;
        m_caretRect.width = 1;
    } else {
        m_caretRect.x = cx - m_offset;
        // An empty text has no character to cover, so the overwriting caret borrows the width of
        // an "m".
        m_caretRect.width = m_text.empty() ? (m_metrics ? m_metrics->Width("m") : 0) : CaretCharWidth();
    }
}

// Gives the text index of the character boundary nearest to the point, or -1 for a miss when
// insideOnly is set. Otherwise points outside land on the first or last boundary, and y plays no
// part.
int EditTextCore::HitTest(const wxPoint& point, bool insideOnly) const {
    if (insideOnly && !m_rect.Contains(point)) return -1;
    if (m_text.empty()) return 0;
    const int target = point.x + m_offset - m_rect.x;
    int lo = static_cast<int>(m_prefix.length());
    int n = static_cast<int>(m_text.length());
    // Halves the range until one character is left, the one that holds the target. With four
    // characters of 10 pixels and no prefix, target 27 goes to the half from 20, then to the
    // character from 20 to 30; being past its middle, it yields index 3.
    while (n > 1) {
        const int w = DisplayedWidth(lo + n / 2);
        if (target < w) {
            n /= 2;
        } else {
            lo += n / 2;
            n -= n / 2;
        }
    }
    const int w0 = DisplayedWidth(lo), w1 = DisplayedWidth(lo + 1);
    if (target - w0 >= (w1 - w0) / 2) ++lo;
    return std::clamp(lo - static_cast<int>(m_prefix.length()), 0, static_cast<int>(m_text.length()));
}

wxSize EditTextCore::GetBestSize(const wxString& text) const {
    if (!m_metrics) return wxSize(0, 0);
    // An empty argument asks for the size of what is displayed now. The height comes from a sample
    // string instead, so it does not change with the text.
    const wxString s = text.empty() ? m_displayed : m_prefix + text + m_suffix;
    int w = 0, h = 0, d = 0;
    m_metrics->Extent(s, &w, &h, &d);
    int lh = 0, ld = 0, lw = 0;
    if (m_style & kNumeric) {
        m_metrics->Extent("0123456789", &lw, &lh, &ld);
    } else {
        m_metrics->Extent("Xgf", &lw, &lh, &ld);
        lh += ld;
    }
    return wxSize(w, lh);
}

// Settle records the text found here as the one Escape restores, so it must run before any key is
// taken. UpdateCaret gives the caret its height back; Draw works out the position anew. Without
// selectAll the caret stays where it was last.
void EditTextCore::OnSetFocus(bool selectAll) {
    m_focused = true;
    Settle();
    UpdateCaret();
    if (selectAll && !m_text.empty()) {
        m_caret = static_cast<int>(m_text.length());
        m_anchor = 0;
    } else {
        m_anchor = -1;
    }
    NormalizeSelection();
}

// Shows a value the owner set, selected whole if the field has the keyboard. After kKey the
// arrival text is kept and the change counts as keyed: a field entered with "5" and stepped to "6"
// goes back to "5" on Escape. After kElsewhere the new value itself becomes the one to go back to,
// and kOwnMouse leaves both as they are.
void EditTextCore::ShowOwnerValue(const wxString& text, OwnerChange from) {
    SetValue(text);
    if (!m_focused) return;
    SelectAll();
    UpdateScroll();
    UpdateCaret();
    switch (from) {
    case OwnerChange::kKey: m_keyed = true; break;
    case OwnerChange::kOwnMouse: break;
    case OwnerChange::kElsewhere: Settle(); break;
    }
}

void EditTextCore::Settle() {
    m_keyed = false;
    m_arrival = m_text;
}

// Tells whether a key counts as work in this field, which makes a later Escape the field's own.
// Modifiers, locks, Tab, Return, Escape itself and the window's shortcuts do not count, so Shift
// followed by Escape still leaves Escape to the window.
bool EditTextCore::KeysTheField(const EditKey& key) {
    if (key.shortcut) return false;
    switch (key.code) {
    case WXK_NONE:  // a key the toolkit names not at all (AltGr, a dead key's press)
    case WXK_SHIFT:
    case WXK_CONTROL:
    case WXK_ALT:
    case WXK_WINDOWS_LEFT:
    case WXK_WINDOWS_RIGHT:
    case WXK_CAPITAL:
    case WXK_NUMLOCK:
    case WXK_SCROLL:
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_ESCAPE: return false;
    default: return true;
    }
}

// The text stays as typed; leaving the field does not undo anything.
void EditTextCore::OnKillFocus() {
    m_focused = false;
    HideCaret();
    ClearSelection();
}

// The style gates only moves that come from editing, the full field and Backspace in an empty one.
// Tab and Enter get through without kEdgeNavigation.
void EditTextCore::Navigate(bool forward, NavigateOrigin origin) {
    if (!(m_style & kEdgeNavigation) && origin == kFromKey) return;
    if (m_hooks.navigate) m_hooks.navigate(forward, origin);
}

// m_keyed is set before the hook runs, so the owner's handler already finds the field marked as
// keyed.
void EditTextCore::SendTextUpdated() {
    m_keyed = true;
    if (m_hooks.textUpdated) m_hooks.textUpdated();
}

// Takes the overwrite mode into account as typing does, while Paste inserts in either mode.
int EditTextCore::WriteText(const wxString& text) { return Insert(text, true); }

bool EditTextCore::Typable(wxUniChar c) const {
    // Control characters (tabs and line breaks of a paste) never enter a single line.
    const wxUint32 v = c.GetValue();
    // Signs pass at any position of a digits-only field; whether the whole is a number is left to
    // the owner.
    if (v < 32 || v == 127 || (v >= 0x80 && v < 0xA0)) return false;
    if (m_style & kDigitsOnly) return (v >= '0' && v <= '9') || v == '-' || v == '+';
    return true;
}

// Drops the characters that could not be typed and keeps the rest: "12a3" pasted into a
// digits-only field inserts "123".
int EditTextCore::Paste(const wxString& text) {
    wxString typable;
    for (wxUniChar c : text)
        if (Typable(c)) typable += c;
    // Nothing typing would put in: the field stays as it is, its owner unbothered.
    if (typable.empty()) return 0;
    return Insert(typable, false);
}

bool EditTextCore::PastePrimaryAt(int index) {
    if (m_style & kNoClipboard) return false;
    wxString text;
    // The primary selection is read before the caret moves, so a failed read leaves caret and
    // selection alone.
    if (!m_hooks.paste || !m_hooks.paste(Clipboard::kPrimary, &text)) return false;
    // A click within the selection, either end included, keeps it and the paste replaces it;
    // elsewhere the caret goes to the click first.
    if (!(HasSelection() && index >= m_selStart && index <= m_selEnd)) SetInsertionPoint(index);
    Paste(text);
    UpdateScroll();
    return true;
}

void EditTextCore::OfferSelection() {
    if ((m_style & kNoClipboard) || !HasSelection() || !m_hooks.copy) return;
    m_hooks.copy(Clipboard::kPrimary, GetSelectedText());
}

// Replaces the selection, overwrites the character at the caret or inserts there, and returns how
// many characters went in. What exceeds the maximum is cut from the end of the input. kDigitsOnly
// is not checked here; Paste and OnKey do that with Typable beforehand.
int EditTextCore::Insert(const wxString& input, bool mayOverwrite) {
    wxString s;
    for (wxUniChar c : input)
        if (c.GetValue() >= 32) s += c;  // no control character enters a single line
    const int n = static_cast<int>(s.length());
    const int L = static_cast<int>(m_text.length());
    const bool selection = HasSelection();
    const bool overwrite = mayOverwrite && !selection && !m_insert && m_caret < L;
    int allowed = n;
    // The prospective text is built first because the sign in front may come from the input or be
    // replaced by it. With a maximum of 3, "-12" still takes a "3": the limit becomes 4, less the
    // 3 characters present. A maximum of 0 or less means no limit.
    if (m_maxLength > 0) {
        wxString result;
        if (selection)
            result = m_text.Left(m_selStart) + s + m_text.Mid(m_selEnd);
        else if (overwrite)
            result = m_text.Left(m_caret) + s + m_text.Mid(m_caret + 1);
        else
            result = m_text.Left(m_caret) + s + m_text.Mid(m_caret);
        // A leading sign does not count against the maximum.
        const int M = m_maxLength + ((result.StartsWith("+") || result.StartsWith("-")) ? 1 : 0);
        int limit;
        // Characters about to be replaced free their places: with a maximum of 3 and two
        // characters of "123" selected, 3 - (3 - 2) = 2 may come in; overwriting frees one.
        if (selection)
            limit = M - (L - (m_selEnd - m_selStart));
        else if (overwrite)
            limit = M - L + 1;
        else
            limit = M - L;
        allowed = std::max(0, std::min(n, limit));
    }
    if (allowed > 0) {
        s = s.Left(allowed);
        if (selection) {
            m_text = m_text.Left(m_selStart) + s + m_text.Mid(m_selEnd);
            m_caret = m_selStart;
            ClearSelection();
        } else if (overwrite) {
            m_text = m_text.Left(m_caret) + s + m_text.Mid(m_caret + 1);
        } else {
            m_text = m_text.Left(m_caret) + s + m_text.Mid(m_caret);
        }
        m_caret += allowed;
        Rebuild();
    }
    if (m_maxLength > 0 && m_caret == static_cast<int>(m_text.length()) &&
        static_cast<int>(m_text.length()) == m_maxLength && !(m_style & kNoAutoAdvance))
        Navigate(true, kFromKey);
    // Reported even if nothing fitted. Text, caret and displayed string agree by now, so the
    // handler may read the field or set another value.
    SendTextUpdated();
    return allowed;
}

void EditTextCore::DeleteSelection() {
    m_text.erase(m_selStart, m_selEnd - m_selStart);
    m_caret = m_selStart;
    ClearSelection();
    SendTextUpdated();
}

bool EditTextCore::IsWordDelimiter(wxUniChar c) {
    // Whole characters: letters beyond ASCII ("é") belong to their word, whatever the
    // process locale says of them; only spaces and punctuation out there divide words.
    const wxUint32 v = c.GetValue();
    // Within ASCII anything but letters and digits divides, the underscore and hyphen too: "a_b"
    // is two words.
    if (v < 128) return !wxIsalnum(static_cast<wxChar>(v));
    if (wxIsalnum(static_cast<wxChar>(v))) return false;
    return v == 0xA0 || (v >= 0x2000 && v <= 0x206F) || (v >= 0x3000 && v <= 0x303F) ||
           (v >= 0xFF01 && v <= 0xFF0F) || wxIsspace(static_cast<wxChar>(v)) || wxIspunct(static_cast<wxChar>(v));
}

// Steps back over the delimiters first, then over the word before them: in "ab, cd" it goes from 4
// to 0 and from 6 to 4.
int EditTextCore::WordStartBefore(int from) const {
    int c = from;
    while (c > 0 && IsWordDelimiter(m_text[c - 1])) --c;
    while (c > 0 && !IsWordDelimiter(m_text[c - 1])) --c;
    return c;
}

// The counterpart to the right, also delimiters first: in "ab, cd" it goes from 2 to 6.
int EditTextCore::WordEndAfter(int from) const {
    const int n = static_cast<int>(m_text.length());
    int c = from;
    while (c < n && IsWordDelimiter(m_text[c])) ++c;
    while (c < n && !IsWordDelimiter(m_text[c])) ++c;
    return c;
}

// The index is a boundary between characters, and a word on either side wins over blanks. In "ab
// cd" index 2 selects "ab", and index 3, with blanks on both sides, selects the two blanks. An
// empty text ends up without a selection.
void EditTextCore::SelectWordAt(int index) {
    const int n = static_cast<int>(m_text.length());
    index = std::clamp(index, 0, n);
    const auto word = [&](int i) { return i >= 0 && i < n && !IsWordDelimiter(m_text[i]); };
    // The run the boundary touches: a word on either side of it, else the blanks around it.
    const bool inWord = word(index) || word(index - 1);
    const auto same = [&](int i) { return i >= 0 && i < n && word(i) == inWord; };
    int from = index, to = index;
    while (same(from - 1)) --from;
    while (same(to)) ++to;
    m_wordFrom = from;
    m_wordTo = to;
    m_anchor = from;
    m_caret = to;
    NormalizeSelection();
}

// Extends a double click's selection by whole words, keeping the first word in it. In "one two
// three" with "two" (4 to 7) picked, a drag to 1 selects 0 to 7 and a drag to 10 selects 4 to 13.
void EditTextCore::DragWordsTo(int index) {
    if (m_wordFrom < 0) {
        DragTo(index);
        return;
    }
    // SelectWordAt finds the word under the pointer but overwrites the remembered first word,
    // which is therefore saved and put back below.
    const int from = m_wordFrom, to = m_wordTo;
    SelectWordAt(index);
    const int wordFrom = m_anchor == -1 ? m_caret : m_selStart, wordTo = m_anchor == -1 ? m_caret : m_selEnd;
    m_wordFrom = from;
    m_wordTo = to;
    // The anchor changes sides with the direction: a drag to the left holds the first word's end,
    // otherwise its start, so the first word stays selected.
    if (wordFrom < from) {
        m_anchor = to;
        m_caret = wordFrom;
    } else {
        m_anchor = from;
        m_caret = std::max(wordTo, to);
    }
    NormalizeSelection();
}

// With Shift, Ctrl+A clears the selection instead; the two punctuation chords count only without
// Shift.
EditTextCore::SelectKey EditTextCore::SelectKeyOf(const EditKey& key) {
    if (!key.ctrl || key.alt) return SelectKey::kNone;
    // The key-down's code, or the character of the chord (Ctrl+A types 1, Ctrl+\ 28, Ctrl+/ 31).
    const auto is = [&](int printable, int control) {
        return key.code == printable || (key.isChar && key.code == control);
    };
    const bool a = is('A', 1) || key.code == 'a';
    if (a) return key.shift ? SelectKey::kNothing : SelectKey::kAll;
    if (key.shift) return SelectKey::kNone;
    if (is('/', 31)) return SelectKey::kAll;
    if (is('\\', 28)) return SelectKey::kNothing;
    return SelectKey::kNone;
}

// A selection goes in place of the word. False means there was nothing to delete on that side, and
// OnKey then passes the key on.
bool EditTextCore::DeleteWord(bool forward) {
    if (HasSelection()) {
        DeleteSelection();
        return true;
    }
    const int from = forward ? m_caret : WordStartBefore(m_caret);
    const int to = forward ? WordEndAfter(m_caret) : m_caret;
    if (from == to) return false;
    m_text.erase(from, to - from);
    m_caret = from;
    SendTextUpdated();
    return true;
}

// Moves the caret, extending the selection with Shift. False, for Home or End with nowhere left to
// go, leaves the key to the window.
bool EditTextCore::MoveKey(const EditKey& key) {
    const int n = static_cast<int>(m_text.length());
    const bool sel = HasSelection();
    auto startShift = [&] {
        // The anchor is set before the caret moves and only when no selection exists, so repeated
        // Shift moves keep growing or shrinking the same one.
        if (key.shift && !HasSelection()) m_anchor = m_caret;
    };
    auto endShift = [&] {
        if (key.shift) NormalizeSelection();
    };
    switch (key.code) {
    case WXK_LEFT:
        // Without Shift a selection collapses to the edge the arrow points at and the caret takes
        // no further step: from 2 to 5 selected, Left gives 2 and Right gives 5.
        if (!key.shift && sel) {
            m_caret = m_selStart;
            ClearSelection();
        } else if (m_caret > 0) {
            startShift();
            m_caret = key.ctrl ? WordStartBefore(m_caret) : m_caret - 1;
            endShift();
        }
        // At the start the key stays in the field, as in GTK's entry: a letter typed next
        // must not go to whatever control is beside it.
        return true;
    case WXK_RIGHT:
        if (!key.shift && sel) {
            m_caret = m_selEnd;
            ClearSelection();
        } else if (m_caret < n) {
            startShift();
            m_caret = key.ctrl ? WordEndAfter(m_caret) : m_caret + 1;
            endShift();
        }
        return true;
    case WXK_HOME:
        if (!key.shift && sel) {
            m_caret = 0;
            ClearSelection();
        } else if (m_caret > 0) {
            startShift();
            m_caret = 0;
            endShift();
        } else {
            return false;
        }
        return true;
    case WXK_END:
        if (!key.shift && sel) {
            m_caret = n;
            ClearSelection();
        } else if (m_caret < n) {
            startShift();
            m_caret = n;
            endShift();
        } else {
            return false;
        }
        return true;
    default: return false;
    }
}

// Each chord asks for its modifier alone, so Ctrl+Shift+V is no paste. For 'V' the letter test
// takes 86, 118 or, from a character event, the control code 22.
EditTextCore::ClipboardKey EditTextCore::ClipboardKeyOf(const EditKey& key) {
    const bool ctrlAlone = key.ctrl && !key.shift && !key.alt;
    const bool shiftAlone = key.shift && !key.ctrl && !key.alt;
    // A letter's key-down, its character, or the control character a Ctrl chord types.
    const auto letter = [&](char upper) {
        return key.code == upper || key.code == upper - 'A' + 'a' || (key.isChar && key.code == upper - 'A' + 1);
    };
    const bool insert = key.code == WXK_INSERT || key.code == WXK_NUMPAD_INSERT;
    const bool del = key.code == WXK_DELETE || key.code == WXK_NUMPAD_DELETE;
    if ((ctrlAlone && letter('X')) || (shiftAlone && del)) return ClipboardKey::kCut;
    if (ctrlAlone && (letter('C') || insert)) return ClipboardKey::kCopy;
    if ((ctrlAlone && letter('V')) || (shiftAlone && insert)) return ClipboardKey::kPaste;
    return ClipboardKey::kNone;
}

// Takes both the key-down and the character event of a key. True means the field used it, and its
// character event then does not follow; false passes it on. The branches go by precedence:
// selection and clipboard chords are tested before the plain Delete and Insert that share their
// codes.
bool EditTextCore::OnKey(const EditKey& pressed) {
    if (!m_focused) return false;
    EditKey key = pressed;
    key.code = MainKeyCode(key.code);  // the keypad's arrows and page keys as the main ones
    // Also a key that changes nothing here (End at the end, Up at the top, the keypad's
    // Begin): Return after it must not run the window's default.
    const SelectKey selectKey = SelectKeyOf(key);
    // Ctrl+A is the field's while it has the keyboard, also where the window has a shortcut
    // for it: a typed value must not turn into another.
    if (KeysTheField(key) || selectKey != SelectKey::kNone) m_keyed = true;
    // With kNoClipboard the chords lose their meaning and fall through, so Shift+Delete then acts
    // as plain Delete.
    const ClipboardKey clipboardKey = (m_style & kNoClipboard) ? ClipboardKey::kNone : ClipboardKeyOf(key);
    bool handled = false;
    bool decided = false;
    auto result = [&](bool h) {
        handled = h;
        decided = true;
    };

    if (selectKey == SelectKey::kAll) {
        SelectAll();
        // The user asked for this selection, so it becomes the primary one, unlike the selection
        // made when the keyboard arrives.
        OfferSelection();
        result(true);
    } else if (selectKey == SelectKey::kNothing) {
        ClearSelection();
        result(true);
    } else if (clipboardKey == ClipboardKey::kPaste) {
        wxString text;
        if (m_hooks.paste && m_hooks.paste(Clipboard::kClipboard, &text)) Paste(text);
        result(true);
    } else if (clipboardKey == ClipboardKey::kCut || clipboardKey == ClipboardKey::kCopy) {
        // Without a selection they do nothing, and are still the field's keys.
        if (HasSelection() && m_hooks.copy) m_hooks.copy(Clipboard::kClipboard, GetSelectedText());
        if (HasSelection() && clipboardKey == ClipboardKey::kCut) DeleteSelection();
        result(true);
    } else if (key.code == WXK_TAB && (m_style & kTabNavigates)) {
        // Tab accepts the value: Settle comes before the move, so a later Escape no longer goes
        // back past it.
        Settle();
        Navigate(!key.shift, kFromTab);
        result(true);
    } else if ((key.code == WXK_RETURN || key.code == WXK_NUMPAD_ENTER) && key.isChar) {
        if (m_style & kEnterPassesOn) {
            result(false);
        } else {
            // The value is taken: should the keyboard stay here (no other stop to go to),
            // the next Enter is the window's.
            Settle();
            SelectAll();
            Navigate(true, kFromEnter);
            result(true);
        }
    } else if (key.code == WXK_ESCAPE && key.isChar) {
        // Once a key was pressed here, the text goes back to what the field had when the
        // keyboard came; before that, Escape is not the field's.
        const bool keyed = m_keyed;
        if (keyed) {
            m_text = m_arrival;
            Rebuild();
            SendTextUpdated();
            // Cleared after SendTextUpdated, which sets it. In the other order a second Escape
            // would be kept from the window again.
            m_keyed = false;
            SelectAll();
        }
        result(keyed);
    } else if ((key.code == WXK_DELETE || key.code == WXK_NUMPAD_DELETE || key.code == WXK_BACK) && key.ctrl &&
               !key.alt && !key.shift) {
        result(DeleteWord(key.code != WXK_BACK));
    } else if (key.code == WXK_DELETE || key.code == WXK_NUMPAD_DELETE) {
        if (HasSelection()) {
            DeleteSelection();
            result(true);
        } else if (m_caret < static_cast<int>(m_text.length())) {
            m_text.erase(m_caret, 1);
            SendTextUpdated();
            result(true);
        } else {
            result(false);
        }
    } else if (key.code == WXK_BACK) {
        if (HasSelection()) {
            DeleteSelection();
            result(true);
        } else if (m_caret > 0) {
            --m_caret;
            m_text.erase(m_caret, 1);
            SendTextUpdated();
            result(true);
        } else if (m_text.empty() && (m_style & kBackspaceNavigates)) {
            // Besides kBackspaceNavigates this needs kEdgeNavigation to have an effect, because
            // Navigate filters moves of this origin.
            Navigate(false, kFromKey);
            result(true);
        } else {
            result(false);
        }
        ClearSelection();
    } else if (key.code == WXK_INSERT) {
        m_insert = !m_insert;
        result(true);
    } else if (key.code == WXK_LEFT || key.code == WXK_RIGHT || key.code == WXK_HOME || key.code == WXK_END) {
        result(MoveKey(key));
        if (key.shift) OfferSelection();
    }

    if (!decided) {
        // A key-down that no branch claimed is passed on so that the toolkit sends its character
        // event, where the text goes in.
        if (!key.isChar) return false;
        // A number's owner steps it with these.
        if ((m_style & kDigitsOnly) &&
            (key.code == WXK_UP || key.code == WXK_DOWN || key.code == WXK_PAGEUP || key.code == WXK_PAGEDOWN))
            return false;
        // A number's field leaves every other character to the window's keys.
        const bool typesText = key.unicode != WXK_NONE && key.unicode >= 32 && !key.ctrl;
        const wxUniChar typed(static_cast<wxUint32>(typesText ? key.unicode : 0));
        if ((m_style & kDigitsOnly) && typesText && !Typable(typed)) return false;
        // Typed text is the event's character; keys that type none insert nothing. The
        // keypad's digits and minus, offered by the window before their character came,
        // carry none.
        if (key.code >= WXK_NUMPAD0 && key.code <= WXK_NUMPAD9) {
            WriteChar(wxUniChar('0' + (key.code - WXK_NUMPAD0)));
            ClearSelection();
        } else if (key.code == WXK_NUMPAD_SUBTRACT) {
            WriteChar(wxUniChar('-'));
            ClearSelection();
        } else if (typesText && Typable(typed)) {
            WriteChar(typed);
            ClearSelection();
        }
        // What gets this far stays in the field even if it typed nothing, such as Up in a plain
        // text field.
        handled = true;
    }
    // The erasing branches change m_text alone; the displayed string catches up here, before
    // UpdateScroll measures it.
    if (handled) {
        Rebuild();
        UpdateScroll();
    }
    return handled;
}

// Uses the same style test as OnKey, so the menu does not offer a clipboard action whose chord the
// field would ignore.
bool EditTextCore::CanDo(MenuAction action, bool clipboardHasText) const {
    const bool clipboard = !(m_style & kNoClipboard);
    switch (action) {
    case MenuAction::kCut: return clipboard && HasSelection();
    case MenuAction::kCopy: return clipboard && HasSelection();
    case MenuAction::kPaste: return clipboard && clipboardHasText;
    case MenuAction::kDelete: return HasSelection();
    case MenuAction::kSelectAll: return !m_text.empty();
    }
    return false;
}

void EditTextCore::Do(MenuAction action) {
    EditKey key;
    key.ctrl = true;
    switch (action) {
    case MenuAction::kCut: key.code = 'X'; break;
    case MenuAction::kCopy: key.code = 'C'; break;
    case MenuAction::kPaste: key.code = 'V'; break;
    case MenuAction::kSelectAll: key.code = 'A'; break;
    case MenuAction::kDelete:
        if (HasSelection()) DeleteSelection();
        UpdateScroll();
        return;
    }
    // Replaying the Ctrl chord gives the menu the effects of the key, the keyed mark and the
    // primary offer included. OnKey does nothing without the keyboard, so the field must have it.
    OnKey(key);
}

// The first move anchors the selection where the caret stood. A negative index, HitTest's miss, is
// ignored. Scrolling is left to the caller.
void EditTextCore::DragTo(int index) {
    if (index < 0 || index == m_caret) return;
    if (m_anchor == -1) m_anchor = m_caret;
    m_caret = index;
    NormalizeSelection();
}

// Signed pixels per timer tick, growing by one for each 20 pixels of distance up to 5: 45 pixels
// left of the field gives -3. It is 0 when the text is already scrolled to that end.
int EditTextCore::AutoscrollStep(int x) const {
    const int W = m_rect.width;
    const int tw = DisplayedWidth(static_cast<int>(m_displayed.length()));
    if (x < m_rect.x) return m_offset > -1 ? -std::min(5, (m_rect.x - x) / 20 + 1) : 0;
    if (x > m_rect.x + m_rect.width) return m_offset < tw - W ? std::min(5, (x - (m_rect.x + W - 1)) / 20 + 1) : 0;
    return 0;
}

// Scrolls one step and extends the selection to the character now at the edge the step leads to.
// False, on reaching either end of the text, tells the owner to stop its timer.
bool EditTextCore::AutoscrollTick(int step) {
    const int W = m_rect.width;
    const int tw = DisplayedWidth(static_cast<int>(m_displayed.length()));
    bool running = true;
    m_offset += step;
    if (m_offset < 0) {
        m_offset = -1;
        running = false;
    } else if (m_offset >= tw - W) {
        m_offset = tw - W;
        running = false;
    }
    const wxPoint corner = step > 0 ? wxPoint(m_rect.x + m_rect.width - 1, m_rect.y) : m_rect.GetTopLeft();
    DragTo(HitTest(corner, false));
    return running;
}

}  // namespace controls
