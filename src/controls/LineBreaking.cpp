#include "controls/LineBreaking.h"

#include <pango/pango.h>
#include <wx/window.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace linebreak {

namespace {

using Text = std::wstring;

constexpr wchar_t kLeftToRightMark = 0x200E, kRightToLeftMark = 0x200F, kPopDirectionalFormatting = 0x202C,
                  kPopDirectionalIsolate = 0x2069;

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; }

bool IsHangul(wchar_t c) { return g_unichar_get_script(static_cast<gunichar>(c)) == G_UNICODE_SCRIPT_HANGUL; }

// The marks that open an isolate (LRI, RLI, FSI) and an embedding or override (LRE, RLE, LRO, RLO).
bool OpensIsolate(wchar_t c) { return c >= 0x2066 && c <= 0x2068; }
bool OpensEmbedding(wchar_t c) { return c == 0x202A || c == 0x202B || c == 0x202D || c == 0x202E; }

// French sets a space before its colon, semicolon, exclamation and question marks and inside
// its quotation marks ("fichier :", « Réessayer »): those stay with their words all the same.
bool IsSpacedCloser(wchar_t c) { return c != 0 && std::wcschr(L":;!?\u00bb\u203a", c) != nullptr; }
bool IsSpacedOpener(wchar_t c) { return c != 0 && std::wcschr(L"\u00ab\u2039", c) != nullptr; }

// `p` as UTF-8 with one character for each of its own, so that Pango's positions are p's;
// a value that is no character (a lone surrogate, a NUL) goes as U+FFFD.
std::string Utf8(const Text& p) {
    std::string out;
    out.reserve(p.size());
    for (const wchar_t w : p) {
        auto u = static_cast<gunichar>(w);
        if (u == 0 || !g_unichar_validate(u)) u = 0xFFFD;
        char bytes[6];
        out.append(bytes, static_cast<size_t>(g_unichar_to_utf8(u, bytes)));
    }
    return out;
}

// Where a letter begins, as Pango finds it (a letter with its marks, an emoji sequence joined
// by zero-width joiners, a flag's two letters are one), and where Pango lets a line end
// (UAX #14): one entry for each position of `p`, its end included.
struct Boundaries {
    std::vector<bool> letter, line;
};

Boundaries BoundariesOf(const Text& p) {
    const std::string utf8 = Utf8(p);
    std::vector<PangoLogAttr> attrs(p.size() + 1);
    pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.size()), -1, pango_language_get_default(), attrs.data(),
                        static_cast<int>(attrs.size()));
    Boundaries b;
    for (const PangoLogAttr& a : attrs) {
        b.letter.push_back(a.is_cursor_position);
        b.line.push_back(a.is_line_break && a.is_cursor_position);
    }
    return b;
}

// One paragraph (text without line breaks) and where it may break.
class Paragraph {
public:
    explicit Paragraph(Text text) : p_(std::move(text)), at_(BoundariesOf(p_)), inPath_(p_.size() + 1, false) {
        // A word holding a slash is a path: it stays whole where it fits on a line.
        for (size_t word = 0; word < p_.size();) {
            size_t end = word;
            while (end < p_.size() && !IsSpace(p_[end])) ++end;
            if (std::find(p_.begin() + long(word), p_.begin() + long(end), L'/') != p_.begin() + long(end))
                std::fill(inPath_.begin() + long(word) + 1, inPath_.begin() + long(end), true);
            word = end + 1;
        }
    }

    void BreakInto(int width, const Measure& measure, std::vector<wxString>* lines) const {
        if (p_.empty()) {
            lines->emplace_back();
            return;
        }
        size_t start = 0;
        while (start < p_.size()) {
            // The ordinary breaks from here on, the paragraph's end last: the longest line that
            // fits. Blanks alone (those before the paragraph's first word) make no line.
            size_t best = 0, first = 0;
            for (size_t e = start + 1; e <= p_.size(); ++e) {
                if (e < p_.size() && !MayBreakBefore(e)) continue;
                const Text piece = Piece(start, e);
                if (piece.empty()) continue;
                if (first == 0) first = e;
                if (measure(wxString(piece)) > width) break;
                best = e;
            }
            if (first == 0) {  // a paragraph of blanks only
                lines->emplace_back();
                return;
            }
            if (best == 0) {  // the first word alone is too long: it breaks inside
                size_t wordEnd = first;
                while (wordEnd > start && IsSpace(p_[wordEnd - 1])) --wordEnd;
                best = BreakInsideWord(start, wordEnd, width, measure);
            }
            lines->emplace_back(OpenAt(start) + Piece(start, best));
            start = best;
            while (start < p_.size() && IsSpace(p_[start])) ++start;
        }
    }

private:
    // Where a line may end in the ordinary way: where Pango lets it, but for our own rules.
    bool MayBreakBefore(size_t i) const {
        const wchar_t a = p_[i - 1], b = p_[i];
        // Pango keeps a slash with the word before it even across spaces: a path begins a line.
        if (!at_.line[i] && !(IsSpace(a) && b == L'/')) return false;
        if (IsHangul(a) && IsHangul(b)) return false;  // Korean breaks at its spaces
        // Inside a path only beside a Chinese or Japanese letter, which break anywhere.
        if (inPath_[i] && !g_unichar_iswide(static_cast<gunichar>(a)) && !g_unichar_iswide(static_cast<gunichar>(b)))
            return false;
        if (IsSpace(a)) {
            size_t word = i - 1;  // where the spaces begin
            while (word > 0 && IsSpace(p_[word - 1])) --word;
            return !IsSpacedCloser(b) && (word == 0 || !IsSpacedOpener(p_[word - 1]));
        }
        return true;
    }

