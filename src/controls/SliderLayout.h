// The window-free rules of the slider: its value model (range, clamping, text of a value,
// keys, typed text), the thumb arithmetic, where every part sits for a client size, the
// best size and the hit test. `Slider` measures its texts and calls these; tests call them
// with made-up extents.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <optional>

namespace controls {

// Reads the whole text as a base-10 integer (an optional sign, digits, nothing else).
bool ReadWholeInteger(const wxString& text, long long* value);

// The display divisor an increment asks for: the increment itself when it is 1, 10,
// 100, ... (positive, decimal digits summing to 1), else 1.
int SliderDivisorFromIncrement(int increment);

class SliderValueModel {
public:
    // The bounds are sorted; the value is clamped into them.
    SliderValueModel(int a, int value, int b);

    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }
    int Value() const { return m_value; }

    // Minimum at or below it, else the smaller of it and the maximum.
    int Clamp(long long v) const;
    // Clamps and stores; answers whether the value changed.
    bool SetValue(long long v);
    // Sorts and stores the bounds and clamps the value into them; answers whether the value changed.
    bool SetRange(int a, int b);

    int Divisor() const { return m_divisor; }
    void SetDivisor(int divisor) { m_divisor = divisor > 1 ? divisor : 1; }
    bool ShowSign() const { return m_showSign; }
    void SetShowSign(bool show) { m_showSign = show; }

    // "+25" with the sign shown, "-25", "0"; with a divisor above 1 one decimal ("1.5").
    wxString Format(int v) const;
    wxString FormatValue() const { return Format(m_value); }
    // The longer (in characters) of the formatted maximum and minimum; the minimum's when
    // both are as long. The best size is measured on it.
    wxString LongestText() const;

    // The double-click reset value: a whole integer within the range, or empty.
    const wxString& DefaultText() const { return m_defaultText; }
    bool SetDefaultText(const wxString& text);
    bool DefaultValue(int* value) const;
    // The value the thumb shows: the default's while disabled (when there is one).
    int ThumbValue(bool enabled) const;

    // What the "0" key does: 0 nothing, 1 set 0 (when the range holds it), 2 the middle.
    int ZeroKeyMode() const { return m_zeroKeyMode; }
    void SetZeroKeyMode(int mode) { m_zeroKeyMode = mode; }
    // The value a key asks for (Left/Down, Up/Right, Page Up/Down, Home, End, "0"; the
    // keypad's arrows and page keys as the main ones), not yet clamped; nothing for keys
    // that are not the slider's. With Ctrl, as GTK's scale and spin button have them, the
    // arrows step a page and Page Up/Down go to the maximum and the minimum.
    std::optional<long long> KeyTarget(int keyCode, bool shift, bool ctrl = false) const;

    // A typed field text: empty counts as 0, anything that is not a whole integer gives
    // nothing. The value is the number times the divisor, clamped. `shown` is what the field
    // shows meanwhile: the text as typed while a further digit may still bring it into the
    // range (an emptied field stays empty; 1 on the way to 100 in 70 ... 135 stays 1), else
    // the clamped value ("%d" of value / divisor): 500 in 0 ... 100 reads 100.
    std::optional<int> TypedValue(const wxString& text, wxString* shown) const;
    // The number a field's text stands for while digits are added at its end. A number typed
    // past a bound (`passed`, empty for none) shows as the bound; digits typed after that
    // bound continue the number, which stays past it: "-9" in 0 ... 100 shows "0", and "09"
    // then stands for "-99", not 9. Any other text stands for itself.
    wxString ContinuedTyping(const wxString& passed, const wxString& text) const;

private:
    int m_min, m_max, m_value;
    int m_divisor = 1;
    bool m_showSign = false;
    wxString m_defaultText;
    int m_zeroKeyMode = 0;
};

// --- The thumb on the track ---

// Left edge of the thumb for `value`: its centre column (left + thumb - 1) runs from the
// track's first column (minimum) to its last (maximum). An empty range puts it at the start.
int ThumbLeftForValue(int value, int minimum, int maximum, int trackX, int trackWidth, int thumb);
// The left edge moved so that the thumb's centre stays on the track.
int ClampThumbLeft(int left, int trackX, int trackWidth, int thumb);
// The value under a (clamped) thumb left edge, rounded half up.
int ValueForThumbLeft(int left, int minimum, int maximum, int trackX, int trackWidth, int thumb);

// The proposed sub-range's band on the track (x, width), in 64-bit arithmetic; nothing for an
// empty range or a band without width.
struct Band {
    int x, width;
};
std::optional<Band> ProposedBand(int minimum, int maximum, int proposedMin, int proposedMax, int trackX,
                                 int trackWidth);

// --- Styles and layout ---

// The looks a style and label bitmap make.
struct SliderLook {
    bool iconLabel = false, iconOnly = false, checkBox = false, options = false;
    int optionLayout = 0;  // 1 side by side, 2 stacked
    bool buttonSwatch = false, singleRow = false;
};
SliderLook SliderLookOf(int style, bool labelBitmapValid);

// Everything the layout measures. Extents are text extents (width, height).
struct SliderMetrics {
    int style = 0;
    int thumb = 7;
    bool labelBitmapValid = false;
    wxSize labelBitmap;
    wxSize label;
    wxSize fieldMaximum, fieldMinimum;  // the field's extents of the formatted bounds
    wxSize fieldLongest;                // of SliderValueModel::LongestText (best size)
    wxSize trackMin{1, 2};
    wxSize checkBox{10, 10}, checkMark{9, 9};
    bool descriptions = false;
    wxSize maxDescription;
    wxSize option0, option1;  // option label extents (0 x 0 when empty)
};

struct SliderParts {
    wxRect track, thumb, label, field, text, maxDescription;
    wxRect area;  // icon, or check box with its mark
    wxRect checkBox, checkMark, option0, option1, button, swatch;
};

SliderParts LayoutSliderParts(const SliderMetrics& m, int clientWidth);
wxSize SliderBestSize(const SliderMetrics& m);
// How wide the label may be at `width` and stay kSliderLabelGap pixels clear of the value
// field beside it (a negative answer where not even an empty label would). No limit (INT_MAX)
// for the looks whose label shares no row with the field: icon only, single row, the range's
// descriptions in the label's place.
inline constexpr int kSliderLabelGap = 8;
int SliderLabelRoom(const SliderMetrics& m, int width);
// The narrowest the slider may be with its label (`m.label`) that gap clear of the field: no
// more than its best width, less where the best width's margins are wider than the gap.
int SliderLeastWidth(const SliderMetrics& m);

// Part codes of the hit test.
enum SliderPart {
    kPartNone = -1,
    kPartFree = 0,
    kPartTrack = 1,
    kPartThumb = 2,
    kPartField = 3,
    kPartCheckBox = 4,
    kPartButton = 5,
    kPartSwatch = 6,
    kPartOption0 = 7,
    kPartOption1 = 8,
    kPartOptionBand = 9,
};
// `active`: enabled, and no check box or a checked one.
int SliderHitTest(const SliderParts& parts, const SliderLook& look, const wxSize& client, bool active,
                  const wxPoint& point);

}  // namespace controls

namespace controls {

// ORs `pattern`, tiled from the band's top-left corner, into the band's pixels of `target`
// (clipped): the proposed range's stripes, done on pixel data because the toolkit's OR
// raster operation saturates on this platform.
void OrPattern(wxImage& target, const wxRect& band, const wxImage& pattern);
}  // namespace controls
