#include "controls/LineBreaking.h"

#include <wx/window.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace linebreak {

namespace {

using Text = std::wstring;

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; }

// Chinese and Japanese script (ideographs, kana, their punctuation and full-width forms):
// a line may break before and after each letter. Korean separates its words with spaces
// and breaks there, as the Latin scripts do.
bool IsIdeographic(wchar_t c) {
    const auto u = static_cast<unsigned long>(c);
    return (u >= 0x2E80 && u <= 0x2FFF) || (u >= 0x3001 && u <= 0x30FF) || (u >= 0x31C0 && u <= 0x31FF) ||
           (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFF60) || (u >= 0x20000 && u <= 0x3FFFF);
}

// Marks that never begin a line (closing brackets, stops, small kana, the long-vowel mark)
// and that never end one (opening brackets), as Japanese typesetting has it.
bool NeverStartsALine(wchar_t c) {
    static const wchar_t kMarks[] =
        L"、。，．・：；？！゛゜ヽヾゝゞ々〻ー）〕］｝〉》」』】〙〗〟’”｠»"
        L"ァィゥェォッャュョヮヵヶぁぃぅぇぉっゃゅょゎゕゖ)]},.:;!?";
    return c != 0 && std::wcschr(kMarks, c) != nullptr;
}
bool NeverEndsALine(wchar_t c) {
    static const wchar_t kMarks[] = L"（〔［｛〈《「『【〘〖〝‘“｟«([{";
    return c != 0 && std::wcschr(kMarks, c) != nullptr;
}

// A mark that belongs to the letter before it (an accent, a voicing mark, a variation
// selector, a joiner): no line breaks before it.
bool JoinsThePrevious(wchar_t c) {
    const auto u = static_cast<unsigned long>(c);
    return (u >= 0x0300 && u <= 0x036F) || u == 0x3099 || u == 0x309A || (u >= 0xFE00 && u <= 0xFE0F) ||
           u == 0x200D || (u >= 0x1AB0 && u <= 0x1AFF) || (u >= 0x20D0 && u <= 0x20FF);
}

// French sets a space before its colon, semicolon, exclamation and question marks and inside
// its quotation marks ("fichier :", « Réessayer »): those stay with their words all the same.
bool IsSpacedCloser(wchar_t c) { return c != 0 && std::wcschr(L":;!?\u00bb\u203a", c) != nullptr; }
bool IsSpacedOpener(wchar_t c) { return c != 0 && std::wcschr(L"\u00ab\u2039", c) != nullptr; }

// Where a line may end in the ordinary way: after spaces, or beside a Chinese or Japanese letter.
bool MayBreakBefore(const Text& p, size_t i) {
    const wchar_t a = p[i - 1], b = p[i];
    if (IsSpace(b) || JoinsThePrevious(b) || a == 0x200D) return false;
    if (IsSpace(a)) {
        size_t word = i - 1;  // where the spaces begin
        while (word > 0 && IsSpace(p[word - 1])) --word;
        return !IsSpacedCloser(b) && (word == 0 || !IsSpacedOpener(p[word - 1]));
    }
    return (IsIdeographic(a) || IsIdeographic(b)) && !NeverStartsALine(b) && !NeverEndsALine(a);
}

// p[from, to) without the spaces at its end.
Text Piece(const Text& p, size_t from, size_t to) {
    while (to > from && IsSpace(p[to - 1])) --to;
    return p.substr(from, to - from);
}

// The end of the longest piece of the word p[from, to) that fits, for a word too long for
// a line: after a slash first, then after '_', '-' or '.', then after any letter. A break
// at a separator is taken only where it fills at least half the line, so a path does not
// leave a line holding one short folder name while the next is broken anyway.
size_t BreakInsideWord(const Text& p, size_t from, size_t to, int width, const Measure& measure) {
    const auto fits = [&](size_t end) { return measure(wxString(p.substr(from, end - from))) <= width; };
    for (const wchar_t* separators : {L"/", L"_-."}) {
        size_t best = 0;
        for (size_t i = from + 1; i < to; ++i) {
            if (!std::wcschr(separators, p[i - 1]) || JoinsThePrevious(p[i])) continue;
            if (!fits(i)) break;
            best = i;
        }
        if (best > 0 && 2 * measure(wxString(p.substr(from, best - from))) >= width) return best;
    }
    // Any letter: the widths of the word's beginnings grow with their length.
    size_t lo = from + 1, hi = to - 1;  // the answer lies in [lo, hi]; at least one letter
    while (lo < hi) {
        const size_t mid = lo + (hi - lo + 1) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid - 1;
    }
    while (lo > from + 1 && JoinsThePrevious(p[lo])) --lo;
    return lo;
}

void BreakParagraph(const Text& p, int width, const Measure& measure, std::vector<wxString>* lines) {
    if (p.empty()) {
        lines->emplace_back();
        return;
    }
    size_t start = 0;
    while (start < p.size()) {
        // The ordinary breaks from here on, the paragraph's end last: the longest line that fits.
        size_t best = 0, first = 0;
        for (size_t e = start + 1; e <= p.size(); ++e) {
            if (e < p.size() && !MayBreakBefore(p, e)) continue;
            if (first == 0) first = e;
            if (measure(wxString(Piece(p, start, e))) > width) break;
            best = e;
        }
        if (best == 0) {  // the first word alone is too long: it breaks inside
            size_t wordEnd = first;
            while (wordEnd > start + 1 && IsSpace(p[wordEnd - 1])) --wordEnd;
            best = wordEnd > start + 1 ? BreakInsideWord(p, start, wordEnd, width, measure) : first;
        }
        lines->emplace_back(Piece(p, start, best));
        start = best;
        while (start < p.size() && IsSpace(p[start])) ++start;
    }
}

}  // namespace

Measure MeasureIn(const wxWindow& window) {
    return [&window](const wxString& text) { return window.GetTextExtent(text).x; };
}

std::vector<wxString> Break(const wxString& text, int width, const Measure& measure) {
    const Text all = text.ToStdWstring();
    std::vector<wxString> lines;
    for (size_t from = 0;;) {
        const size_t end = all.find(L'\n', from);
        BreakParagraph(all.substr(from, end == Text::npos ? Text::npos : end - from), std::max(width, 1), measure,
                       &lines);
        if (end == Text::npos) break;
        from = end + 1;
    }
    return lines;
}

wxString Wrapped(const wxString& text, int width, const Measure& measure) {
    const std::vector<wxString> lines = Break(text, width, measure);
    wxString out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

}  // namespace linebreak
