// Every built-in skin picture, painted from the palette and the face recipe of SkinArt.
// The names are those of PictureNames.h, through which the shared sets (SkinSets) and the
// controls look them up. Sizes, states and transparency are the controls' contracts.
#include <wx/colour.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/SkinArt.h"

using namespace skin;

namespace {

// How a three-part skin keeps its outer corners.
enum class Corners { Opaque, Mask, Blue };

// The left cap, middle column and right cap parts of a three-part family.
struct ThreeParts {
    const PicturePart& left;
    const PicturePart& middle;
    const PicturePart& right;
};
constexpr ThreeParts kBigIconic{pictures::BigIconicButton::left, pictures::BigIconicButton::middle,
                                pictures::BigIconicButton::right};
constexpr ThreeParts kIconicColour{pictures::IconicColourButton::left, pictures::IconicColourButton::middle,
                                   pictures::IconicColourButton::right};
constexpr ThreeParts kTextual{pictures::TextualButton::left, pictures::TextualButton::middle,
                              pictures::TextualButton::right};
constexpr ThreeParts kDialog{pictures::DialogButton::left, pictures::DialogButton::middle,
                             pictures::DialogButton::right};

// One face state cut into a left cap, a one-pixel middle column and a right cap. The face
// is painted whole, so the caps and the stretched middle meet row for row. `skin` is 0
// for a family without skins.
void ThreePart(const ThreeParts& parts, int skin, int entry, Tone tone, const FaceLook& look, int height, int left,
               int right, Corners corners, float radius) {
    const int w = left + 4 + right;
    Canvas c(w, height);
    PaintFace(c, 0, 0, w, height, radius, look);
    const Rgb bg = Grey(Background(tone));
    std::vector<wxPoint> outer = LeftCorners(height);
    for (const wxPoint& p : RightCorners(w, height)) outer.push_back(p);
    wxImage whole;
    SkinKey key = SkinKey::Opaque;
    switch (corners) {
        case Corners::Opaque: whole = c.Opaque(bg); break;
        case Corners::Mask: whole = c.Masked(bg, outer); key = SkinKey::Mask; break;
        case Corners::Blue: whole = c.BlueCorners(bg, outer); key = SkinKey::BlueCorners; break;
    }
    SkinArt::Add(parts.left(skin, entry), Columns(whole, 0, left), key);
    SkinArt::Add(parts.middle(skin, entry), Columns(c.Opaque(bg), left, 1), SkinKey::Opaque);
    SkinArt::Add(parts.right(skin, entry), Columns(whole, w - right, right), key);
}

constexpr State kStates[5] = {State::Idle, State::Hover, State::On, State::Pressed, State::Disabled};

float RadiusFor(int height) { return height >= 21 ? 3.0f : 2.5f; }

// A triangle pointing right (or down) inside the box, for arrows and disclosure marks.
Shape Triangle(float x, float y, float size, bool down) {
    if (down) return Polygon({{x, y}, {x + size, y}, {x + size / 2, y + size / 2 + 0.5f}});
    return Polygon({{x, y}, {x + size / 2 + 0.5f, y + size / 2}, {x, y + size}});
}

void Buttons() {
    // BigIconicButton: small (19 px, blue corners) and large (27 px, masked corners).
    for (int s = 0; s < 5; ++s) {
        ThreePart(kBigIconic, pictures::BigIconicButton::kSmall, s, Tone::Dark, Look(Tone::Dark, kStates[s]), 19, 3, 3,
                  Corners::Blue, 2.5f);
        static const int largeLeft[5] = {4, 4, 7, 7, 4}, largeRight[5] = {3, 4, 4, 4, 4};
        ThreePart(kBigIconic, pictures::BigIconicButton::kLarge, s, Tone::Dark, Look(Tone::Dark, kStates[s]), 27,
                  largeLeft[s], largeRight[s], Corners::Mask, 3.0f);
        static const int colourLeft[5] = {4, 4, 5, 5, 4};
        ThreePart(kIconicColour, 0, s, Tone::Dark, Look(Tone::Dark, kStates[s]), 17, colourLeft[s], 4,
                  Corners::Mask, 2.5f);
    }

    // TextualButton skins 0 to 4: height, tone, cap widths; skins 1 to 4 show "on" when pressed.
    struct Textual {
        int height;
        Tone tone;
        int left[5];
        int right;
    };
    static const Textual textual[5] = {{18, Tone::Dark, {4, 4, 5, 5, 4}, 4},
                                       {27, Tone::Dark, {4, 4, 7, 7, 4}, 4},
                                       {18, Tone::Light, {4, 4, 5, 5, 4}, 4},
                                       {27, Tone::Light, {3, 3, 4, 4, 3}, 5},
                                       {21, Tone::Light, {3, 3, 4, 4, 3}, 5}};
    for (int k = 0; k < 5; ++k) {
        const Textual& t = textual[k];
        for (int s = 0; s < 5; ++s) {
            if (k > 0 && s == 3) continue;  // pressed uses the on pictures
            ThreePart(kTextual, k, s, t.tone, Look(t.tone, kStates[s]), t.height, t.left[s], t.right, Corners::Mask,
                      RadiusFor(t.height));
        }
    }
    // Skin 4 highlighted (the default button): pictures of its own, wider left caps.
    static const int highlightedLeft[5] = {4, 4, 5, 5, 3};
    for (int s = 0; s < 5; ++s) {
        if (s == 3) continue;
        ThreePart(kTextual, 4, 5 + s, Tone::Light, Look(Tone::Light, kStates[s], true), 21,
                  highlightedLeft[s], 5, Corners::Mask, 3.0f);
    }

    // DialogButton kinds: the entries that have pictures, with their cap widths.
    struct Dialog {
        int kind, height;
        Tone tone;
        std::vector<int> entries, left, right;
    };
    static const Dialog dialog[3] = {
        {0, 28, Tone::Dark, {0, 1, 2, 4, 5, 6, 7}, {5, 5, 14, 5, 6, 6, 15}, {5, 5, 7, 5, 6, 6, 8}},
        {1, 23, Tone::Light, {0, 1, 2, 4, 5, 6, 7, 9}, {4, 4, 7, 4, 5, 6, 9, 6}, {4, 4, 4, 4, 6, 6, 6, 5}},
        {2, 18, Tone::Dark, {0, 1, 2}, {4, 4, 4}, {4, 4, 3}}};
    for (const Dialog& d : dialog)
        for (std::size_t i = 0; i < d.entries.size(); ++i) {
            const int e = d.entries[i];
            const State state = d.kind == 2 ? kStates[e] : kStates[e % 5];
            ThreePart(kDialog, d.kind, e, d.tone, Look(d.tone, state, e >= 5), d.height, d.left[i], d.right[i],
                      Corners::Opaque, RadiusFor(d.height));
        }

    // ToolBarButton: idle, hover, on, pressed; 24 x 18 with masked corners.
    for (int s = 0; s < 4; ++s) {
        Canvas c(24, 18);
        FaceLook look = Look(Tone::Dark, kStates[s]);
        if (s == 0) look = {36, 60, 50, 70, 47};  // idle sits quietly on the tool bar
        PaintFace(c, 0, 0, 24, 18, 2.5f, look);
        std::vector<wxPoint> corners = LeftCorners(18);
        for (const wxPoint& p : RightCorners(24, 18)) corners.push_back(p);
        SkinArt::Add(pictures::ToolBarButton::face(s), c.Masked(Grey(palette::kPanel), corners),
                     SkinKey::Mask);
    }

    // TitleBarButton background: a small sunk well.
    {
        Canvas c(15, 15);
        PaintFace(c, 0, 0, 15, 15, 3.0f, {20, 40, 48, 32, 58});
        SkinArt::Add(pictures::TitleBarButton::background, c.Opaque(Grey(palette::kPanel)), SkinKey::Opaque);
    }

    // TwirlerButton: closed, closed hovered, open, open hovered (11 x 11, alpha by blue key).
    for (int i = 0; i < 4; ++i) {
        const bool open = i >= 2, hover = i % 2 == 1;
        Canvas c(11, 11);
        PaintFace(c, 0, 0, 11, 11, 3.5f, Look(Tone::Dark, hover ? State::Hover : State::Idle));
        c.Paint(open ? Triangle(2.5f, 4.0f, 6.0f, true) : Triangle(4.0f, 2.5f, 6.0f, false),
                Grey(hover ? palette::kTextBright : palette::kText));
        SkinArt::Add(pictures::TwirlerButton::arrow(i), c.BlueKeyed(), SkinKey::BlueKey);
    }
}

void ComboBoxes() {
    // Skin: height, tone, left cap widths per group, arrow width, groups painted.
    struct Combo {
        int height;
        Tone tone;
        int left[5];
        int arrow;
        int groups;  // 3: group 3 = group 2 and group 4 = group 0; 5: all distinct
    };
    static const Combo combo[4] = {{18, Tone::Dark, {4, 4, 4, 4, 4}, 14, 3},
                                   {19, Tone::Light, {4, 4, 4, 4, 4}, 13, 3},
                                   {18, Tone::Dark, {4, 4, 5, 5, 4}, 16, 5},
                                   {22, Tone::Dark, {3, 3, 3, 3, 3}, 15, 3}};
    for (int k = 0; k < 4; ++k) {
        const Combo& cb = combo[k];
        for (int g = 0; g < cb.groups; ++g) {
            const State state = kStates[g];
            const FaceLook look = Look(cb.tone, state);
            const int w = cb.left[g] + 4 + cb.arrow, h = cb.height;
            Canvas c(w, h);
            PaintFace(c, 0, 0, w, h, RadiusFor(h), look);
            // The arrow piece: an engraved divider and a down-pointing triangle.
            const float dx = w - cb.arrow;
            c.Paint(Box(dx, 2, dx + 1, h - 2), Grey(cb.tone == Tone::Dark ? 30 : 170));
            c.Paint(Box(dx + 1, 2, dx + 2, h - 2), Grey(cb.tone == Tone::Dark ? 92 : 250));
            const float size = 7.0f, ax = dx + 1 + (cb.arrow - 1 - size) / 2, ay = (h - size / 2) / 2;
            const float mark = cb.tone == Tone::Dark ? (state == State::Disabled ? 84 : state == State::Idle ? 160 : 223)
                                                     : (state == State::Disabled ? 170 : 70);
            c.Paint(Triangle(ax, ay, size, true), Grey(mark));
            const wxImage whole = c.Opaque(Grey(Background(cb.tone)));
            namespace names = pictures::ComboBox;
            SkinArt::Add(names::left(k, g), Columns(whole, 0, cb.left[g]), SkinKey::Opaque);
            SkinArt::Add(names::middle(k, g), Columns(whole, cb.left[g], 1), SkinKey::Opaque);
            SkinArt::Add(names::arrow(k, g), Columns(whole, w - cb.arrow, cb.arrow), SkinKey::Opaque);
        }
    }

    // IconicComboBox: the given pixel rows and markers, blue-keyed where they carry alpha.
    auto g = [](int r, int gr, int b) { return Rgb{float(r), float(gr), float(b)}; };
    auto repeat = [](std::vector<std::vector<Rgb>>& rows, int n, Rgb c) {
        for (int i = 0; i < n; ++i) rows.push_back({c});
    };
    std::vector<std::vector<Rgb>> left{{g(19, 19, 243)}};
    repeat(left, 6, g(159, 159, 159));
    for (Rgb c : {g(156, 156, 156), g(148, 148, 148), g(141, 141, 141)}) left.push_back({c});
    repeat(left, 7, g(139, 139, 139));
    left.push_back({g(17, 17, 241)});
    std::vector<std::vector<Rgb>> gradient;
    repeat(gradient, 8, g(166, 166, 166));
    gradient.push_back({g(159, 159, 159)});
    gradient.push_back({g(146, 146, 146)});
    repeat(gradient, 8, g(139, 139, 139));
    std::vector<std::vector<Rgb>> right{{g(79, 79, 207)}};
    repeat(right, 6, g(159, 159, 159));
    for (Rgb c : {g(158, 158, 158), g(151, 151, 151), g(143, 143, 143)}) right.push_back({c});
    repeat(right, 7, g(139, 139, 139));
    right.push_back({g(69, 69, 197)});
    SkinArt::Add(pictures::IconicComboBox::highlightLeft, FromRows(1, left), SkinKey::BlueKey);
    SkinArt::Add(pictures::IconicComboBox::highlightGradient, FromRows(1, gradient), SkinKey::Opaque);
    SkinArt::Add(pictures::IconicComboBox::highlightRight, FromRows(1, right), SkinKey::BlueKey);
    const Rgb a = g(34, 34, 233), b = g(97, 97, 192), c = g(145, 145, 160), d = g(154, 154, 154);
    SkinArt::Add(pictures::IconicComboBox::marker,
                 FromRows(5, {{a, b, c, b, a}, {b, d, d, d, b}, {c, d, d, d, c}, {b, d, d, d, b}, {a, b, c, b, a}}),
                 SkinKey::BlueKey);
    const Rgb ha = g(14, 14, 213), hb = g(21, 21, 255), hc = g(40, 40, 135), hd = g(48, 48, 135),
              he = g(59, 59, 255), hf = g(60, 60, 75), hg = g(60, 60, 213), hh = g(63, 63, 75), hk = g(64, 64, 64),
              hm = g(66, 66, 75), hn = g(73, 73, 135), hp = g(75, 75, 135), hq = g(88, 88, 255);
    SkinArt::Add(pictures::IconicComboBox::hoverMarker,
                 FromRows(5, {{ha, hc, hf, hc, ha},
                              {hd, hk, hk, hk, hd},
                              {hh, hk, hk, hk, hh},
                              {hn, hk, hk, hk, hn},
                              {hg, hp, hm, hp, hg},
                              {hb, he, hq, he, hb}}),
                 SkinKey::BlueKey);
}

void Tabs() {
    // CenteredTabControl: 19 px, states normal, hover, selected, selected and hovered.
    static const int firstLeft[4] = {4, 4, 5, 6}, edgeLeft[4] = {2, 2, 4, 4}, lastRight[4] = {5, 4, 4, 4};
    static const State tabState[4] = {State::Idle, State::Hover, State::On, State::Pressed};
    for (int s = 0; s < 4; ++s) {
        const FaceLook look = Look(Tone::Dark, tabState[s]);
        const int w = 24;
        Canvas round(w, 19);
        PaintFace(round, 0, 0, w, 19, 2.5f, look);
        std::vector<wxPoint> corners = LeftCorners(19);
        for (const wxPoint& p : RightCorners(w, 19)) corners.push_back(p);
        const wxImage rounded = round.Masked(Grey(palette::kPanel), corners);
        // Inner edges: the face runs on; an engraved divider joins two tabs.
        Canvas square(w, 19);
        PaintFace(square, -4, 0, w + 4, 19, 0, look);
        square.Paint(Box(0, 0, 1, 19), Grey(look.bevelTop));
        square.Paint(Box(w - 1, 0, w, 19), Grey(look.outline));
        const wxImage straight = square.Opaque(Grey(palette::kPanel));
        SkinArt::Add(pictures::CenteredTabControl::middle(s),
                     Columns(round.Opaque(Grey(palette::kPanel)), 8, 1), SkinKey::Opaque);
        SkinArt::Add(pictures::CenteredTabControl::firstLeft(s), Columns(rounded, 0, firstLeft[s]),
                     SkinKey::Mask);
        SkinArt::Add(pictures::CenteredTabControl::edgeLeft(s), Columns(straight, 0, edgeLeft[s]),
                     SkinKey::Opaque);
        SkinArt::Add(pictures::CenteredTabControl::lastRight(s),
                     Columns(rounded, w - lastRight[s], lastRight[s]), SkinKey::Mask);
        SkinArt::Add(pictures::CenteredTabControl::edgeRight(s), Columns(straight, w - 2, 2),
                     SkinKey::Opaque);
    }

    // RadioButtonBar: 27 x 18 segments, left end, middle, right end, four states.
    for (int s = 0; s < 4; ++s) {
        const FaceLook look = Look(Tone::Dark, tabState[s]);
        Canvas bar(81, 18);
        PaintFace(bar, 0, 0, 81, 18, 3.0f, look);
        // Every segment after the first starts with an engraved divider.
        for (const float at : {27.0f, 54.0f}) {
            bar.Paint(Box(at, 2, at + 1, 16), Grey(look.outline));
            bar.Paint(Box(at + 1, 2, at + 2, 16), Grey(std::min(255.0f, look.top + 10)));
        }
        std::vector<wxPoint> corners = LeftCorners(18);
        for (const wxPoint& p : RightCorners(81, 18)) corners.push_back(p);
        const wxImage whole = bar.Masked(Grey(palette::kPanel), corners);
        SkinArt::Add(pictures::RadioButtonBar::left(s), Columns(whole, 0, 27), SkinKey::Mask);
        wxImage middle = Columns(bar.Opaque(Grey(palette::kPanel)), 27, 27);
        SkinArt::Add(pictures::RadioButtonBar::middle(s), middle, SkinKey::Opaque);
        SkinArt::Add(pictures::RadioButtonBar::right(s), Columns(whole, 54, 27), SkinKey::Mask);
    }

    // RoundEdgeControl: a column of tabs rounded on the left, open to the page on the right.
    {
        Canvas back(25, 2);
        back.Paint(Box(0, 0, 25, 2), [](int x, int) { return Grey(x == 24 ? 36 : 45 - x / 6.0f); });
        SkinArt::Add(pictures::RoundEdgeControl::background, back.Opaque(Grey(45)), SkinKey::Opaque);
        // In the order of the strip's pieces: tab, selected tab, last tab, last selected tab.
        struct Piece {
            int width, upper, middle, lower;
            bool selected, last;
        };
        static const Piece pieces[4] = {{18, 18, 3, 18, false, false},
                                        {17, 18, 6, 18, true, false},
                                        {18, 18, 1, 25, false, true},
                                        {17, 15, 1, 23, true, true}};
        namespace names = pictures::RoundEdgeControl;
        for (int k = 0; k < 4; ++k) {
            const Piece& p = pieces[k];
            const int h = p.upper + 1 + p.lower;
            Canvas c(p.width, h);
            // The strip draws the upper piece `overlap` rows above the tab and the lower piece
            // so that the same overlap lies below it; the last tab's end reaches further.
            const int overlap = p.lower / 2 - 2;
            const float top = overlap, bottom = p.upper + 1 + p.upper - overlap + (p.last ? 4.0f : 0.0f);
            const float light = p.selected ? 92 : 64, dark = p.selected ? 70 : 50;
            c.Paint(RoundBox(0, top, p.width + 6, bottom, 6), Grey(22));
            c.Paint(RoundBox(1, top + 1, p.width + 6, bottom - 1, 5), [&](int x, int) {
                return Grey(x == 1 ? light + 24 : light + (dark - light) * x / float(p.width - 1));
            });
            SkinArt::Add(names::upper.OfSkin(k), Rows(c.BlueKeyed(), 0, p.upper), SkinKey::BlueKey);
            wxImage middle = Rows(c.Opaque(Grey(45)), p.upper, 1).Scale(p.width, p.middle, wxIMAGE_QUALITY_NEAREST);
            SkinArt::Add(names::middle.OfSkin(k), middle, SkinKey::Opaque);
            if (!p.last) {
                SkinArt::Add(names::lower.OfSkin(k), Rows(c.BlueKeyed(), p.upper + 1, p.lower),
                             SkinKey::BlueKey);
                continue;
            }
            // The column's rounded end: a colour picture and its coverage as a mask.
            wxImage colour = Rows(c.Opaque(Grey(45)), p.upper + 1, p.lower);
            Canvas cover(p.width, h);
            cover.Paint(RoundBox(0, top, p.width + 6, bottom, 6), Grey(255));
            SkinArt::Add(names::lower.OfSkin(k), colour, SkinKey::Opaque);
            SkinArt::Add(names::lowerMask.OfSkin(k), Rows(cover.Opaque(Grey(0)), p.upper + 1, p.lower),
                         SkinKey::Level);
        }
    }

    // HorizontalRoundEdgeControl: light tabs; caps 5 x 17 and the joints to the base line.
    {
        Canvas tab(10, 17);
        tab.Paint(RoundBox(0, 0, 10, 24, 5), Grey(160));
        tab.Paint(RoundBox(1, 1, 9, 24, 4), [](int, int y) { return Grey(y == 1 ? 246 : 233); });
        const wxImage keyed = tab.BlueKeyed();
        SkinArt::Add(pictures::HorizontalRoundEdgeControl::leftCap, Columns(keyed, 0, 5), SkinKey::BlueKey);
        SkinArt::Add(pictures::HorizontalRoundEdgeControl::rightCap, Columns(keyed, 5, 5), SkinKey::BlueKey);
        // Concave fillets that bend the base line up into the selected tab's sides.
        Canvas leftJoint(7, 2);
        leftJoint.Paint(Minus(Box(0, 0, 7, 2), Disc(0, -5, 6.5f)), Grey(233));
        leftJoint.Paint(Both(Box(0, 0, 7, 2), Minus(Disc(0, -5, 7.5f), Disc(0, -5, 6.5f))), Grey(201));
        SkinArt::Add(pictures::HorizontalRoundEdgeControl::leftJoint, leftJoint.BlueKeyed(), SkinKey::BlueKey);
        Canvas rightJoint(6, 2);
        rightJoint.Paint(Minus(Box(0, 0, 6, 2), Disc(6, -5, 6.5f)), Grey(233));
        rightJoint.Paint(Both(Box(0, 0, 6, 2), Minus(Disc(6, -5, 7.5f), Disc(6, -5, 6.5f))), Grey(201));
        SkinArt::Add(pictures::HorizontalRoundEdgeControl::rightJoint, rightJoint.BlueKeyed(), SkinKey::BlueKey);
    }
}

void Frames() {
    // FoldPanelArea frames: corners and edges cut from one painted frame per style.
    struct Frame {
        int style, left, right, top, bottom;
        Rgb outside, line, light, inside;
    };
    static const Frame frames[2] = {
        {0, 4, 5, 5, 1, Grey(palette::kPanel), Grey(palette::kLineDark), Grey(palette::kLineLight), Grey(palette::kArea)},
        {2, 7, 5, 8, 2, {232, 226, 226}, {168, 158, 158}, {246, 242, 242}, {219, 211, 211}}};
    for (const Frame& f : frames) {
        const int w = f.left + 12 + f.right, h = f.top + 12 + f.bottom;
        Canvas c(w, h);
        c.Paint(Box(0, 0, w, h), f.outside);
        const float x0 = f.left - 2.0f, y0 = f.top - 2.0f, x1 = w - f.right + 2.0f;
        c.Paint(RoundBox(x0, y0, x1, h + 8, 4), f.line);
        c.Paint(RoundBox(x0 + 1, y0 + 1, x1 - 1, h + 8, 3), f.light);
        c.Paint(RoundBox(x0 + 1, y0 + 2, x1 - 1, h + 8, 3), f.inside);
        for (int i = 0; i < f.bottom; ++i) c.Paint(Box(x0, h - f.bottom + i, x1, h - f.bottom + i + 1), i == f.bottom - 1 ? f.line : f.inside);
        const wxImage whole = c.Opaque(f.outside);
        namespace names = pictures::FoldPanelArea;
        SkinArt::Add(names::topLeft.OfSkin(f.style), whole.GetSubImage(wxRect(0, 0, f.left, f.top)),
                     SkinKey::Opaque);
        SkinArt::Add(names::topRight.OfSkin(f.style), whole.GetSubImage(wxRect(w - f.right, 0, f.right, f.top)),
                     SkinKey::Opaque);
        SkinArt::Add(names::bottomLeft.OfSkin(f.style), whole.GetSubImage(wxRect(0, h - f.bottom, f.left, f.bottom)),
                     SkinKey::Opaque);
        SkinArt::Add(names::bottomRight.OfSkin(f.style),
                     whole.GetSubImage(wxRect(w - f.right, h - f.bottom, f.right, f.bottom)), SkinKey::Opaque);
        SkinArt::Add(names::top.OfSkin(f.style), whole.GetSubImage(wxRect(f.left + 6, 0, 1, f.top)),
                     SkinKey::Opaque);
        SkinArt::Add(names::left.OfSkin(f.style), whole.GetSubImage(wxRect(0, f.top + 6, f.left, 1)),
                     SkinKey::Opaque);
        SkinArt::Add(names::right.OfSkin(f.style), whole.GetSubImage(wxRect(w - f.right, f.top + 6, f.right, 1)),
                     SkinKey::Opaque);
        SkinArt::Add(names::bottom.OfSkin(f.style), whole.GetSubImage(wxRect(f.left + 6, h - f.bottom, 1, f.bottom)),
                     SkinKey::Opaque);
    }

    // FoldPanel header: check box off/on (normal, hover), reset (normal, hover), 14 x 14.
    for (int i = 0; i < 4; ++i) {
        const bool on = i >= 2, hover = i % 2 == 1;
        Canvas c(14, 14);
        PaintFace(c, 1, 1, 13, 13, 2.0f, Look(Tone::Dark, on ? State::On : hover ? State::Hover : State::Idle));
        if (on)
            c.Paint(Polygon({{3.5f, 7}, {5, 5.5f}, {6.5f, 7.5f}, {10, 3.5f}, {11.5f, 5}, {6.5f, 10.5f}}),
                    Grey(hover ? 240 : palette::kTextBright));
        SkinArt::Add(pictures::FoldPanel::checkBox(i), c.Opaque(Grey(palette::kPanel)), SkinKey::Opaque);
    }
    for (int i = 0; i < 2; ++i) {
        Canvas c(14, 14);
        const Rgb ink = Grey(i ? palette::kTextBright : palette::kText);
        c.Paint(Minus(Disc(7, 7.5f, 5), Disc(7, 7.5f, 3.4f)), ink);
        c.Paint(Box(7, 0, 14, 7.5f), Grey(palette::kPanel));  // open the ring at the top right
        c.Paint(Polygon({{7, 0.5f}, {11.5f, 3.5f}, {7, 6.5f}}), ink);
        SkinArt::Add(pictures::FoldPanel::reset(i), c.Opaque(Grey(palette::kPanel)), SkinKey::Opaque);
    }
    // Disclosure arrows, 11 x 13: a dark triangle on light grey (closed: right; open: down).
    for (int open = 0; open < 2; ++open) {
        Canvas c(11, 13);
        c.Paint(open ? Triangle(1.5f, 4.0f, 8.0f, true) : Triangle(2.5f, 2.5f, 8.0f, false), Grey(96));
        SkinArt::Add(open ? pictures::FoldPanel::arrowOpen : pictures::FoldPanel::arrowClosed, c.Opaque(Grey(236)),
                     SkinKey::Opaque);
    }

    // NotebookArea: the page's light rounded-left border, open to the right. Its outer band
    // is the tab strip's light ground, so the selected tab runs on into the page's frame
    // (a dark band there cut the tab off from its page on the dialog).
    {
        constexpr int kStripGround = 233, kStripLine = 201;
        Canvas c(20, 20);
        c.Paint(Box(0, 0, 20, 20), Grey(kStripGround));
        c.Paint(RoundBox(5, 6, 30, 17, 5), Grey(kStripLine));
        c.Paint(RoundBox(6, 7, 30, 16, 4), [](int, int y) { return Grey(y == 7 ? 240 : palette::kLightPanel); });
        const wxImage whole = c.Opaque(Grey(kStripGround));
        SkinArt::Add(pictures::NotebookArea::topLeft, whole.GetSubImage(wxRect(0, 0, 7, 8)), SkinKey::Opaque);
        SkinArt::Add(pictures::NotebookArea::top, whole.GetSubImage(wxRect(12, 0, 1, 8)), SkinKey::Opaque);
        SkinArt::Add(pictures::NotebookArea::left, whole.GetSubImage(wxRect(0, 11, 7, 1)), SkinKey::Opaque);
        SkinArt::Add(pictures::NotebookArea::bottomLeft, whole.GetSubImage(wxRect(0, 14, 7, 4)), SkinKey::Opaque);
        SkinArt::Add(pictures::NotebookArea::bottom, whole.GetSubImage(wxRect(12, 14, 1, 4)), SkinKey::Opaque);
    }

    // SizeButton grips: three rows of raised dots along the diagonal.
    for (int k = 0; k < 2; ++k) {
        const int w = k ? 14 : 20, h = k ? 13 : 20;
        Canvas c(w, h);
        c.Paint(Box(0, 0, w, h), Grey(palette::kPanel));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j <= i; ++j) {
                const float x = w - 3.5f - 4 * j, y = h - 3.5f - 4 * (i - j);
                c.Paint(Disc(x + 0.7f, y + 0.7f, 1.1f), Grey(palette::kLineDark));
                c.Paint(Disc(x, y, 1.1f), Grey(120));
            }
        SkinArt::Add(pictures::SizeButton::grip(k), c.Opaque(Grey(palette::kPanel)), SkinKey::Opaque);
    }

