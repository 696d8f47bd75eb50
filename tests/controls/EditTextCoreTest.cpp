// The single-line editor's rules, driven without a window: every character is 6 pixels
// wide, so offsets and hit tests are exact.
#include <gtest/gtest.h>
#include <wx/defs.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/EditTextCore.h"

using controls::EditKey;
using controls::EditTextCore;

namespace {

struct FixedMetrics : controls::TextMetrics {
    void Extent(const wxString& text, int* w, int* h, int* d) const override {
        *w = 6 * static_cast<int>(text.length());
        *h = 13;
        *d = 3;
    }
};

EditKey Key(int code, bool shift = false, bool ctrl = false) {
    EditKey k;
    k.code = code;
    k.unicode = WXK_NONE;
    k.shift = shift;
    k.ctrl = ctrl;
    return k;
}
EditKey Char(wxUniChar c) {
    EditKey k;
    k.code = static_cast<int>(c.GetValue());
    k.unicode = static_cast<int>(c.GetValue());
    k.isChar = true;
    return k;
}
EditKey CharCode(int code, int unicode) {
    EditKey k;
    k.code = code;
    k.unicode = unicode;
    k.isChar = true;
    return k;
}

struct Harness {
    FixedMetrics metrics;
    EditTextCore core;
    int updates = 0;
    std::string navigations;  // F forward, B backward; t from Tab, e from Enter
    wxString clipboard;
    bool clipboardHasText = true;
    wxString primary;  // the X primary selection; empty: nothing there
    int primaryOffers = 0;
    std::vector<bool> handled;

    Harness(const wxString& text, int maxLength, int style, int width = 100)
        : core(&metrics, text, maxLength, wxRect(2, 2, width, 13), style) {
        EditTextCore::Hooks hooks;
        hooks.textUpdated = [this] { ++updates; };
        hooks.navigate = [this](bool forward, EditTextCore::NavigateOrigin origin) {
            navigations += forward ? 'F' : 'B';
            if (origin == EditTextCore::kFromTab) navigations += 't';
            if (origin == EditTextCore::kFromEnter) navigations += 'e';
        };
        hooks.paste = [this](EditTextCore::Clipboard from, wxString* out) {
            const bool primaryBoard = from == EditTextCore::Clipboard::kPrimary;
            if (primaryBoard ? primary.empty() : !clipboardHasText) return false;
            *out = primaryBoard ? primary : clipboard;
            return true;
        };
        hooks.copy = [this](EditTextCore::Clipboard to, const wxString& s) {
            if (to == EditTextCore::Clipboard::kPrimary) {
                primary = s;
                ++primaryOffers;
            } else {
                clipboard = s;
            }
        };
        core.SetHooks(hooks);
        core.OnSetFocus(false);
        core.SetInsertionPoint(-1);
    }
    void Press(std::initializer_list<EditKey> keys) {
        for (const EditKey& k : keys) handled.push_back(core.OnKey(k));
    }
    void Type(const wxString& s) {
        for (wxUniChar c : s) Press({Char(c)});
    }
};

}  // namespace

