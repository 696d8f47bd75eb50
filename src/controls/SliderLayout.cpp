/*
 * Holds the slider's logic that needs no window: the value model with its text forms, the mapping
 * between values and thumb pixels, the rectangles of the parts and what lies under a point.
 * SliderLookOf turns a style number into flags, and layout, best size, label room and hit testing
 * branch on them, so a change to a style has to be made in each alike. Text and bitmap sizes
 * arrive already measured in SliderMetrics. Only the value model keeps state; the rest computes
 * its answer from its arguments.
 */
#include "controls/SliderLayout.h"

#include "controls/KeyboardFocus.h"

#include <wx/defs.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace controls {

// Takes an optional sign and then 1 to 18 decimal digits, leading zeros counted; a space or a
// decimal point refuses the text. The result is written only on success.
bool ReadWholeInteger(const wxString& text, long long* value) {
    const std::string s = text.ToStdString();
    if (s.empty()) return false;
    std::size_t i = 0;
    if (s[0] == '+' || s[0] == '-') i = 1;
    if (i == s.size()) return false;
    for (std::size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    // More digits than any int holds reads as out of every range, not as a wrapped number.
    if (s.size() - i > 18) return false;
    *value = std::strtoll(s.c_str(), nullptr, 10);
    return true;
}

// A digit sum of 1 singles out the powers of ten: 100 gives 1 and becomes the divisor, while 25
// gives 7 and falls back to 1, which means no division.
int SliderDivisorFromIncrement(int increment) {
    if (increment <= 0) return 1;
    int sum = 0;
    for (int v = increment; v > 0; v /= 10) sum += v % 10;
    return sum == 1 ? increment : 1;
}

SliderValueModel::SliderValueModel(int a, int value, int b)
    : m_min(std::min(a, b)), m_max(std::max(a, b)), m_value(0) {
    // Clamp reads both bounds, so it has to wait until they are initialised.
    m_value = Clamp(value);
}

// Takes a long long so that a sum such as KeyTarget's can pass the int range without wrapping;
// after both tests the result fits an int again.
int SliderValueModel::Clamp(long long v) const {
    if (v <= m_min) return m_min;
    return static_cast<int>(std::min<long long>(v, m_max));
}

// Compares after clamping: asking for 150 when the value already stands at a maximum of 100 counts
// as no change.
bool SliderValueModel::SetValue(long long v) {
    const int c = Clamp(v);
    if (c == m_value) return false;
    m_value = c;
    return true;
}

bool SliderValueModel::SetRange(int a, int b) {
    m_min = std::min(a, b);
    m_max = std::max(a, b);
    return SetValue(m_value);
}

// A divisor takes precedence over the sign setting, so divided values carry no plus. With a
// divisor of 100, 1234 reads "12.3"; zero gets no plus either.
wxString SliderValueModel::Format(int v) const {
    if (m_divisor > 1) return wxString::Format("%.1f", static_cast<double>(v) / m_divisor);
    if (m_showSign && v > 0) return wxString::Format("+%d", v);
    return wxString::Format("%d", v);
}

// Compares the texts of the two bounds by characters, not pixels; on a tie the minimum's text
// wins. For -100..100 it is "-100".
wxString SliderValueModel::LongestText() const {
    const wxString hi = Format(m_max), lo = Format(m_min);
    return hi.length() > lo.length() ? hi : lo;
}

// A refused text leaves the earlier default in place. An accepted one is kept as given, so "+5"
// stays "+5".
bool SliderValueModel::SetDefaultText(const wxString& text) {
    long long v = 0;
    if (!ReadWholeInteger(text, &v) || v < m_min || v > m_max) return false;
    m_defaultText = text;
    return true;
}

// Leaves *value untouched when there is no readable default; ThumbValue relies on that to fall
// back to the current value.
bool SliderValueModel::DefaultValue(int* value) const {
    long long v = 0;
    if (!ReadWholeInteger(m_defaultText, &v)) return false;
    // The range may have changed since the text was given.
    *value = Clamp(v);
    return true;
}

// A disabled slider shows its thumb at the default value, if it has one, while the stored value
// stays as it is.
int SliderValueModel::ThumbValue(bool enabled) const {
    int v = m_value;
    if (!enabled) DefaultValue(&v);
    return v;
}

// Gives the wanted value before clamping, or nothing for a key that does not move the slider. A
// page is a tenth of the range, 20 for 0..200, and Ctrl takes precedence over Shift for the
// arrows.
std::optional<long long> SliderValueModel::KeyTarget(int keyCode, bool shift, bool ctrl) const {
    const long long v = m_value;
    const long long page = (static_cast<long long>(m_max) - m_min) / 10;
    const long long step = ctrl ? page : shift ? 10 : 1;
    switch (controls::MainKeyCode(keyCode)) {
    case WXK_LEFT:
    case WXK_DOWN: return v - step;
    case WXK_UP:
    case WXK_RIGHT: return v + step;
    case WXK_PAGEUP: return ctrl ? m_max : v + page;
    case WXK_PAGEDOWN: return ctrl ? m_min : v - page;
    case WXK_HOME: return m_min;
    case WXK_END: return m_max;
    // Mode 1 jumps to zero only when the range contains it; mode 2 goes to the middle, 25 for
    // -50..100. In other modes the key is left unhandled.
    case '0':
        if (m_zeroKeyMode == 1 && m_min <= 0 && 0 <= m_max) return 0;
        if (m_zeroKeyMode == 2) return (static_cast<long long>(m_min) + m_max) / 2;
        return std::nullopt;
    default: return std::nullopt;
    }
}

// The typed number is in display units: with a divisor of 10, "12" means 120. Empty text counts as
// 0, and a lone sign gives nothing and leaves *shown alone. In 10..200 a typed "5" yields the
// value 10 but still shows "5", so that typing can go on to "50".
std::optional<int> SliderValueModel::TypedValue(const wxString& text, wxString* shown) const {
    long long n = 0;
    if (!text.empty() && !ReadWholeInteger(text, &n)) return std::nullopt;
    const long long wanted = n * m_divisor;
    const int value = Clamp(wanted);
    // A digit more only moves a number away from zero: past the maximum when positive or
    // the minimum when negative, no typing brings it back.
    const bool pastReach = (wanted > m_max && n > 0) || (wanted < m_min && n < 0);
    if (shown) *shown = pastReach ? wxString::Format("%d", value / m_divisor) : text;
    return value;
}

// Once a number has passed a bound the field shows the bound, and the next digit lands behind
// that. This puts the digit back behind what was really typed: with a maximum of 100 and "250"
// passed, the field's "1007" becomes "2507". Text that does not start with the bound, or goes on
// with anything but digits, is returned unchanged.
wxString SliderValueModel::ContinuedTyping(const wxString& passed, const wxString& text) const {
    wxString bound, digits;
    if (passed.empty() || !TypedValue(passed, &bound) || !text.StartsWith(bound, &digits) || digits.empty())
        return text;
    for (wxUniChar c : digits)
        if (c < '0' || c > '9') return text;
    return passed + digits;
}

// --- thumb ---

int ThumbLeftForValue(int value, int minimum, int maximum, int trackX, int trackWidth, int thumb) {
    // An empty range would divide by zero: its only value sits at the track's start.
    const double f = maximum > minimum ? (static_cast<double>(value) - minimum) / (static_cast<double>(maximum) - minimum)
                                       : 0.0;
    // The thumb is 2 * thumb - 1 wide and its centre column, left + thumb - 1, marks the value.
    // For 50 in 0..100 on a 101 pixel track at x 10 with thumb 7, left is 54 and the centre 60.
    return trackX - thumb + static_cast<int>(std::trunc((trackWidth - 1) * f)) + 1;
}

// Keeps the centre column, not the whole thumb, on the track, so the thumb may overhang each end
// by thumb - 1 pixels.
int ClampThumbLeft(int left, int trackX, int trackWidth, int thumb) {
    if (left + thumb - 1 < trackX) left = trackX - thumb + 1;
    if (left + thumb > trackX + trackWidth) left = trackX + trackWidth - thumb;
    return left;
}

// The inverse of ThumbLeftForValue, with minimum <= maximum required. Where the range has more
// values than the track has columns it cannot recover the exact value: on 101 columns 505 of
// 0..1000 sits at column 50, which reads back as 500.
int ValueForThumbLeft(int left, int minimum, int maximum, int trackX, int trackWidth, int thumb) {
    left = ClampThumbLeft(left, trackX, trackWidth, thumb);
    const int centre = left + thumb - 1;
    // A track of one column (or none) has only its start.
    const double f = trackWidth > 1 ? static_cast<double>(centre - trackX) / (trackWidth - 1) : 0.0;
    const double span = static_cast<double>(maximum) - minimum;
    // The product is never negative, so adding 0.5 before truncating rounds to the nearest value.
    const long long v = static_cast<long long>(std::trunc(span * std::clamp(f, 0.0, 1.0) + 0.5)) + minimum;
    return static_cast<int>(std::clamp<long long>(v, minimum, maximum));
}

// Scales the proposed range to track pixels: 50..100 in 0..200 on a 100 pixel track at x 10 gives
// x 35 and width 25. A reversed range, or one under a pixel wide, gives no band.
std::optional<Band> ProposedBand(int minimum, int maximum, int proposedMin, int proposedMax, int trackX,
                                 int trackWidth) {
    if (maximum <= minimum) return std::nullopt;
    const long long span = static_cast<long long>(maximum) - minimum;
    const long long x0 = (static_cast<long long>(proposedMin) - minimum) * trackWidth / span + trackX;
    const long long width = (static_cast<long long>(proposedMax) - proposedMin) * trackWidth / span;
    if (width <= 0) return std::nullopt;
    // Half the int range, so that x plus width still fits an int when the proposed bounds lie far
    // outside the slider's.
    constexpr long long kMax = std::numeric_limits<int>::max() / 2;
    return Band{static_cast<int>(std::clamp(x0, -kMax, kMax)), static_cast<int>(std::min(width, kMax))};
}

// --- layout ---

SliderLook SliderLookOf(int style, bool labelBitmapValid) {
    // Styles 4 and 5 without a valid bitmap set no flag and so get the plain layout.
    SliderLook look;
    look.iconLabel = style == 4 && labelBitmapValid;
    look.iconOnly = style == 5 && labelBitmapValid;
    look.checkBox = style == 2 || style == 6 || style == 7;
    look.options = style == 6 || style == 7;
    look.optionLayout = style == 6 ? 1 : style == 7 ? 2 : 0;
    look.buttonSwatch = style == 3;
    look.singleRow = style == 1;
    return look;
}

// Works in a fixed order: the style's branch places field, label and track, the thumb follows from
// the track, the option rows then push parts down, and the text rectangle comes last because it is
// cut from the final field.
SliderParts LayoutSliderParts(const SliderMetrics& m, int w) {
    SliderParts p;
    const SliderLook look = SliderLookOf(m.style, m.labelBitmapValid);
    const int t = m.thumb;
    const int fw = std::max(m.fieldMaximum.x, m.fieldMinimum.x) + 4;
    const int fh = std::max(m.fieldMaximum.y, m.fieldMinimum.y) + 1;
    const int lw = m.label.x, lh = m.label.y;
    const int th = m.trackMin.y;
    int r = std::max(lh, fh);

    if (look.singleRow) {
        p.field = wxRect(w - fw, 0, fw, fh);
        p.label = wxRect(0, (r - lh) / 2, lw, lh);
        // Leaves thumb - 1 pixels free at both ends for the thumb's overhang. With w 200, label
        // 40, field 30 and thumb 7 the track is 118 wide from x 46, ending 6 pixels before the
        // field.
        p.track = wxRect(lw + t - 1, r / 2, w - (2 * t - 2) - lw - fw, th);
    } else if (look.iconOnly) {
        const int bw = m.labelBitmap.x, bh = m.labelBitmap.y;
        p.area = wxRect(4, 0, bw, bh);
        p.track = wxRect(4 + bw + t, bh / 2, w - 2 * bw - 2 * t, th);
    } else if (look.buttonSwatch) {
        r = std::max(std::max(lh, fh) + 1, 10);
        p.field = wxRect(w - fw - t + 3, 0, fw, fh);
        p.label = wxRect(42, (r - lh) / 2, lw, lh);
        p.track = wxRect(42, r, w - 42 - t + 1, th);
        p.button = wxRect(0, 0, 18, r);
        p.swatch = wxRect(21, 0, 18, r);
    } else if (look.iconLabel || look.checkBox) {
        const wxSize b = look.iconLabel ? m.labelBitmap : m.checkBox;
        // The extra pixel keeps the box at y 1 or lower, so the tick, which starts a pixel higher,
        // is not cut off at the top.
        r = std::max(r, b.y + 1);
        p.field = wxRect(w - fw - t + 3, 0, fw, fh);
        const wxRect box(t - 1, (r - b.y - 1) / 2 + 1, b.x, b.y);
        if (look.iconLabel) {
            p.area = box;
        } else {
            p.checkBox = box;
            // The tick overhangs the box by a pixel to the right and at the top.
            p.checkMark = wxRect(box.x + box.width - m.checkMark.x + 1, box.y - 1, m.checkMark.x, m.checkMark.y);
            p.area = box.Union(p.checkMark);
        }
        p.label = wxRect(p.area.x + p.area.width + 4, (r - lh) / 2, lw, lh);
        p.track = wxRect(p.area.x, r + 1, w - 2 * t + 2, th);
    } else {
        p.field = wxRect(w - fw - t + 3, 0, fw, fh);
        p.label = wxRect(t - 1, 1, lw, lh);
        p.track = wxRect(t - 1, r + 1, w - 2 * t + 2, th);
    }

    // Hangs directly under the track, at the same x that ThumbLeftForValue gives for the minimum.
    p.thumb = wxRect(p.track.x - t + 1, p.track.y + p.track.height, 2 * t - 1, t);
    if (m.descriptions)
        p.maxDescription =
            wxRect(w - m.maxDescription.x - p.thumb.width / 2, p.label.y, m.maxDescription.x, m.maxDescription.y);
    // The options go between the check box row and the track, so track and thumb move down by 22
    // pixels for one row or 34 for two, while label and check box stay.
    if (look.options) {
        const int k = 12 * look.optionLayout + 10;
        p.track.y += k;
        p.thumb.y += k;
        p.field.y += k;
        p.maxDescription.y += k;
        const int boxBottom = p.checkBox.y + p.checkBox.height;
        if (look.optionLayout == 1) {
            p.option0 = wxRect(p.checkBox.x, boxBottom + 7, m.option0.x + 14, m.option0.y);
            p.option1 = wxRect(p.option0.x + m.option0.x + 24, p.option0.y, m.option1.x + 14, m.option1.y);
        } else {
            const int x = p.checkBox.x + 12;
            p.option0 = wxRect(x, boxBottom + 7, w - x, 12);
            p.option1 = wxRect(x, p.option0.y + 13, w - x, 12);
        }
        // The field shares the row of the second option, which in the side-by-side layout is the
        // only row.
        p.field.y = p.option1.y;
    }
    if (!look.iconOnly) p.text = wxRect(p.field).Deflate(1);
    return p;
}

// The width is the larger of the least track and the label with its field, plus the thumb's
// overhang. In the plain style a track of 100, label 60, field text 30 and thumb 7 give max(100,
// 109) + 12 = 121.
wxSize SliderBestSize(const SliderMetrics& m) {
    const SliderLook look = SliderLookOf(m.style, m.labelBitmapValid);
    const int t = m.thumb;
    const int fw = m.fieldLongest.x + 4, fh = m.fieldLongest.y + 2;
    const int lw = m.label.x, lh = m.label.y;
    const int tw = m.trackMin.x, th = m.trackMin.y;
    const int r0 = std::max(fh, lh);
    int width = 0, height = 0;
    if (look.iconLabel || look.checkBox) {
        const wxSize b = look.iconLabel ? m.labelBitmap : m.checkBox;
        width = std::max(tw, b.x + lw + fw + 20) + 2 * t - 2;
        height = std::max(r0, b.y + 1) + th + t + 1;
    } else if (look.buttonSwatch) {
        width = std::max(tw, lw + fw + 15) + t + 41;
        height = std::max(r0 + 1, 10) + th + t;
    } else if (look.singleRow) {
        width = fw + lw + tw + 2 * t - 2;
        // Half the row is enough here, because the track starts at the row's middle instead of
        // below it.
        height = r0 / 2 + th + t;
    } else {
        width = std::max(tw, lw + fw + 15) + 2 * t - 2;
        height = r0 + th + t + 1;
    }
    if (m.style == 6) height += 21;
    if (m.style == 7) height += 34;
    return wxSize(width, height + 3);
}

// Pixels from the label's left edge to the gap before the field, negative when the slider is too
// narrow. The int maximum stands for no limit, so the label is never too wide in those cases.
int SliderLabelRoom(const SliderMetrics& m, int width) {
    const SliderLook look = SliderLookOf(m.style, m.labelBitmapValid);
    if (look.iconOnly || look.singleRow || m.descriptions) return std::numeric_limits<int>::max();
    const SliderParts parts = LayoutSliderParts(m, width);
    return parts.field.x - kSliderLabelGap - parts.label.x;
}

int SliderLeastWidth(const SliderMetrics& m) {
    const int best = SliderBestSize(m).x;
    // The field moves with the width and the label does not: the room grows as the width does.
    const int spare = SliderLabelRoom(m, best) - m.label.x;
    // Unlimited room makes the spare larger than the best width, so the second test returns the
    // best width for those looks.
    return spare > 0 && spare < best ? best - spare : best;
}

// The first match wins, so the order matters: the thumb, widened by 2 pixels to be easier to grab,
// overlaps the track and must come before it. When inactive, only the check box with its label,
// the button and the swatch respond.
int SliderHitTest(const SliderParts& p, const SliderLook& look, const wxSize& client, bool active,
                  const wxPoint& pt) {
    const wxRect clientRect(0, 0, client.x, client.y);
    if (active && wxRect(p.thumb).Inflate(2).Intersect(clientRect).Contains(pt)) return kPartThumb;
    if (active && p.track.Contains(pt)) return kPartTrack;
    if (active && p.field.Contains(pt)) return kPartField;
    if (active && look.options) {
        if (p.option0.Contains(pt)) return kPartOption0;
        if (p.option1.Contains(pt)) return kPartOption1;
        // Catches the gaps around the options, which would otherwise count as the free area below.
        const int top = p.option0.y - 7;
        if (wxRect(0, top, client.x, p.option1.y + p.option1.height + 2).Contains(pt)) return kPartOptionBand;
    }
    if (look.checkBox && (p.area.Contains(pt) || p.label.Contains(pt))) return kPartCheckBox;
    if (look.buttonSwatch && p.button.Contains(pt)) return kPartButton;
    if (look.buttonSwatch && p.swatch.Contains(pt)) return kPartSwatch;
    if (active && wxRect(0, 7, client.x, client.y - 7).Contains(pt)) return kPartFree;
    return kPartNone;
}

}  // namespace controls