    // The filter name bar behind ShadowLabel: a soft dark ramp with an engraved bottom.
    {
        Canvas c(1, 54);
        c.Paint(Box(0, 0, 1, 54), [](int, int y) {
            return Grey(y == 0 ? 72 : y >= 52 ? (y == 52 ? palette::kLineDark : palette::kLineLight) : 58 - y * 12 / 51.0f);
        });
        SkinArt::Add(pictures::ShadowLabel::filterNameBar, c.Opaque(Grey(palette::kPanel)), SkinKey::Opaque);
    }
}

void Indicators() {
    // CheckBox: boxes 10 x 10 (enabled light face, disabled dark), mark sources 9 x 9.
    {
        Canvas on(10, 10);
        on.Paint(Box(0, 0, 10, 10), Grey(90));
        on.Paint(Box(1, 1, 9, 9), [](int, int y) { return Grey(y == 1 ? 150 : 200 - (y - 2) * 3); });
        SkinArt::Add(pictures::CheckBox::boxEnabled, on.Opaque(Grey(palette::kPanel)), SkinKey::Opaque);
        Canvas off(10, 10);
        off.Paint(Box(0, 0, 10, 10), Grey(36));
        off.Paint(Box(1, 1, 9, 9), Grey(66));
        SkinArt::Add(pictures::CheckBox::boxDisabled, off.Opaque(Grey(palette::kPanel)), SkinKey::Opaque);
    }
    const Shape tick = Polygon({{0.8f, 4.6f}, {2.2f, 3.2f}, {3.8f, 4.8f}, {7.4f, 0.8f}, {8.8f, 2.2f}, {3.8f, 7.8f}});
    for (int enabled = 1; enabled >= 0; --enabled) {
        Canvas mark(9, 9);
        mark.Paint(tick, Grey(255));
        // White where nothing is drawn, dark along the tick (faint when disabled).
        wxImage level = mark.Opaque(Grey(0));
        const float depth = enabled ? 1.0f : 0.35f;
        for (int i = 0; i < 81; ++i) {
            const int v = static_cast<int>(std::lround(255 - level.GetData()[i * 3] * depth));
            level.SetRGB(i % 9, i / 9, v, v, v);
        }
        SkinArt::Add(enabled ? pictures::CheckBox::markEnabled : pictures::CheckBox::markDisabled, level,
                     SkinKey::Level);
        if (enabled) SkinArt::Add(pictures::Slider::checkMark, level, SkinKey::Level);
    }

    // Slider: the check box (given greys), option marks, the proposed-range stripes.
    {
        Canvas c(10, 10);
        c.Paint(Box(0, 0, 10, 10), Grey(96));
        c.Paint(Box(1, 1, 9, 9), Grey(149));
        c.Paint(Box(2, 2, 9, 9), Grey(201));
        c.Paint(Box(2, 2, 8, 8), Grey(179));
        SkinArt::Add(pictures::Slider::checkBox, c.Opaque(Grey(palette::kPanel)), SkinKey::Opaque);
    }
    // Radio marks 11 x 12: a sunk ring, a dot when selected; the same for the group control.
    auto radio = [](bool selected, bool enabled) {
        Canvas c(11, 12);
        c.Paint(Disc(5.5f, 6.5f, 5.2f), Grey(enabled ? 20 : 36));
        c.Paint(Disc(5.5f, 6.5f, 4.2f), [&](int, int y) { return Grey((enabled ? 46 : 54) + y * (enabled ? 3.0f : 1.0f)); });
        if (selected) c.Paint(Disc(5.5f, 6.5f, 2.3f), Grey(enabled ? palette::kTextBright : 110));
        return c.BlueKeyed();
    };
    SkinArt::Add(pictures::Slider::optionSelected, radio(true, true), SkinKey::BlueKey);
    SkinArt::Add(pictures::Slider::optionUnselected, radio(false, true), SkinKey::BlueKey);
    SkinArt::Add(pictures::Slider::optionSelectedDisabled, radio(true, false), SkinKey::BlueKey);
    SkinArt::Add(pictures::Slider::optionUnselectedDisabled, radio(false, false), SkinKey::BlueKey);
    SkinArt::Add(pictures::RadioButtonGroup::on, radio(true, true), SkinKey::BlueKey);
    SkinArt::Add(pictures::RadioButtonGroup::off, radio(false, true), SkinKey::BlueKey);
    {
        wxImage stripes(5, 5, false);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                const bool black = (x + y) % 5 < 2;
                stripes.SetRGB(x, y, black ? 0 : 255, 0, black ? 0 : 255);
            }
        SkinArt::Add(pictures::Slider::stripes, stripes, SkinKey::Opaque);
    }

    // ProgressBar: the fill ramp (1 x 18) and its leading edge (7 x 18).
    {
        Canvas c(8, 18);
        c.Paint(Box(0, 0, 8, 18), [](int x, int y) {
            const float fill = y == 0 ? 176 : 150 - y * 3.2f;
            if (x == 0) return Grey(fill);
            if (x == 1) return Grey(fill * 0.8f);
            if (x == 2) return Grey(20);
            return Grey(34 - 9.0f / (x - 1));  // a short shadow into the empty part
        });
        const wxImage whole = c.Opaque(Grey(34));
        SkinArt::Add(pictures::ProgressBar::fill, Columns(whole, 0, 1), SkinKey::Opaque);
        SkinArt::Add(pictures::ProgressBar::end, Columns(whole, 1, 7), SkinKey::Opaque);
    }

    // LED: a soft round body and its inner shine, as grey levels.
    for (int shine = 0; shine < 2; ++shine) {
        wxImage level(15, 15, false);
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x) {
                const float d = std::hypot(x - 7.0f, y - 7.0f) / (shine ? 3.5f : 7.0f);
                const float v = d >= 1 ? 0 : 255 * (1 - d * d) * (1 - d * d);
                const unsigned char b = static_cast<unsigned char>(std::lround(std::min(255.0f, v * (shine ? 1.0f : 1.3f))));
                level.SetRGB(x, y, b, b, b);
            }
        SkinArt::Add(shine ? pictures::LED::shine : pictures::LED::body, level, SkinKey::Level);
    }

    // The hue strip of the image slider: hue 0 to 360 at full saturation.
    {
        wxImage hue(361, 5, false);
        for (int h = 0; h <= 360; ++h) {
            const wxImage::RGBValue c = wxImage::HSVtoRGB(wxImage::HSVValue((h % 360) / 360.0, 1.0, 1.0));
            for (int y = 0; y < 5; ++y) hue.SetRGB(h, y, c.red, c.green, c.blue);
        }
        SkinArt::Add(pictures::ImageSlider::hue, hue, SkinKey::Opaque);
    }
}