TEST(EditTextCore, EditingCases) {
    struct Case {
        const char* name;
        const char* text;
        int maxLength, style;
        std::function<void(Harness&)> run;
        const char* expectText;
        int caret, selFrom, selTo, updates;
        const char* navigations;
        int lastHandled;  // -1: not checked
    };
    const Case cases[] = {
        {"max 3 keeps the first three, the fourth still reports", "", 3, 0x12,
         [](Harness& h) { h.Type("1234"); }, "123", 3, -1, -1, 4, "", 1},
        {"a leading sign is not counted", "", 3, 0x12, [](Harness& h) { h.Type("-123"); }, "-123", 4, -1, -1, 4,
         "", 1},
        {"a full field moves on with edge navigation", "", 3, 0x08, [](Harness& h) { h.Type("12345"); }, "123", 3,
         -1, -1, 5, "FFF", 1},
        {"0x80 keeps a full field where it is", "", 3, 0x88, [](Harness& h) { h.Type("123"); }, "123", 3, -1, -1, 3,
         "", 1},
        {"paste drops a tab, which does not count", "", 3, 0,
         [](Harness& h) {
             h.clipboard = "12\t3\r\n4";
             h.Press({Key('V', false, true)});
         },
         "123", 3, -1, -1, 1, "", 1},
        {"paste inserts also in overwrite mode, as GTK's entry pastes", "abc", 0, 0,
         [](Harness& h) {
             h.clipboard = "XY";
             h.core.SetInsertionPoint(1);
             h.Press({Key(WXK_INSERT), Key('V', false, true)});
         },
         "aXYbc", 3, -1, -1, 1, "", 1},
        {"paste of nothing changes nothing", "ab", 0, 0,
         [](Harness& h) {
             h.clipboardHasText = false;
             h.Press({Key('V', false, true)});
         },
         "ab", 2, -1, -1, 0, "", 1},
        {"overwrite replaces the middle character", "abc", 0, 0,
         [](Harness& h) {
             h.core.SetInsertionPoint(1);
             h.Press({Key(WXK_INSERT), Char('X')});
         },
         "aXc", 2, -1, -1, 1, "", 1},
        {"overwrite at the end appends", "abc", 0, 0, [](Harness& h) { h.Press({Key(WXK_INSERT), Char('d')}); },
         "abcd", 4, -1, -1, 1, "", 1},
        {"overwrite in a full field", "123", 3, 0,
         [](Harness& h) {
             h.core.SetInsertionPoint(0);
             h.Press({Key(WXK_INSERT), Char('9')});
         },
         "923", 1, -1, -1, 1, "", 1},
        {"Ctrl+Left stops before each word", "abc def", 0, 0, [](Harness& h) { h.Press({Key(WXK_LEFT, false, true)}); },
         "abc def", 4, -1, -1, 0, "", 1},
        {"Ctrl+Left twice reaches the start", "abc def", 0, 0,
         [](Harness& h) { h.Press({Key(WXK_LEFT, false, true), Key(WXK_LEFT, false, true)}); }, "abc def", 0, -1,
         -1, 0, "", 1},
        {"Ctrl+Left over two blanks goes on to the start of the word before them", "abc  ", 0, 0,
         [](Harness& h) { h.Press({Key(WXK_LEFT, false, true)}); }, "abc  ", 0, -1, -1, 0, "", 1},
        {"Ctrl+Right over two blanks goes on to the end of the word after them", "ab  cd e", 0, 0,
         [](Harness& h) {
             h.core.SetInsertionPoint(2);
             h.Press({Key(WXK_RIGHT, false, true)});
         },
         "ab  cd e", 6, -1, -1, 0, "", 1},
        {"Ctrl+Left treats accented letters as letters", "Caf\xc3\xa9 au", 0, 0,
         [](Harness& h) { h.Press({Key(WXK_LEFT, false, true), Key(WXK_LEFT, false, true)}); },
         "Caf\xc3\xa9 au", 0, -1, -1, 0, "", 1},
        {"Ctrl+Right stops at the end of a word", "abc def", 0, 0,
         [](Harness& h) {
             h.core.SetInsertionPoint(0);
             h.Press({Key(WXK_RIGHT, false, true)});
         },
         "abc def", 3, -1, -1, 0, "", 1},
        {"Shift+Right twice selects two", "abcd", 0, 0,
         [](Harness& h) {
             h.core.SetInsertionPoint(0);
             h.Press({Key(WXK_RIGHT, true), Key(WXK_RIGHT, true)});
         },
         "abcd", 2, 0, 2, 0, "", 1},
        {"then Left goes to the selection start", "abcd", 0, 0,
         [](Harness& h) {
             h.core.SetInsertionPoint(0);
             h.Press({Key(WXK_RIGHT, true), Key(WXK_RIGHT, true), Key(WXK_LEFT)});
         },
         "abcd", 0, -1, -1, 0, "", 1},
        {"Shift+Home selects to the start", "abcd", 0, 0, [](Harness& h) { h.Press({Key(WXK_HOME, true)}); },
         "abcd", 0, 0, 4, 0, "", 1},
        {"End at the end passes on", "abcd", 0, 0, [](Harness& h) { h.Press({Key(WXK_END)}); }, "abcd", 4, -1, -1, 0,
         "", 0},
        {"Backspace at 0 in a non-empty field passes on", "ab", 0, 0x108,
         [](Harness& h) {
             h.core.SetInsertionPoint(0);
             h.Press({Key(WXK_BACK)});
         },
         "ab", 0, -1, -1, 0, "", 0},
        {"Backspace in an empty field with 0x100 is consumed", "", 0, 0x100,
         [](Harness& h) { h.Press({Key(WXK_BACK)}); }, "", 0, -1, -1, 0, "", 1},
        {"and with 0x08 as well moves back", "", 0, 0x108, [](Harness& h) { h.Press({Key(WXK_BACK)}); }, "", 0, -1,
         -1, 0, "B", 1},
        {"Backspace without 0x100 passes on", "", 0, 0x08, [](Harness& h) { h.Press({Key(WXK_BACK)}); }, "", 0, -1,
         -1, 0, "", 0},
        {"Backspace removes the selection", "abcd", 0, 0,
         [](Harness& h) { h.Press({Key(WXK_LEFT, true), Key(WXK_LEFT, true), Key(WXK_BACK)}); }, "ab", 2, -1, -1,
         1, "", 1},
        {"Delete at the end passes on", "ab", 0, 0, [](Harness& h) { h.Press({Key(WXK_DELETE)}); }, "ab", 2, -1, -1,
         0, "", 0},
        {"Delete before the end removes one", "ab", 0, 0,
         [](Harness& h) {
             h.core.SetInsertionPoint(0);
             h.Press({Key(WXK_NUMPAD_DELETE)});
         },
         "b", 0, -1, -1, 1, "", 1},
        {"Left at 0 stays in the field, also with 0x08", "ab", 0, 0x08,
         [](Harness& h) {
             h.core.SetInsertionPoint(0);
             h.Press({Key(WXK_LEFT), Key(WXK_LEFT, true)});
         },
         "ab", 0, -1, -1, 0, "", 1},
        {"Right at the end stays in the field, also with 0x08", "ab", 0, 0x08,
         [](Harness& h) { h.Press({Key(WXK_RIGHT), Key(WXK_RIGHT, true), Key(WXK_RIGHT, false, true)}); }, "ab",
         2, -1, -1, 0, "", 1},
        {"Tab navigates with 0x40", "ab", 0, 0x40, [](Harness& h) { h.Press({Key(WXK_TAB, true)}); }, "ab", 2, -1,
         -1, 0, "Bt", 1},
        {"Enter moves on; should the keyboard stay, the text is all selected", "ab", 0, 0,
         [](Harness& h) { h.Press({CharCode(WXK_RETURN, 13)}); }, "ab", 2, 0, 2, 0, "Fe", 1},
        {"Enter passes on with 0x20", "ab", 0, 0x20, [](Harness& h) { h.Press({CharCode(WXK_NUMPAD_ENTER, WXK_NONE)}); },
         "ab", 2, -1, -1, 0, "", 0},
        {"keypad digits type digits", "", 0, 0, [](Harness& h) { h.Press({CharCode(WXK_NUMPAD7, WXK_NONE)}); }, "7",
         1, -1, -1, 1, "", 1},
        {"keys without a character type nothing", "", 0, 0,
         [](Harness& h) { h.Press({CharCode(WXK_F1, WXK_NONE), CharCode(400, WXK_NONE), CharCode(1, 1)}); }, "", 0,
         -1, -1, 0, "", 1},
        {"key-down of a letter passes on", "", 0, 0, [](Harness& h) { h.Press({Key('A')}); }, "", 0, -1, -1, 0, "",
         0},
        {"clipboard off: typing still edits, Ctrl+V does nothing", "", 0, 0x01,
         [](Harness& h) {
             h.clipboard = "zz";
             h.Type("ab");
             h.Press({Key('V', false, true)});
         },
         "ab", 2, -1, -1, 2, "", 0},
        {"copy and paste round trip", "hello", 0, 0,
         [](Harness& h) {
             h.Press({Key(WXK_LEFT, true), Key(WXK_LEFT, true), Key('C', false, true), Key(WXK_HOME),
                      Key('V', false, true)});
         },
         "lohello", 2, -1, -1, 1, "", 1},
        {"typing replaces the selection", "hello", 0, 0,
         [](Harness& h) {
             h.core.SelectAll();
             h.Type("x");
         },
         "x", 1, -1, -1, 1, "", 1},
        {"a number's field types digits and signs and leaves letters to the window", "", 0, 0x200,
         [](Harness& h) { h.Type("-4z"); }, "-4", 2, -1, -1, 2, "", 0},
        {"characters beyond 16 bits stay whole", "", 0, 0, [](Harness& h) { h.Type(wxString::FromUTF8("\xf0\x9f\x98\x80" "a")); },
         "\xf0\x9f\x98\x80" "a", 2, -1, -1, 2, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(wxString::FromUTF8(c.text), c.maxLength, c.style);
        c.run(h);
        EXPECT_EQ(h.core.GetValue(), wxString::FromUTF8(c.expectText));
        EXPECT_EQ(h.core.GetCaret(), c.caret);
        int from = 0, to = 0;
        h.core.GetSelection(&from, &to);
        EXPECT_EQ(from, c.selFrom);
        EXPECT_EQ(to, c.selTo);
        EXPECT_EQ(h.updates, c.updates);
        EXPECT_EQ(h.navigations, c.navigations);
        if (c.lastHandled >= 0) {
            ASSERT_FALSE(h.handled.empty());
            EXPECT_EQ(h.handled.back(), c.lastHandled == 1);
        }
    }
}

// A paste puts in what typing its characters one by one puts in, and nothing else: a
// number's field leaves letters, blanks and points out, as its keys leave them to the window;
// no field takes a line break or a tab. Both fields have their text all selected, as when the
// keyboard comes by Tab.
TEST(EditTextCore, APasteTakesWhatTypingWould) {
    struct Field {
        const char* text;
        int maxLength, style;
    };
    const Field value{"50", 3, 0x52 | EditTextCore::kDigitsOnly};  // the value field beside a slider
    const Field naming{"Slot 1", 0, 0x08};                          // the quick-save name
    const struct {
        const char* name;
        Field field;
        const char* pasted;
        const char* result;
    } cases[] = {
        {"letters: the value stays, selected", value, "abc", "50"},
        {"blank, point and letter left out", value, " 12.5x", "125"},
        {"a sign", value, "-7", "-7"},
        {"a plus sign, the percent left out", value, "+15%", "+15"},
        {"three digits at most", value, "1 000", "100"},
        {"a leading sign beyond the three", value, "-100", "-100"},
        {"a tab and a line break left out", value, "4\t2\n", "42"},
        {"an Arabic-Indic three is no digit typed", value, "\xd9\xa3", "50"},
        {"letters in the name", naming, "abc", "abc"},
        {"everything printable in the name", naming, " 12.5x", " 12.5x"},
        {"lines of a name joined", naming, "Evening\nlight\tsoft", "Eveninglightsoft"},
        {"characters beyond 16 bits whole", naming, "caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString pasted = wxString::FromUTF8(c.pasted);
        Harness paste(c.field.text, c.field.maxLength, c.field.style), type(c.field.text, c.field.maxLength, c.field.style);
        for (Harness* h : {&paste, &type}) h->core.OnSetFocus(true);
        paste.clipboard = pasted;
        paste.Press({Key('V', false, true)});
        type.Type(pasted);
        EXPECT_TRUE(paste.handled.back()) << "Ctrl+V is the field's";
        EXPECT_EQ(paste.core.GetValue(), wxString::FromUTF8(c.result));
        EXPECT_EQ(type.core.GetValue(), paste.core.GetValue()) << "typing gives the same";
        EXPECT_EQ(type.core.GetCaret(), paste.core.GetCaret());
        int pf = 0, pt = 0, tf = 0, tt = 0;
        paste.core.GetSelection(&pf, &pt);
        type.core.GetSelection(&tf, &tt);
        EXPECT_EQ(pf, tf);
        EXPECT_EQ(pt, tt);
        // Its owner hears of a paste that changed the text, once; of one that put nothing in, not at all.
        EXPECT_EQ(paste.updates, paste.core.GetValue() == c.field.text ? 0 : 1);
    }
}

// The clipboard keys of GTK's entry: Ctrl+X and Shift+Delete cut, Ctrl+C and Ctrl+Insert copy,
// Ctrl+V and Shift+Insert paste, on the key-down or on the character of the chord; without a
// selection a cut or copy does nothing, and the key is still the field's.
TEST(EditTextCore, TheClipboardKeysOfGtksEntry) {
    const auto ctrlChar = [](int code) {
        EditKey k = CharCode(code, code);
        k.ctrl = true;
        return k;
    };
    const struct {
        const char* name;
        EditKey key;
        bool selected;  // "llo" of "hello"; else the caret after "he"
        const char* text;
        const char* clipboard;
        int style = 0;
    } cases[] = {
        {"Ctrl+X cuts", Key('X', false, true), true, "he", "llo"},
        {"Ctrl+X as its character", ctrlChar(WXK_CONTROL_X), true, "he", "llo"},
        {"Shift+Delete cuts", Key(WXK_DELETE, true), true, "he", "llo"},
        {"Shift+keypad Delete cuts", Key(WXK_NUMPAD_DELETE, true), true, "he", "llo"},
        {"Ctrl+C copies", Key('C', false, true), true, "hello", "llo"},
        {"Ctrl+Insert copies", Key(WXK_INSERT, false, true), true, "hello", "llo"},
        {"Ctrl+V pastes over the selection", Key('V', false, true), true, "hezz", "zz"},
        {"Shift+Insert pastes", Key(WXK_INSERT, true), true, "hezz", "zz"},
        {"Shift+Insert pastes at the caret", Key(WXK_INSERT, true), false, "hezzllo", "zz"},
        {"Ctrl+X without a selection", Key('X', false, true), false, "hello", "zz"},
        {"Shift+Delete without a selection deletes nothing", Key(WXK_DELETE, true), false, "hello", "zz"},
        {"clipboard off: Shift+Delete deletes as Delete", Key(WXK_DELETE, true), true, "he", "zz", 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h("hello", 0, c.style);
        h.clipboard = "zz";
        h.core.SetInsertionPoint(2);
        if (c.selected) h.core.DragTo(5);
        EXPECT_TRUE(h.core.OnKey(c.key));
        EXPECT_EQ(h.core.GetValue(), c.text);
        EXPECT_EQ(h.clipboard, c.clipboard);
        EXPECT_TRUE(h.core.IsInsertMode()) << "no Insert chord toggles overwrite";
    }
}

// What the user selects in the field becomes the primary selection (a selection the field
// makes as the keyboard comes, or for its owner's value, does not by itself); a middle
// click pastes it, as typed: into the selection when made on it, else where it is made.
TEST(EditTextCore, ThePrimarySelection) {
    Harness h("hello world", 0, 0);
    h.core.OnSetFocus(true);
    h.core.ShowOwnerValue("hello world", EditTextCore::OwnerChange::kElsewhere);
    EXPECT_EQ(h.primaryOffers, 0);
    h.core.SetInsertionPoint(0);
    h.Press({Key(WXK_RIGHT, true), Key(WXK_RIGHT, true), Key(WXK_RIGHT, true), Key(WXK_RIGHT, true),
             Key(WXK_RIGHT, true)});
    EXPECT_EQ(h.primary, "hello");
    h.Press({Key(WXK_END)});
    const int offers = h.primaryOffers;
    EXPECT_EQ(h.primary, "hello") << "what was selected stays offered";

    EXPECT_TRUE(h.core.PastePrimaryAt(6));
    EXPECT_EQ(h.core.GetValue(), "hello helloworld");
    EXPECT_EQ(h.core.GetCaret(), 11);
    EXPECT_EQ(h.updates, 1);

    h.primary = "there";
    h.core.SetInsertionPoint(11);
    h.core.DragTo(16);  // "world"
    EXPECT_TRUE(h.core.PastePrimaryAt(13));
    EXPECT_EQ(h.core.GetValue(), "hello hellothere");
    EXPECT_EQ(h.primaryOffers, offers) << "pasting offers nothing";

    h.primary.clear();
    EXPECT_FALSE(h.core.PastePrimaryAt(0));
    EXPECT_EQ(h.core.GetValue(), "hello hellothere");
    EXPECT_EQ(h.core.GetCaret(), 16) << "nothing to paste: the caret stays";

    Harness number("50", 3, 0x52 | EditTextCore::kDigitsOnly);
    number.primary = " 12.5x";
    number.core.SetInsertionPoint(0);
    EXPECT_TRUE(number.core.PastePrimaryAt(0));
    EXPECT_EQ(number.core.GetValue(), "150") << "as typed: digits only, three at most";

    Harness off("hello", 0, 0x01);
    off.primary = "x";
    off.Press({Key(WXK_LEFT, true)});
    off.core.OfferSelection();
    EXPECT_EQ(off.primaryOffers, 0);
    EXPECT_FALSE(off.core.PastePrimaryAt(0));
    EXPECT_EQ(off.core.GetValue(), "hello");
}

// GTK's entry's keys beyond typing and the clipboard: Ctrl+A and Ctrl+/ select all (a
// selection of the user's, so the primary one too), Ctrl+Shift+A and Ctrl+\ select nothing,
// Ctrl+Delete and Ctrl+Backspace delete a word (a selection first), on the key-down or on the
// character of the chord.
TEST(EditTextCore, TheSelectionAndWordKeysOfGtksEntry) {
    const auto asChar = [](EditKey k, int code) {
        k.isChar = true;
        k.code = code;
        return k;
    };
    const struct {
        const char* name;
        EditKey key;
        int caret;       // in "warm  full light"
        bool selected;   // "full" selected, the caret after it
        const char* text;
        int selFrom, selTo, caretAfter;
        bool offered;
    } cases[] = {
        {"Ctrl+A selects all", Key('A', false, true), 3, false, "warm  full light", 0, 16, 16, true},
        {"Ctrl+A as its character", asChar(Key('A', false, true), 1), 3, false, "warm  full light", 0, 16, 16, true},
        {"Ctrl+/ selects all", Key('/', false, true), 3, false, "warm  full light", 0, 16, 16, true},
        {"Ctrl+Shift+A selects nothing, the caret stays", Key('A', true, true), 0, true, "warm  full light", -1, -1,
         10, false},
        {"Ctrl+\\ selects nothing", Key('\\', false, true), 0, true, "warm  full light", -1, -1, 10, false},
        {"Ctrl+Delete to the end of the word", Key(WXK_DELETE, false, true), 2, false, "wa  full light", -1, -1, 2,
         false},
        {"Ctrl+Delete over the blanks to the next word's end", Key(WXK_DELETE, false, true), 4, false, "warm light",
         -1, -1, 4, false},
        {"Ctrl+Backspace to the start of the word", Key(WXK_BACK, false, true), 8, false, "warm  ll light", -1, -1,
         6, false},
        {"Ctrl+Backspace deletes the selection first", Key(WXK_BACK, false, true), 0, true, "warm   light", -1, -1, 6,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h("warm  full light", 0, 0);
        h.core.SetInsertionPoint(c.selected ? 6 : c.caret);
        if (c.selected) h.core.DragTo(10);
        EXPECT_TRUE(h.core.OnKey(c.key));
        EXPECT_EQ(h.core.GetValue(), c.text);
        int from = 0, to = 0;
        h.core.GetSelection(&from, &to);
        EXPECT_EQ(from, c.selFrom);
        EXPECT_EQ(to, c.selTo);
        EXPECT_EQ(h.core.GetCaret(), c.caretAfter);
        EXPECT_EQ(h.primaryOffers > 0, c.offered);
    }
}

// A double click selects the word at the click (or the blanks there), a drag after it
// whole words, keeping the first; the field's menu acts as the keys do, on what is selected.
TEST(EditTextCore, WordsByTheMouseAndTheFieldsMenu) {
    Harness h("warm  full light", 0, 0);
    const auto selection = [&] {
        int from = 0, to = 0;
        h.core.GetSelection(&from, &to);
        return std::to_string(from) + "-" + std::to_string(to);
    };
    h.core.SelectWordAt(8);
    EXPECT_EQ(selection(), "6-10") << "inside \"full\"";
    h.core.SelectWordAt(6);
    EXPECT_EQ(selection(), "6-10") << "at its start";
    h.core.SelectWordAt(10);
    EXPECT_EQ(selection(), "6-10") << "at its end";
    h.core.SelectWordAt(5);
    EXPECT_EQ(selection(), "4-6") << "between the two blanks";
    h.core.SelectWordAt(8);
    h.core.DragWordsTo(14);
    EXPECT_EQ(selection(), "6-16") << "on to \"light\"";
    h.core.DragWordsTo(1);
    EXPECT_EQ(selection(), "0-10") << "back over \"warm\", \"full\" kept";
    EXPECT_EQ(h.core.GetCaret(), 0);

    using A = EditTextCore::MenuAction;
    h.core.SelectWordAt(8);
    EXPECT_TRUE(h.core.CanDo(A::kCut, false));
    EXPECT_FALSE(h.core.CanDo(A::kPaste, false)) << "nothing on the clipboard";
    h.core.Do(A::kCopy);
    EXPECT_EQ(h.clipboard, "full");
    h.core.Do(A::kDelete);
    EXPECT_EQ(h.core.GetValue(), "warm   light");
    EXPECT_FALSE(h.core.CanDo(A::kDelete, true)) << "nothing selected";
    EXPECT_FALSE(h.core.CanDo(A::kCopy, true));
    EXPECT_TRUE(h.core.CanDo(A::kPaste, true));
    h.core.Do(A::kPaste);
    EXPECT_EQ(h.core.GetValue(), "warm  full light");
    const int offers = h.primaryOffers;
    h.core.Do(A::kSelectAll);
    EXPECT_EQ(selection(), "0-16");
    EXPECT_EQ(h.primaryOffers, offers + 1) << "the user's selection";
    h.core.Do(A::kCut);
    EXPECT_EQ(h.core.GetValue(), "");
    EXPECT_EQ(h.clipboard, "warm  full light");
    EXPECT_FALSE(h.core.CanDo(A::kSelectAll, true)) << "nothing to select";

    Harness off("abc", 0, EditTextCore::kNoClipboard);
    off.core.SelectAll();
    EXPECT_FALSE(off.core.CanDo(A::kCopy, true));
    EXPECT_FALSE(off.core.CanDo(A::kPaste, true));
    EXPECT_TRUE(off.core.CanDo(A::kDelete, true));
}

// Escape puts back the text the field had when the keyboard came, and only once something
// was typed; Enter takes what was typed, so neither is the field's until more is typed.
TEST(EditTextCore, EscapePutsBackWhatWasTypedAndEnterSettlesIt) {
    Harness h("50", 3, 0x12);
    h.core.OnSetFocus(true);
    const EditKey escape = CharCode(WXK_ESCAPE, WXK_ESCAPE);
    EXPECT_FALSE(h.core.KeyedSinceArrival());
    EXPECT_FALSE(h.core.OnKey(escape)) << "nothing typed: Escape passes on";
    h.Type("7");
    EXPECT_TRUE(h.core.KeyedSinceArrival());
    EXPECT_TRUE(h.core.OnKey(escape));
    EXPECT_EQ(h.core.GetValue(), "50");
    int from = 0, to = 0;
    h.core.GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);
    EXPECT_EQ(h.updates, 2) << "the typing and the text put back";
    EXPECT_FALSE(h.core.KeyedSinceArrival());
    EXPECT_FALSE(h.core.OnKey(escape));

    h.Type("3");
    h.Press({CharCode(WXK_RETURN, 13)});
    EXPECT_EQ(h.navigations, "Fe");
    EXPECT_FALSE(h.core.KeyedSinceArrival());
    EXPECT_FALSE(h.core.OnKey(escape)) << "Enter took the 3";
    EXPECT_EQ(h.core.GetValue(), "3");
    h.Press({Key(WXK_BACK)});
    EXPECT_TRUE(h.core.OnKey(escape));
    EXPECT_EQ(h.core.GetValue(), "3");

    // The keyboard leaving and coming back starts afresh.
    h.Type("9");
    h.core.OnKillFocus();
    h.core.OnSetFocus(true);
    EXPECT_FALSE(h.core.KeyedSinceArrival());
    EXPECT_FALSE(h.core.OnKey(escape));
    EXPECT_EQ(h.core.GetValue(), "9");
}

// Tab settles the field as Enter does, also where the keyboard stays (a window with one
// stop); the keypad's arrows are the main ones: Left and Right move the caret, Up, Down and
// the page keys go to the number's owner.
TEST(EditTextCore, TabSettlesAndTheKeypadArrowsAreTheMainOnes) {
    Harness h("50", 3, 0x52 | EditTextCore::kDigitsOnly);
    h.core.OnSetFocus(true);
    const EditKey escape = CharCode(WXK_ESCAPE, WXK_ESCAPE);
    h.Type("7");
    h.Press({Key(WXK_TAB)});
    EXPECT_EQ(h.navigations, "Ft");
    EXPECT_FALSE(h.core.KeyedSinceArrival());
    EXPECT_FALSE(h.core.OnKey(escape)) << "Tab took the 7";
    EXPECT_EQ(h.core.GetValue(), "7");

    Harness k("123", 3, 0x52 | EditTextCore::kDigitsOnly);
    k.Press({Key(WXK_NUMPAD_LEFT)});
    EXPECT_EQ(k.core.GetCaret(), 2);
    k.Press({Key(WXK_NUMPAD_LEFT, true)});
    int from = 0, to = 0;
    k.core.GetSelection(&from, &to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    k.Press({Key(WXK_NUMPAD_RIGHT), Key(WXK_NUMPAD_RIGHT)});
    EXPECT_EQ(k.core.GetCaret(), 3);
    EXPECT_FALSE(k.core.HasSelection());
    for (int code : {WXK_NUMPAD_UP, WXK_NUMPAD_DOWN, WXK_NUMPAD_PAGEUP, WXK_NUMPAD_PAGEDOWN})
        EXPECT_FALSE(k.core.OnKey(CharCode(code, WXK_NONE))) << code;
    EXPECT_EQ(k.core.GetValue(), "123");
    EXPECT_EQ(k.updates, 0);
}

// Any key pressed in the field since the keyboard came makes Enter and Escape the field's,
// also one that changes nothing or passes on to the field's owner; a modifier alone, Tab,
// Enter, Escape and the window's shortcuts do not. Each key as the field sees it: its
// key-down, then its character unless the key-down was taken.
TEST(EditTextCore, AnyKeyPressedInTheFieldButTheWindowsKeysTheField) {
    const auto shortcut = [](EditKey k) {
        k.shortcut = true;
        return k;
    };
    const struct {
        const char* name;
        EditKey key;
        bool keyed;
    } cases[] = {
        {"End at the end", Key(WXK_END), true},
        {"Home at the start", Key(WXK_HOME), true},
        {"Left at the start", Key(WXK_LEFT), true},
        {"keypad Begin (5, Num Lock off)", Key(WXK_NUMPAD_BEGIN), true},
        {"keypad Home (7)", Key(WXK_NUMPAD_HOME), true},
        {"keypad End (1)", Key(WXK_NUMPAD_END), true},
        {"keypad Insert (0)", Key(WXK_NUMPAD_INSERT), true},
        {"Insert", Key(WXK_INSERT), true},
        {"Delete at the end", Key(WXK_DELETE), true},
        {"Up, the owner's step", Key(WXK_UP), true},
        {"F5", Key(WXK_F5), true},
        {"a letter no shortcut takes", Char('q'), true},
        {"a Ctrl chord no shortcut takes", Key('Q', false, true), true},
        {"Shift alone", Key(WXK_SHIFT, true), false},
        {"Ctrl alone", Key(WXK_CONTROL, false, true), false},
        {"Alt alone", Key(WXK_ALT), false},
        {"Caps Lock", Key(WXK_CAPITAL), false},
        {"Num Lock", Key(WXK_NUMLOCK), false},
        {"a key the toolkit does not name (AltGr)", Key(WXK_NONE), false},
        {"a tool's letter", shortcut(Char('h')), false},
        {"a shortcut with Ctrl", shortcut(Key('D', false, true)), false},
        {"Ctrl+A, the window's shortcut elsewhere, selects here", shortcut(Key('A', false, true)), true},
    };
    const EditKey escape = CharCode(WXK_ESCAPE, WXK_ESCAPE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h("50", 3, 0x52 | EditTextCore::kDigitsOnly);
        h.core.OnSetFocus(false);
        // The caret where the key changes nothing: at the end for End and Delete, else at the start.
        h.core.SetInsertionPoint(c.key.code == WXK_END || c.key.code == WXK_DELETE ? 2 : 0);
        EditKey down = c.key;
        down.isChar = false;
        if (!h.core.OnKey(down)) {
            EditKey typed = c.key;
            typed.isChar = true;
            h.core.OnKey(typed);
        }
        EXPECT_EQ(h.core.GetValue(), "50");
        EXPECT_EQ(h.core.KeyedSinceArrival(), c.keyed);
        EXPECT_EQ(h.core.OnKey(escape), c.keyed) << "Escape is the field's once a key was pressed there";
        EXPECT_EQ(h.core.GetValue(), "50");
        EXPECT_FALSE(h.core.KeyedSinceArrival()) << "Escape settles it";
    }
    // Tab, Enter and Escape settle a keyed field; the next Escape is the window's.
    for (const EditKey& settling : {Key(WXK_TAB), CharCode(WXK_RETURN, 13), CharCode(WXK_NUMPAD_ENTER, WXK_NONE)}) {
        SCOPED_TRACE(settling.code);
        Harness h("50", 3, 0x52 | EditTextCore::kDigitsOnly);
        h.Press({Key(WXK_END), settling});
        EXPECT_FALSE(h.core.KeyedSinceArrival());
        EXPECT_FALSE(h.core.OnKey(escape));
    }
}

// The owner's value shown while the field has the keyboard: after a key of the field's (a
// step), Enter and Escape are the field's; the mouse on the owner (its slider's own track)
// leaves the field keyed or settled as it was; a value from elsewhere settles it. Each shows
// the value selected.
TEST(EditTextCore, TheOwnersValueKeepsKeysOrSettlesTheFieldByWhereItCameFrom) {
    using From = EditTextCore::OwnerChange;
    const struct {
        const char* name;
        bool keyedBefore;
        From from;
        bool keyedAfter;
    } cases[] = {
        {"a step in a settled field", false, From::kKey, true},
        {"the slider's own track, settled", false, From::kOwnMouse, false},
        {"the slider's own track, keyed", true, From::kOwnMouse, true},
        {"a reset or a slot, keyed", true, From::kElsewhere, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h("60", 3, 0x52 | EditTextCore::kDigitsOnly);
        h.core.OnSetFocus(true);
        if (c.keyedBefore) h.Type("12");
        h.core.ShowOwnerValue("333", c.from);
        int from = 0, to = 0;
        h.core.GetSelection(&from, &to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 3);
        EXPECT_EQ(h.core.KeyedSinceArrival(), c.keyedAfter);
        EXPECT_EQ(h.core.OnKey(CharCode(WXK_ESCAPE, WXK_ESCAPE)), c.keyedAfter);
        // Escape puts back the value the keyboard came with; a reset's is a new start.
        EXPECT_EQ(h.core.GetValue(), c.keyedAfter ? "60" : "333");
    }
}

// The keypad's minus types a minus as its digits type digits, also where the window offers
// the key before its character came (the toolkit's key event carries no character for it).
TEST(EditTextCore, TheKeypadsMinusTypesAMinus) {
    Harness h("20", 3, 0x52 | EditTextCore::kDigitsOnly);
    h.core.OnSetFocus(true);
    h.Press({CharCode(WXK_NUMPAD_SUBTRACT, WXK_NONE), CharCode(WXK_NUMPAD2, WXK_NONE),
             CharCode(WXK_NUMPAD0, WXK_NONE)});
    EXPECT_EQ(h.core.GetValue(), "-20");
}

TEST(EditTextCore, UnfocusedKeysPassOnAndNothingChanges) {
    Harness h("ab", 0, 0);
    h.core.OnKillFocus();
    EXPECT_FALSE(h.core.OnKey(Char('x')));
    EXPECT_FALSE(h.core.OnKey(Key(WXK_BACK)));
    EXPECT_EQ(h.core.GetValue(), "ab");
    EXPECT_EQ(h.core.GetCaretRect().height, 0);  // hidden
}

TEST(EditTextCore, ScrollOffsetsByAlignment) {
    FixedMetrics m;
    struct Case {
        int style;
        const char* text;
        int offset;
    };
    // W = 100, "abc" is 18 wide.
    const Case cases[] = {{0x02, "abc", 18 - 100}, {0x04, "abc", (18 - 100) / 2}, {0x00, "abc", -1},
                          {0x02, "", -100}};
    for (const Case& c : cases) {
        EditTextCore core(&m, c.text, 0, wxRect(0, 0, 100, 13), c.style);
        core.UpdateScroll();
        EXPECT_EQ(core.GetOffset(), c.offset) << c.style << " " << c.text;
    }
    // A text wider than the field scrolls so the caret at the end shows.
    EditTextCore wide(&m, wxString('x', 30), 0, wxRect(0, 0, 100, 13), 0);
    wide.SetInsertionPoint(30);
    wide.UpdateScroll();
    EXPECT_EQ(wide.GetOffset(), 180 - 100);
    wide.SetInsertionPoint(0);
    wide.UpdateScroll();
    EXPECT_EQ(wide.GetOffset(), -1);
    // The initial offsets before any scroll rule.
    EXPECT_EQ(EditTextCore(&m, "", 0, wxRect(0, 0, 35, 13), 0x02).GetOffset(), 34);
    EXPECT_EQ(EditTextCore(&m, "", 0, wxRect(0, 0, 35, 13), 0x04).GetOffset(), 16);
}

TEST(EditTextCore, SuffixShowsAtOnceAndBestSize) {
    FixedMetrics m;
    EditTextCore core(&m, "12", 3, wxRect(0, 0, 35, 15), 0x12, "", "%");
    EXPECT_EQ(core.GetDisplayed(), "12%");
    core.SetSuffix(" px");
    EXPECT_EQ(core.GetDisplayed(), "12 px");
    EXPECT_EQ(core.GetBestSize(""), wxSize(30, 13));   // numeric: digits' height
    EditTextCore text(&m, "ab", 0, wxRect(0, 0, 35, 15), 0);
    EXPECT_EQ(text.GetBestSize("abcd"), wxSize(24, 16));  // "Xgf" + descent
}

TEST(EditTextCore, HitTestCaretAndDragSelection) {
    FixedMetrics m;
    EditTextCore core(&m, "abcdef", 0, wxRect(10, 2, 100, 13), 0);
    core.UpdateScroll();  // offset -1: text starts at x 11
    EXPECT_EQ(core.HitTest(wxPoint(5, 5), true), -1);
    EXPECT_EQ(core.HitTest(wxPoint(11, 5), true), 0);
    EXPECT_EQ(core.HitTest(wxPoint(13, 5), true), 0);
    EXPECT_EQ(core.HitTest(wxPoint(14, 5), true), 1);  // past half of "a"
    EXPECT_EQ(core.HitTest(wxPoint(60, 5), true), 6);
    EXPECT_EQ(core.HitTest(wxPoint(500, 40), false), 6);
    EditTextCore empty(&m, "", 0, wxRect(10, 2, 100, 13), 0);
    EXPECT_EQ(empty.HitTest(wxPoint(50, 5), true), 0);

    core.OnSetFocus(false);
    core.SetInsertionPoint(1);
    core.DragTo(4);
    int from = 0, to = 0;
    core.GetSelection(&from, &to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 4);
    core.DragTo(0);
    core.GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 1);

    // Caret rectangles: insert mode 1 wide one pixel left of the character boundary.
    core.SetInsertionPoint(2);
    core.UpdateCaret();
    EXPECT_EQ(core.GetCaretRect(), wxRect(12 + 1 - 1, 0, 1, 13));
    core.SetInsertMode(false);
    core.UpdateCaret();
    EXPECT_EQ(core.GetCaretRect(), wxRect(13, 0, 6, 13));
}

TEST(EditTextCore, AutoscrollStepsAndStopsAtTheEnds) {
    FixedMetrics m;
    EditTextCore core(&m, wxString('x', 30), 0, wxRect(0, 0, 100, 13), 0);  // 180 wide
    core.OnSetFocus(false);
    core.SetInsertionPoint(0);
    core.UpdateScroll();
    EXPECT_EQ(core.AutoscrollStep(-30), 0);  // already at the left end
    EXPECT_EQ(core.AutoscrollStep(130), 2);
    EXPECT_EQ(core.AutoscrollStep(1000), 5);
    int ticks = 0;
    while (core.AutoscrollTick(5) && ticks < 100) ++ticks;
    EXPECT_EQ(core.GetOffset(), 80);
    EXPECT_EQ(core.GetCaret(), 30);  // the selection ran to the end
    EXPECT_EQ(core.AutoscrollStep(-45), -3);
    while (core.AutoscrollTick(-5) && ticks < 200) ++ticks;
    EXPECT_EQ(core.GetOffset(), -1);
    EXPECT_LT(ticks, 200);
}
