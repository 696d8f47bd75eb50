// Names in messages: a file, folder or slot name (or a camera's model) holds whatever its
// maker put in it, direction marks and right-to-left letters among it. Each message is laid
// out here by Pango as the windows draw it (every line a paragraph of its own, broken by the
// line breaker where a window breaks it), and read back: every line runs left to right, as
// the message's language does, and the name and the message's own words stand on it in their
// reading order.
#include "IPMHost/MainWindowTexts.h"
#include "IPMHost/QuickSaveSlots.h"
#include "IPMHost/TLV3App.h"
#include "controls/LineBreaking.h"
#include "controls/Localization.h"
#include "support/EnglishTexts.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

namespace {

using NamesInText = tlv::test::EnglishTexts;

bool Invisible(wxUniChar c) {
    const auto u = c.GetValue();
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// One line laid out by Pango in the windows' font, as wxDC::DrawText and a label lay it out.
class LaidOut {
public:
    explicit LaidOut(const wxString& line)
        : context_(pango_font_map_create_context(pango_cairo_font_map_get_default())),
          layout_(pango_layout_new(context_)), line_(line) {
        PangoFontDescription* font = pango_font_description_from_string("Liberation Sans 11");
        pango_layout_set_font_description(layout_, font);
        pango_font_description_free(font);
        const std::string utf8 = line.utf8_string();
        pango_layout_set_text(layout_, utf8.data(), static_cast<int>(utf8.size()));
    }
    ~LaidOut() {
        g_object_unref(layout_);
        g_object_unref(context_);
    }
    LaidOut(const LaidOut&) = delete;
    LaidOut& operator=(const LaidOut&) = delete;

    int Width() const {
        int w = 0, h = 0;
        pango_layout_get_size(layout_, &w, &h);
        return w;
    }
    bool LeftToRight() const {
        return pango_layout_line_get_resolved_direction(pango_layout_get_line_readonly(layout_, 0)) ==
               PANGO_DIRECTION_LTR;
    }
    // The left and right edges (Pango units) of the visible letters line[from, to).
    std::pair<int, int> Extent(size_t from, size_t to) const {
        int left = INT_MAX, right = INT_MIN;
        for (size_t i = from; i < to; ++i) {
            if (Invisible(line_[i])) continue;
            PangoRectangle r;
            pango_layout_index_to_pos(layout_, static_cast<int>(line_.Left(i).utf8_string().size()), &r);
            left = std::min({left, r.x, r.x + r.width});
            right = std::max({right, r.x, r.x + r.width});
        }
        return {left, right};
    }

private:
    PangoContext* context_;
    PangoLayout* layout_;
    wxString line_;
};

int PangoWidth(const wxString& text) { return LaidOut(text).Width(); }

// Checks each line of `message` as a window shows it, broken into lines `width` wide (0: only
// at its own line breaks): the line runs left to right, and the pieces on it (the name's part,
// each of the message's own words) stand left to right in the order they are read.
void ExpectReadingOrder(const wxString& message, const wxString& name, int width) {
    SCOPED_TRACE(message.utf8_string());
    const size_t nameFrom = message.find(name);
    ASSERT_NE(nameFrom, wxString::npos) << "the name is in the message whole";
    const size_t nameTo = nameFrom + name.length();
    std::vector<wxString> lines;
    if (width > 0) {
        lines = linebreak::Break(message, width * PANGO_SCALE, PangoWidth);
    } else {
        for (const wxString& line : wxSplit(message, '\n', '\0')) lines.push_back(line);
    }
    size_t at = 0;  // where the message goes on
    for (const wxString& line : lines) {
        SCOPED_TRACE(line.utf8_string());
        // The line's own letters are the message's from here on (after the blanks a break
        // drops), behind any marks the breaker put in front.
        size_t from = at;
        while (from < message.length() && (message[from] == ' ' || message[from] == '\n')) ++from;
        size_t skip = 0;
        while (message.compare(from, line.length() - skip, line.Mid(skip)) != 0) {
            ASSERT_TRUE(skip < line.length() && Invisible(line[skip])) << "a line that is no piece of the message";
            ++skip;
        }
        // The pieces: the name's part as one, and each word of the message's own.
        std::vector<std::pair<size_t, size_t>> pieces;  // in line positions
        for (size_t i = skip; i < line.length();) {
            const size_t m = from + i - skip;
            if (line[i] == ' ' || (Invisible(line[i]) && (m < nameFrom || m >= nameTo))) {
                ++i;
                continue;
            }
            const bool inName = m >= nameFrom && m < nameTo;
            size_t j = i;
            while (j < line.length()) {
                const size_t n = from + j - skip;
                if ((n >= nameFrom && n < nameTo) != inName || (!inName && (line[j] == ' ' || Invisible(line[j]))))
                    break;
                ++j;
            }
            pieces.emplace_back(i, j);
            i = j;
        }
        at = from + line.length() - skip;
        const LaidOut laid(line);
        EXPECT_TRUE(laid.LeftToRight()) << "the line is laid out right to left";
        for (size_t k = 1; k < pieces.size(); ++k) {
            const auto before = laid.Extent(pieces[k - 1].first, pieces[k - 1].second);
            const auto after = laid.Extent(pieces[k].first, pieces[k].second);
            EXPECT_LE(before.second, after.first)
                << "\"" << line.Mid(pieces[k - 1].first, pieces[k - 1].second - pieces[k - 1].first).utf8_string()
                << "\" is not left of \"" << line.Mid(pieces[k].first, pieces[k].second - pieces[k].first).utf8_string()
                << "\"";
        }
    }
}

// A name holding a right-to-left override, which would turn the rest of its line around, a
// Hebrew name that would lay a line beginning with it out right to left, and a long Hebrew
// name of several words that a narrow pane breaks inside.
const wchar_t* const kOverride = L"photo\u202egpj.jpg";
const wchar_t* const kHebrew = L"\u05ea\u05de\u05d5\u05e0\u05d4.jpg";
const wchar_t* const kLongHebrew = L"\u05ea\u05de\u05d5\u05e0\u05d4 \u05e9\u05dc \u05d4\u05d9\u05dd "
                                   L"\u05d1\u05e7\u05d9\u05e5 \u05e2\u05dd \u05d4\u05de\u05e9\u05e4\u05d7\u05d4.jpg";

TEST_F(NamesInText, EveryMessageKeepsItsWordsInTheirOrderWhateverTheNameHolds) {
    for (const wchar_t* name : {kOverride, kHebrew, kLongHebrew}) {
        const wxString n(name);
        const std::string path = "/photos/" + n.utf8_string();
        const wxString shownPath = "/photos/" + n;
        ExpectReadingOrder(UnreadableImageText(n, LoadCutShort), n, 0);
        ExpectReadingOrder(UnreadableImageText(n, LoadGeneral), n, 0);
        ExpectReadingOrder(LoadFailedMessage({{n, LoadEmpty}}), n, 0);
        ExpectReadingOrder(LoadFailedMessage({{n, LoadEmpty}, {"b.jpg", LoadDamaged}}), n, 0);
        ExpectReadingOrder(LoadFailedMessage({{"b.jpg", LoadDamaged}, {n, LoadEmpty}}), n, 0);
        ExpectReadingOrder(LoadFailedMessage({{n, LoadNoWorkingFolder}}, n), n, 0);
        ExpectReadingOrder(SlotNameRefusalText({SlotNameRefusal::kUsedBySlot, 3}, n), n, 0);
        ExpectReadingOrder(NotTakenMessage({{path, {platform::ForwardReply::Failed, 3}}}), shownPath, 0);
        ExpectReadingOrder(WaitingMessage({path}, 4711), shownPath, 0);
        ExpectReadingOrder(WaitingMessage({path}, 4711, WaitingFor::EndOfWriting), shownPath, 0);
        ExpectReadingOrder(WaitingMessage({path}, 4711, WaitingFor::EndOfClosing), shownPath, 0);
        ExpectReadingOrder(SampleNoteText({path, ENOSPC}), shownPath, 0);
        ExpectReadingOrder(FormatImageInfo("200", n, wxSize(6000, 4000)), n, 0);
        // The pane's lines, broken where a narrow pane breaks them.
        for (const int width : {120, 180, 260})
            ExpectReadingOrder(UnreadableImageText(n, LoadCutShort), n, width);
    }
}

}  // namespace