void ScrollBars() {
    // ScrollBarDark: an 18 px track with rounded ends and a 12 px thumb (caps blue-keyed).
    {
        const int h = 13 + 1 + 14;
        Canvas track(18, h);
        track.Paint(Box(0, 0, 18, h), Grey(palette::kArea));
        track.Paint(RoundBox(3, 3, 15, h - 3, 6), Grey(24));
        track.Paint(RoundBox(4, 4, 14, h - 3, 5), Grey(palette::kLineLight));
        track.Paint(RoundBox(4, 4, 14, h - 4, 5), [](int x, int) { return Grey(30 + x * 0.6f); });
        const wxImage whole = track.Opaque(Grey(palette::kArea));
        SkinArt::Add(pictures::ScrollBarDark::trackTop, Rows(whole, 0, 13), SkinKey::Opaque);
        SkinArt::Add(pictures::ScrollBarDark::trackMiddle, Rows(whole, 13, 1), SkinKey::Opaque);
        SkinArt::Add(pictures::ScrollBarDark::trackBottom, Rows(whole, 14, 14), SkinKey::Opaque);

        const int th = 6 + 1 + 8 + 6;
        Canvas thumb(12, th);
        thumb.Paint(RoundBox(0, 0, 12, th, 6), Grey(26));
        thumb.Paint(RoundBox(1, 1, 11, th - 1, 5), [](int x, int) { return Grey(x == 1 ? 118 : 98 - x * 2.5f); });
        const wxImage keyed = thumb.BlueKeyed(), plain = thumb.Opaque(Grey(30));
        SkinArt::Add(pictures::ScrollBarDark::thumbTop, Rows(keyed, 0, 6), SkinKey::BlueKey);
        SkinArt::Add(pictures::ScrollBarDark::thumbMiddle, Rows(plain, 6, 1), SkinKey::Opaque);
        SkinArt::Add(pictures::ScrollBarDark::thumbBottom, Rows(keyed, th - 6, 6), SkinKey::BlueKey);
        Canvas grip(12, 8);
        grip.Paint(Box(0, 0, 12, 8), [&](int x, int) { return Grey(plain.GetRed(x, 6)); });
        for (int i = 0; i < 3; ++i) {
            grip.Paint(Box(3, 1.0f + 2 * i, 9, 2.0f + 2 * i), Grey(40));
            grip.Paint(Box(3, 2.0f + 2 * i, 9, 3.0f + 2 * i), Grey(128));
        }
        SkinArt::Add(pictures::ScrollBarDark::thumbGrip, grip.Opaque(Grey(30)), SkinKey::Opaque);
    }

    // ScrollBarSP: a light 14 px bar with arrow buttons; a picture for every state.
    static const State arrowState[4] = {State::Idle, State::Hover, State::Pressed, State::Disabled};
    for (int s = 0; s < 4; ++s)
        for (int down = 0; down < 2; ++down) {
            Canvas c(14, 11);
            c.Paint(Box(0, 0, 14, 11), Grey(palette::kLightPanel));
            PaintFace(c, 0, 0, 14, 11, 0, Look(Tone::Light, arrowState[s]));
            const float y = down ? 3.5f : 7.0f;
            const Shape arrow = down ? Polygon({{3.5f, y}, {10.5f, y}, {7, y + 3.5f}})
                                     : Polygon({{3.5f, y}, {10.5f, y}, {7, y - 3.5f}});
            c.Paint(arrow, Grey(s == 3 ? 170 : 60));
            const PicturePart& arrowPart = down ? pictures::ScrollBarSP::bottomArrow : pictures::ScrollBarSP::topArrow;
            SkinArt::Add(arrowPart(s), c.Opaque(Grey(palette::kLightPanel)), SkinKey::Opaque);
        }
    static const State thumbState[3] = {State::Idle, State::Hover, State::Pressed};
    for (int s = 0; s < 3; ++s) {
        Canvas track(14, 1);
        track.Paint(Box(0, 0, 14, 1), [](int x, int) { return Grey(x == 0 || x == 13 ? 190 : 226 - (x == 1) * 10); });
        const wxImage t = track.Opaque(Grey(226));
        SkinArt::Add(pictures::ScrollBarSP::trackTop(s), t, SkinKey::Opaque);
        SkinArt::Add(pictures::ScrollBarSP::trackMiddle(s), t, SkinKey::Opaque);
        SkinArt::Add(pictures::ScrollBarSP::trackBottom(s), t, SkinKey::Opaque);
        const FaceLook look = Look(Tone::Light, thumbState[s]);
        auto row = [&](int x) {
            if (x == 0 || x == 10) return Grey(look.outline);
            if (x == 1) return Grey(look.bevelTop);
            return Grey(look.top + (look.bottom - look.top) * (x - 2) / 8.0f);
        };
        Canvas edge(11, 1), middle(11, 1);
        edge.Paint(Box(0, 0, 11, 1), Grey(look.outline));
        middle.Paint(Box(0, 0, 11, 1), [&](int x, int) { return row(x); });
        SkinArt::Add(pictures::ScrollBarSP::thumbTop(s), edge.Opaque(Grey(226)),
                     SkinKey::Opaque);
        SkinArt::Add(pictures::ScrollBarSP::thumbMiddle(s), middle.Opaque(Grey(226)),
                     SkinKey::Opaque);
        SkinArt::Add(pictures::ScrollBarSP::thumbBottom(s), edge.Opaque(Grey(226)),
                     SkinKey::Opaque);
        Canvas grip(11, 11);
        grip.Paint(Box(0, 0, 11, 11), [&](int x, int) { return row(x); });
        for (int i = 0; i < 3; ++i) {
            grip.Paint(Box(3, 3.0f + 2 * i, 8, 4.0f + 2 * i), Grey(look.outline));
            grip.Paint(Box(3, 4.0f + 2 * i, 8, 5.0f + 2 * i), Grey(255));
        }
        SkinArt::Add(pictures::ScrollBarSP::thumbGrip(s), grip.Opaque(Grey(226)),
                     SkinKey::Opaque);
    }
}

