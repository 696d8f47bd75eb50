/*
 * Works out looks, strings and numbers for controls from plain values, keeping no state between
 * calls. The SegmentGeometry methods share one layout of left piece, repeated middle pieces and
 * right piece, so a change to one must be matched in the others. IsReportableNumber and
 * RewriteNumber both rely on ReadInteger, so they agree on which texts hold an integer.
 */
#include "controls/ControlLogic.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace controls {

// A press counts only while the pointer is over the button; without hover, `pressed` is ignored
// and `value` alone decides. Highlighted, hovered and on gives 5 + 3 = 8.
int ButtonVisualState(bool enabled, bool highlighted, bool hover, bool pressed, bool value) {
    const int base = highlighted ? 5 : 0;
    if (!enabled) return base + 4;
    if (hover) return base + ((pressed || value) ? 3 : 1);
    return base + (value ? 2 : 0);
}

wxString ColourTooltip(const ColorExt& colour) {
    // The record holds unsigned 16-bit components; print them as such.
    auto u = [](std::int16_t v) { return static_cast<int>(static_cast<std::uint16_t>(v)); };
    const int r = u(colour.red), g = u(colour.green), b = u(colour.blue);
    const int c0 = u(colour.c[0]), c1 = u(colour.c[1]), c2 = u(colour.c[2]), c3 = u(colour.c[3]);
    const wxString rgb = wxString::Format("R%d G%d B%d", r, g, b);
    switch (colour.model) {
    case kColorModelRgb: return wxString::Format("R%d G%d B%d", c0, c1, c2);
    case kColorModelCmyk: {
        // The component is inverted: 0 is full ink, 255 none. 25628 is 100 * 255 plus 128, about
        // half the divisor, so the integer division rounds to nearest: 128 gives 12828 / 255 = 50.
        auto pct = [](int c) { return (25628 - 100 * c) / 255; };
        return wxString::Format("C%d%% M%d%% Y%d%% K%d%% ", pct(c0), pct(c1), pct(c2), pct(c3)) + "\n" + rgb;
    }
    // The cast truncates, so 128 gives 50.19 and shows as 50.
    case kColorModelGray: return wxString::Format("Gray %d%%", static_cast<int>(c0 / 2.55));
    case kColorModelLab: return wxString::Format("L%d A%d B%d", c0, c1, c2) + "\n" + rgb;
    default: return wxString();
    }
}

int SegmentGeometry::SegmentWidth(int i) const {
    // Tested before the last index, so a single segment counts as the left piece, in agreement
    // with TotalWidth.
    if (i == 0) return left;
    return i == count - 1 ? right : middle;
}

int SegmentGeometry::TotalWidth() const {
    return count <= 1 ? left : right + (count - 2) * middle + left;
}

int SegmentGeometry::HitTest(int x, int y) const {
    if (x < 0 || y < 0 || y >= height || count <= 0) return -1;
    // Compares x with the right edge of each segment but the last. With pieces 27 wide and four
    // segments, x = 60 passes the edges 27 and 54 and stops at 81, segment 2.
    for (int i = 0; i < count - 1; ++i)
        if (x < left + i * middle) return i;
    // Handled apart because count - 2 would be -1 below and subtract a middle piece.
    if (count == 1) return x < left ? 0 : -1;
    return x < left + (count - 2) * middle + right ? count - 1 : -1;
}

int SegmentState(int i, int selection, int pressed, int hover) {
    if ((i == selection || i == pressed) && i == hover) return 3;
    if (i == selection) return 2;
    if (i == hover) return 1;
    return 0;
}

int ProgressFilledWidth(int width, double fraction) {
    // The negated test also catches NaN, which fails every comparison.
    if (!(fraction > 0)) return 0;
    const double c = width * fraction;
    // Converting a double outside int's range is undefined, so it is capped first. The result is
    // not limited to `width`: 200 at 1.5 gives 300.
    if (c >= 2147483647.0) return 2147483647;
    return static_cast<int>(c);
}

double ProgressFraction(int done, int total) {
    if (total <= 0) return 0.0;
    return static_cast<double>(done) / total;
}

bool ReadInteger(const wxString& text, long* value) {
    const std::string s = text.ToStdString();
    const char* begin = s.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise be taken for a failure.
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    // long can be wider than 32 bits, hence the separate range test. On failure `*value` is left
    // untouched.
    if (end == begin || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    *value = v;
    return true;
}

bool IsReportableNumber(const wxString& text) {
    // A lone "0" has length 1 and passes.
    if (text.length() >= 2 && text[0] == '0') return false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        if (text.length() == 1 || text[1] == '0') return false;
    }
    long v = 0;
    return ReadInteger(text, &v);
}

wxString RewriteNumber(const wxString& text, const wxString& placeholder) {
    // Compared before parsing, since a placeholder that is not a number would otherwise turn into
    // 0. Other texts are normalised: "007" becomes "7".
    if (text == placeholder) return text;
    long v = 0;
    if (!ReadInteger(text, &v)) v = 0;
    return wxString::Format("%ld", v);
}

}  // namespace controls