#include <wx/image.h>

namespace controls {

// Tiles the pattern over the part of the band inside the image and ORs each colour channel: black
// pattern pixels leave the target as it is, white ones turn it white.
void OrPattern(wxImage& target, const wxRect& band, const wxImage& pattern) {
    if (!target.IsOk() || !pattern.IsOk() || pattern.GetWidth() <= 0 || pattern.GetHeight() <= 0) return;
    const wxRect r = wxRect(band).Intersect(wxRect(0, 0, target.GetWidth(), target.GetHeight()));
    if (r.IsEmpty()) return;
    unsigned char* dst = target.GetData();
    const unsigned char* src = pattern.GetData();
    const int pw = pattern.GetWidth(), ph = pattern.GetHeight(), tw = target.GetWidth();
    for (int y = r.y; y < r.y + r.height; ++y) {
        // The tiling counts from the band's own corner, not the clipped one, so the pattern does
        // not shift when the band starts outside the image: with band.x at -3 and a pattern 8
        // wide, column 0 takes pattern column 3.
        const int py = (y - band.y) % ph;
        for (int x = r.x; x < r.x + r.width; ++x) {
            const int px = (x - band.x) % pw;
            unsigned char* d = dst + (static_cast<std::size_t>(y) * tw + x) * 3;
            const unsigned char* s = src + (static_cast<std::size_t>(py) * pw + px) * 3;
            d[0] |= s[0];
            d[1] |= s[1];
            d[2] |= s[2];
        }
    }
}

}  // namespace controls