void Panels() {
    // The tool bar strip: the given grey rows from top to bottom.
    static const int rows[24] = {29, 64, 53, 53, 53, 53, 53, 52, 52, 52, 52, 52,
                                 51, 51, 51, 50, 50, 50, 50, 49, 49, 47, 49, 46};
    wxImage strip(1, 24, false);
    for (int y = 0; y < 24; ++y) strip.SetRGB(0, y, rows[y], rows[y], rows[y]);
    SkinArt::Add(pictures::TopPanel::background, strip, SkinKey::Opaque);
}

// The skinned frame and dialog: title corners over the title gradient, side and bottom
// strips, bevelled bottom corners and the masks that curve the window's top corners.
wxImage GreyColumn(const std::vector<int>& rows) {
    wxImage image(1, static_cast<int>(rows.size()), false);
    for (int y = 0; y < image.GetHeight(); ++y) image.SetRGB(0, y, rows[y], rows[y], rows[y]);
    return image;
}

// A curved top-left title corner: an outline of the strip's outer grey around the gradient;
// the pixels outside the curve are masked (large variant) or black (dialog variant).
wxImage TitleCorner(int width, const std::vector<int>& gradient, bool blackOutside) {
    const int h = static_cast<int>(gradient.size());
    const float radius = 11.0f;
    Canvas c(width, h);
    c.Paint(RoundBox(0, 0, width + 2 * radius, h + 2 * radius, radius), Grey(189));
    c.Paint(RoundBox(1, 1, width + 2 * radius, h + 2 * radius, radius - 1),
            [&](int, int y) { return Grey(static_cast<float>(gradient[y])); });
    // Below the curve the left columns continue the side strip.
    c.Paint(Both(RoundBox(1, 1, width + 2 * radius, h + 2 * radius, radius - 1), Box(1, radius, 3, h)), Grey(223));
    std::vector<wxPoint> outside;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < width; ++x)
            if (c.Coverage(x, y) < 0.5f) outside.push_back(wxPoint(x, y));
    if (blackOutside) return c.Opaque(Grey(0));
    return c.Masked(Grey(0), outside);
}

