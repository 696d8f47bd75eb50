// What the tests of text broken into lines share: the letters no way of breaking may lose,
// and a label that shows each of its lines whole.
#pragma once

#include <gtest/gtest.h>

#include <wx/arrstr.h>
#include <wx/font.h>
#include <wx/stattext.h>
#include <wx/string.h>

namespace tlv::test {

// Without spaces, line breaks and the invisible direction marks and isolates that a line
// beginning inside an isolated name repeats: what every way of breaking a text into lines
// must keep.
inline wxString Letters(const wxString& text) {
    wxString letters;
    for (const wxUniChar c : text) {
        const auto u = c.GetValue();
        const bool direction = u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (c != ' ' && c != '\n' && !direction) letters += c;
    }
    return letters;
}

// Every line of the label's text, in its font, fits the label's width, and the label is
// high enough for all of them.
inline void ExpectEveryLineInside(const wxStaticText& label) {
    const wxString shown = label.GetLabelText();
    const wxFont font = label.GetFont();
    int height = 0;
    for (const wxString& line : wxSplit(shown, '\n', '\0')) {
        int w = 0, h = 0;
        label.GetTextExtent(line, &w, &h, nullptr, nullptr, &font);
        EXPECT_LE(w, label.GetSize().x) << "cut off at the right: " << line;
        height += h;
    }
    EXPECT_LE(height, label.GetSize().y) << "lines cut off at the bottom:\n" << shown;
}

}  // namespace tlv::test