    // p[from, to) without the spaces at its end.
    Text Piece(size_t from, size_t to) const {
        while (to > from && IsSpace(p_[to - 1])) --to;
        return p_.substr(from, to - from);
    }

    // The end of the longest piece of the word p[from, to) that fits, for a word too long for
    // a line: after a slash first, then after '_', '-' or '.', then between any two letters.
    // A break at a separator is taken only where it fills at least half the line, so a path
    // does not leave a line holding one short folder name while the next is broken anyway.
    // The piece holds the word's first letter at least (after any blanks before it).
    size_t BreakInsideWord(size_t from, size_t to, int width, const Measure& measure) const {
        const auto fits = [&](size_t end) { return measure(wxString(p_.substr(from, end - from))) <= width; };
        size_t least = from;
        while (least < to && IsSpace(p_[least])) ++least;
        do ++least;
        while (least < to && !at_.letter[least]);
        for (const wchar_t* separators : {L"/", L"_-."}) {
            size_t best = 0;
            for (size_t i = least; i < to; ++i) {
                if (p_[i - 1] == 0 || !std::wcschr(separators, p_[i - 1]) || !at_.letter[i]) continue;
                if (!fits(i)) break;
                best = i;
            }
            if (best > 0 && 2 * measure(wxString(p_.substr(from, best - from))) >= width) return best;
        }
        // Between letters: the widths of the word's beginnings grow with their length.
        std::vector<size_t> ends;
        for (size_t i = least; i < to; ++i)
            if (at_.letter[i]) ends.push_back(i);
        if (ends.empty()) return to;  // one letter
        size_t lo = 0, hi = ends.size() - 1;
        while (lo < hi) {
            const size_t mid = lo + (hi - lo + 1) / 2;
            if (fits(ends[mid])) lo = mid;
            else hi = mid - 1;
        }
        return ends[lo];
    }

    // What a line beginning at `at` needs in front to be drawn as it is inside the paragraph:
    // the isolates and embeddings open there, opened again after the paragraph's direction
    // mark (a line drawn alone would otherwise take its direction from a name's first letter).
    Text OpenAt(size_t at) const {
        Text open;
        for (size_t i = 0; i < at; ++i) {
            const wchar_t c = p_[i];
            if (OpensIsolate(c) || OpensEmbedding(c)) {
                open += c;
            } else if (c == kPopDirectionalFormatting) {
                if (!open.empty() && OpensEmbedding(open.back())) open.pop_back();
            } else if (c == kPopDirectionalIsolate) {
                const size_t isolate = open.find_last_of(L"\u2066\u2067\u2068");
                if (isolate != Text::npos) open.erase(isolate);
            }
        }
        return open.empty() ? open : DirectionMark() + open;
    }

    // The paragraph's direction as the bidirectional algorithm finds it: its first strong
    // letter outside isolates; left to right where it has none.
    wchar_t DirectionMark() const {
        const std::string utf8 = Utf8(p_);
        PangoDirection direction = PANGO_DIRECTION_WEAK_LTR;
        g_free(pango_log2vis_get_embedding_levels(utf8.data(), static_cast<int>(utf8.size()), &direction));
        return direction == PANGO_DIRECTION_RTL ? kRightToLeftMark : kLeftToRightMark;
    }

    Text p_;
    Boundaries at_;
    std::vector<bool> inPath_;
};

}  // namespace

Measure MeasureIn(const wxWindow& window) {
    return [&window](const wxString& text) { return window.GetTextExtent(text).x; };
}

std::vector<wxString> Break(const wxString& text, int width, const Measure& measure) {
    const Text all = text.ToStdWstring();
    std::vector<wxString> lines;
    for (size_t from = 0;;) {
        const size_t end = all.find(L'\n', from);
        Paragraph(all.substr(from, end == Text::npos ? Text::npos : end - from))
            .BreakInto(std::max(width, 1), measure, &lines);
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

wxString ElidedInTheMiddle(const wxString& text, int width, const Measure& measure) {
    if (measure(text) <= width) return text;
    const Text all = text.ToStdWstring();
    const Boundaries at = BoundariesOf(all);
    std::vector<size_t> starts;  // where each letter begins, and the end
    for (size_t i = 0; i <= all.size(); ++i)
        if (at.letter[i] || i == all.size()) starts.push_back(i);
    const size_t letters = starts.size() - 1;
    if (letters == 0) return text;
    // `kept` letters in all, the odd one at the beginning.
    const auto shortened = [&](size_t kept) {
        return wxString(all.substr(0, starts[(kept + 1) / 2])) + wxString(L"\u2026") +
               wxString(all.substr(starts[letters - kept / 2]));
    };
    size_t lo = 0, hi = letters - 1;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo + 1) / 2;
        if (measure(shortened(mid)) <= width) lo = mid;
        else hi = mid - 1;
    }
    return shortened(lo);
}

}  // namespace linebreak