void DialogFrames() {
    const std::vector<int> large = {189, 230, 221, 223, 223, 226, 224, 227, 228, 229, 230, 230, 230, 230, 230,
                                    223, 223, 223, 223, 223, 225, 224, 224, 224, 224, 223, 224, 224, 225, 224};
    const std::vector<int> dialog = {234, 255, 246, 247, 246, 246, 246, 245, 244, 243, 241, 239, 239,
                                     238, 236, 234, 232, 231, 229, 228, 227, 226, 225, 226, 225, 225};
    const wxImage largeLeft = TitleCorner(13, large, false);
    SkinArt::Add(pictures::FrameBase::titleLeft, largeLeft, SkinKey::Mask);
    SkinArt::Add(pictures::FrameBase::titleRight, TitleCorner(12, large, false).Mirror(true), SkinKey::Mask);
    SkinArt::Add(pictures::FrameBase::title, GreyColumn(large), SkinKey::Opaque);
    const wxImage dialogLeft = TitleCorner(12, dialog, true);
    SkinArt::Add(pictures::DialogBase::titleLeft, dialogLeft, SkinKey::Opaque);
    SkinArt::Add(pictures::DialogBase::titleRight, dialogLeft.Mirror(true), SkinKey::Opaque);
    SkinArt::Add(pictures::DialogBase::title, GreyColumn(dialog), SkinKey::Opaque);

    SkinArt::Add(pictures::FrameBase::leftStrip, FromRows(3, {{Grey(189), Grey(223), Grey(223)}}), SkinKey::Opaque);
    SkinArt::Add(pictures::FrameBase::rightStrip, FromRows(3, {{Grey(223), Grey(223), Grey(189)}}), SkinKey::Opaque);
    SkinArt::Add(pictures::FrameBase::bottom, GreyColumn({223, 223, 189}), SkinKey::Opaque);
    SkinArt::Add(pictures::DialogBase::bottom, FromRows(1, {{Grey(219)}, {Grey(236)}, {{191, 193, 192}}}),
                 SkinKey::Opaque);

    // Bottom corners: the three outer pixels of each are transparent (none).
    const int none = -1;
    const int bevel[3][3] = {{189, 223, 223}, {none, 189, 223}, {none, none, 189}};
    wxImage bottomLeft(3, 3, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const int v = bevel[y][x];
            if (v == none)
                bottomLeft.SetRGB(x, y, 255, 0, 255);
            else
                bottomLeft.SetRGB(x, y, v, v, v);
        }
    bottomLeft.SetMaskColour(255, 0, 255);
    SkinArt::Add(pictures::FrameBase::bottomLeft, bottomLeft, SkinKey::Mask);
    SkinArt::Add(pictures::FrameBase::bottomRight, bottomLeft.Mirror(true), SkinKey::Mask);

    // Shape masks: black inside, white outside; row r keeps its rightmost k(r) pixels.
    const int k[11] = {0, 2, 4, 6, 7, 8, 8, 9, 9, 10, 10};
    wxImage mask(11, 11, false);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            const int v = x >= 11 - k[y] ? 0 : 255;
            mask.SetRGB(x, y, v, v, v);
        }
    SkinArt::Add(pictures::FrameBase::maskLeft, mask, SkinKey::Level);
    SkinArt::Add(pictures::FrameBase::maskRight, mask.Mirror(true), SkinKey::Level);

    // The message icon, 38 x 38, keyed against blue: a dark disc with a light exclamation mark.
    Canvas icon(38, 38);
    icon.Paint(Disc(19, 19, 18), Grey(96));
    icon.Paint(Disc(19, 19, 16.5f), Grey(150));
    icon.Paint(RoundBox(16.5f, 7, 21.5f, 24, 2.5f), Grey(250));
    icon.Paint(Disc(19, 29.5f, 2.8f), Grey(250));
    SkinArt::Add(pictures::MessageDialog::icon, icon.BlueKeyed(), SkinKey::BlueKey);

    // Curve editor knobs: round 10 x 10 and narrow 6 x 10, shaded from white at the upper
    // left to dark grey at the lower right, outlined grey (plain) or red (selected).
    const Rgb outlines[2] = {{51, 51, 51}, {221, 51, 51}};
    for (int selected = 0; selected < 2; ++selected)
        for (const int width : {10, 6}) {
            Canvas knob(width, 10);
            const Shape outer = width == 10 ? Disc(5, 5, 5) : RoundBox(0, 0, 6, 10, 3);
            const Shape inner = width == 10 ? Disc(5, 5, 4) : RoundBox(1, 1, 5, 9, 2);
            knob.Paint(outer, outlines[selected]);
            knob.Paint(inner, [&](int x, int y) {
                const float t = (static_cast<float>(x) / width + y / 10.0f) / 2;
                return Grey(255 - t * 170);
            });
            std::vector<wxPoint> clear;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < width; ++x)
                    if (knob.Coverage(x, y) < 0.5f) clear.push_back(wxPoint(x, y));
            SkinArt::Add((width == 10 ? pictures::SplineControl::knob : pictures::SplineControl::narrow)(selected),
                         knob.Masked(Grey(32), clear), SkinKey::Mask);
        }

    // Quick-save set button, 14 high: normal, hover and pressed faces cut into caps (4, 4;
    // pressed left 5) and a middle column; corner pixels transparent.
    const State looks[3] = {State::Idle, State::Hover, State::Pressed};
    for (int i = 0; i < 3; ++i) {
        const int left = i == 2 ? 5 : 4, right = 4, w = left + 1 + right;
        Canvas face(w, 14);
        PaintFace(face, 0, 0, w, 14, 2.5f, Look(Tone::Dark, looks[i]));
        std::vector<wxPoint> corners = LeftCorners(14);
        for (const wxPoint& p : RightCorners(w, 14)) corners.push_back(p);
        const wxImage whole = face.Masked(Grey(41), corners);
        namespace names = pictures::QuickSaveSlotPanel;
        SkinArt::Add(names::left.OfSkin(i), Columns(whole, 0, left), SkinKey::Mask);
        SkinArt::Add(names::middle.OfSkin(i), Columns(face.Opaque(Grey(41)), left, 1), SkinKey::Opaque);
        SkinArt::Add(names::right.OfSkin(i), Columns(whole, w - right, right), SkinKey::Mask);
    }

    // The selection control point's opacity icon, 7 x 7: a dark frame around a checker of
    // lighter and darker greys.
    wxImage opacity(7, 7, false);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool frame = x == 0 || y == 0 || x == 6 || y == 6;
            const int level = frame ? 41 : ((x + y) % 2 ? 96 : 200) - 12 * (x - 1);
            opacity.SetRGB(x, y, level, level, level);
        }
    SkinArt::Add(pictures::ControlPointType::selectionOpacity, opacity, SkinKey::Opaque);
}

}  // namespace

void PaintControlPictures() {
    Buttons();
    ComboBoxes();
    Tabs();
    Frames();
    Indicators();
    ScrollBars();
    Panels();
    DialogFrames();
}
