#include "preview/PreviewArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <wx/image.h>

#include "controls/SkinArt.h"

using skin::Box;
using skin::Canvas;
using skin::Disc;
using skin::Grey;
using skin::Minus;
using skin::Polygon;
using skin::RoundBox;
using skin::Shape;

namespace {

const skin::Rgb kBlack = Grey(0), kWhite = Grey(255);

// A cursor picture: what the canvas covers stays, the rest is masked.
wxImage CursorImage(const Canvas& c) {
    std::vector<wxPoint> clear;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.Coverage(x, y) < 0.5f) clear.emplace_back(x, y);
    return c.Masked(kWhite, clear);
}

// A shape drawn white with a black rim one pixel wide.
void Outlined(Canvas& c, const std::vector<Shape>& parts, float grow = 1.0f) {
    for (const Shape& s : parts)
        c.Paint([s, grow](float x, float y) {
            for (float dy : {-grow, 0.0f, grow})
                for (float dx : {-grow, 0.0f, grow})
                    if (s(x + dx, y + dy)) return true;
            return false;
        }, kBlack);
    for (const Shape& s : parts) c.Paint(s, kWhite);
}

Shape Line(float x0, float y0, float x1, float y1, float half) {
    // A thick segment as a quadrilateral.
    const float dx = x1 - x0, dy = y1 - y0;
    const float len = std::max(0.001f, std::sqrt(dx * dx + dy * dy));
    const float nx = -dy / len * half, ny = dx / len * half;
    return Polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}});
}

void Hand(bool closed) {
    Canvas c(16, 16);
    std::vector<Shape> parts;
    parts.push_back(RoundBox(3, closed ? 5 : 7, 13, 15, 3));  // palm
    if (closed) {
        for (int i = 0; i < 4; ++i) parts.push_back(RoundBox(3.5f + 2.3f * i, 3, 5.5f + 2.3f * i, 8, 1));
    } else {
        const float tops[4] = {2, 1, 1.5f, 3};
        for (int i = 0; i < 4; ++i) parts.push_back(RoundBox(4 + 2.3f * i, tops[i], 6 + 2.3f * i, 10, 1));
        parts.push_back(Line(1.5f, 8, 4, 11, 1));  // thumb
    }
    Outlined(c, parts, 0.9f);
    SkinArt::Add(closed ? pictures::PreviewCursor::closedHand : pictures::PreviewCursor::openHand, CursorImage(c),
                 SkinKey::Mask);
}

void DiagonalArrow(bool down) {
    Canvas c(16, 16);
    auto at = [down](float x, float y) { return std::pair<float, float>(down ? x : 15 - x + 1, y); };
    std::vector<std::pair<float, float>> head1 = {at(1, 1), at(7, 1), at(1, 7)};
    std::vector<std::pair<float, float>> head2 = {at(15, 15), at(9, 15), at(15, 9)};
    const auto a = at(3, 3), b = at(13, 13);
    Outlined(c, {Polygon(head1), Polygon(head2), Line(a.first, a.second, b.first, b.second, 1.1f)});
    SkinArt::Add(down ? pictures::PreviewCursor::diagonalDown : pictures::PreviewCursor::diagonalUp, CursorImage(c),
                 SkinKey::Mask);
}

void Magnifier(bool plus) {
    Canvas c(16, 16);
    c.Paint(Disc(6, 6, 5.6f), kBlack);
    c.Paint(Disc(6, 6, 4.4f), kWhite);
    c.Paint(Line(9.5f, 9.5f, 15, 15, 1.6f), kBlack);
    c.Paint(Box(3.5f, 5.5f, 8.5f, 6.5f), kBlack);
    if (plus) c.Paint(Box(5.5f, 3.5f, 6.5f, 8.5f), kBlack);
    SkinArt::Add(plus ? pictures::PreviewCursor::zoomIn : pictures::PreviewCursor::zoomOut, CursorImage(c),
                 SkinKey::Mask);
}

// The control point's pointer with a small mark: four arrows to move, a plus to duplicate.
void PointCursor(bool duplicate) {
    Canvas c(12, 21);
    Outlined(c, {Polygon({{1, 2}, {1, 14}, {4, 11}, {6, 16}, {8, 15}, {6, 10}, {10, 10}})}, 0.8f);
    if (duplicate) {
        c.Paint(Box(6, 14, 12, 21), kBlack);
        c.Paint(Box(8.5f, 15, 9.5f, 20), kWhite);
        c.Paint(Box(7, 17, 11, 18), kWhite);
    } else {
        c.Paint(Polygon({{9, 13}, {11.5f, 16}, {6.5f, 16}}), kBlack);
        c.Paint(Polygon({{9, 21}, {11.5f, 18}, {6.5f, 18}}), kBlack);
        c.Paint(Box(8.5f, 15, 9.5f, 19), kBlack);
    }
    SkinArt::Add(duplicate ? pictures::ControlPoint::cursorDuplicate : pictures::ControlPoint::cursorMove,
                 CursorImage(c), SkinKey::Mask);
}

// Grey pictures with transparency for the bracket.
void ControlPointPictures() {
    {
        Canvas c(11, 11);
        c.Paint(Disc(5.5f, 5.5f, 5.4f), Grey(30));
        c.Paint(Disc(5.5f, 5.5f, 4.2f), Grey(250));
        c.Paint(Disc(5.5f, 5.5f, 2.2f), Grey(30));
        SkinArt::Add(pictures::ControlPoint::marker, c.BlueKeyed(), SkinKey::BlueKey);
    }
    {
        Canvas c(9, 9);
        c.Paint(Disc(4.5f, 4.5f, 4.4f), Grey(35));
        c.Paint(Disc(4.5f, 4.5f, 3.3f), Grey(235));
        SkinArt::Add(pictures::ControlPoint::sizeKnob, c.BlueKeyed(), SkinKey::BlueKey);
    }
    {
        Canvas c(7, 7);
        c.Paint(Box(0, 0, 7, 7), Grey(35));
        c.Paint(Box(1, 1, 6, 6), Grey(235));
        SkinArt::Add(pictures::ControlPoint::valueKnob, c.BlueKeyed(), SkinKey::BlueKey);
    }
    {
        // A light box at 85 % for tooltips and labels, cut into its ends and one middle column.
        Canvas c(7, 12);
        c.Paint(RoundBox(0, 0, 7, 12, 3), Grey(238));
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 7; ++x) c.Set(x, y, Grey(238), c.Coverage(x, y) * 0.85f);
        const wxImage faded = c.BlueKeyed();
        SkinArt::Add(pictures::ControlPoint::labelLeft, skin::Columns(faded, 0, 3), SkinKey::BlueKey);
        SkinArt::Add(pictures::ControlPoint::labelMiddle, skin::Columns(faded, 3, 1), SkinKey::BlueKey);
        SkinArt::Add(pictures::ControlPoint::labelRight, skin::Columns(faded, 4, 3), SkinKey::BlueKey);
    }
    {
        Canvas c(9, 9);
        c.Paint(RoundBox(0, 0, 9, 9, 2), Grey(180));
        c.Paint(Box(1, 1, 8, 8), kWhite);
        SkinArt::Add(pictures::ControlPoint::iconFrame, c.BlueKeyed(), SkinKey::BlueKey);
    }
    PointCursor(false);
    PointCursor(true);
}

// The loupe's pin button, 24 x 18: normal, hovered, on, pressed.
void PinButton() {
    const skin::State states[4] = {skin::State::Idle, skin::State::Hover, skin::State::On, skin::State::Pressed};
    for (int i = 0; i < 4; ++i) {
        Canvas c(24, 18);
        skin::PaintFace(c, 0, 0, 24, 18, 3, skin::Look(skin::Tone::Dark, states[i]));
        const skin::Rgb mark = Grey(i >= 2 ? 235 : skin::palette::kText + (i == 1 ? 50 : 0));
        c.Paint(RoundBox(9, 3, 15, 9, 1.5f), mark);  // head
        c.Paint(Box(8, 9, 16, 10.5f), mark);          // collar
        c.Paint(Line(12, 10, 12, 15.5f, 0.6f), mark);  // needle
        static constexpr PictureName pins[4] = {pictures::Navigator::pin0, pictures::Navigator::pin1,
                                                pictures::Navigator::pin2, pictures::Navigator::pin3};
        SkinArt::Add(pins[i], c.Opaque(Grey(skin::palette::kPanel)), SkinKey::Opaque);
    }
}

// Tool bar icon `icon` in the label grey and, highlighted, the bright one.
void Icon(const PicturePart& normal, const PicturePart& highlighted, int icon, int w, int h,
          const std::function<void(Canvas&, skin::Rgb)>& paint) {
    for (int bright = 0; bright < 2; ++bright) {
        Canvas c(w, h);
        paint(c, Grey(bright ? skin::palette::kTextBright : skin::palette::kText));
        SkinArt::Add((bright ? highlighted : normal).OfSkin(icon), c.BlueKeyed(), SkinKey::BlueKey);
    }
}

Shape Frame(float x0, float y0, float x1, float y1) { return Minus(Box(x0, y0, x1, y1), Box(x0 + 1, y0 + 1, x1 - 1, y1 - 1)); }

void PanelIcons() {
    namespace p = pictures::PreviewControlPanel;
    auto browser = [](int icon, const auto& paint) {
        Icon(p::browserNormal, p::browserHighlighted, icon, 15, 12, paint);
    };
    auto view = [](int icon, const auto& paint) { Icon(p::viewNormal, p::viewHighlighted, icon, 15, 12, paint); };
    auto tool = [](int icon, const auto& paint) { Icon(p::toolNormal, p::toolHighlighted, icon, 14, 14, paint); };
    // Filter browser: hidden (a window with its side closed), and the list of names.
    browser(0, [](Canvas& c, skin::Rgb g) {
        c.Paint(Frame(0, 0, 15, 12), g);
        c.Paint(Box(1, 1, 4, 11), Grey(g.r * 0.45f));
    });
    browser(1, [](Canvas& c, skin::Rgb g) {
        c.Paint(Frame(0, 0, 15, 12), g);
        for (int i = 0; i < 4; ++i) c.Paint(Box(2, 2.5f + 2 * i, 7, 3.5f + 2 * i), g);
    });
    // Views: single, split by a line, side by side.
    view(0, [](Canvas& c, skin::Rgb g) {
        c.Paint(Frame(0, 0, 15, 12), g);
        c.Paint(Box(2, 2, 13, 10), Grey(g.r * 0.6f));
    });
    view(1, [](Canvas& c, skin::Rgb g) {
        c.Paint(Frame(0, 0, 15, 12), g);
        c.Paint(Box(2, 2, 7, 10), Grey(g.r * 0.6f));
        c.Paint(Box(7, 0, 8, 12), g);
    });
    view(2, [](Canvas& c, skin::Rgb g) {
        c.Paint(Frame(0, 1, 7, 11), g);
        c.Paint(Frame(8, 1, 15, 11), g);
        c.Paint(Box(9, 2, 14, 10), Grey(g.r * 0.6f));
    });
    // Tools: arrow, loupe, hand, light.
    tool(0, [](Canvas& c, skin::Rgb g) {  // arrow
        c.Paint(Polygon({{3, 1}, {3, 12}, {5.5f, 9.5f}, {7.5f, 13.5f}, {9, 12.8f}, {7.2f, 9}, {10.5f, 9}}), g);
    });
    tool(1, [](Canvas& c, skin::Rgb g) {  // loupe
        c.Paint(Minus(Disc(5.5f, 5.5f, 4.6f), Disc(5.5f, 5.5f, 3.2f)), g);
        c.Paint(Line(8.8f, 8.8f, 13, 13, 1.3f), g);
    });
    tool(2, [](Canvas& c, skin::Rgb g) {  // hand
        c.Paint(RoundBox(2.5f, 6, 11.5f, 13.5f, 2.5f), g);
        const float tops[4] = {2, 1, 1.5f, 3};
        for (int i = 0; i < 4; ++i) c.Paint(RoundBox(3 + 2.2f * i, tops[i], 4.6f + 2.2f * i, 8, 0.8f), g);
    });
    tool(3, [](Canvas& c, skin::Rgb g) {  // light
        c.Paint(Disc(7, 7, 3), g);
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * 3.14159265f / 4;
            c.Paint(Line(7 + 4.4f * std::cos(a), 7 + 4.4f * std::sin(a), 7 + 6.2f * std::cos(a),
                         7 + 6.2f * std::sin(a), 0.6f),
                    g);
        }
    });
}

// The window's own decoration: the zoom label's cap and stretch (the same everywhere), and
// for each appearance the view-mode-4 gap (gradient and end caps for either orientation)
// and its orientation toggle. The greys follow the appearances' window backgrounds.
constexpr int kAppearanceGrey[3] = {177, 129, 48};
constexpr int kLabelGrey = 40;
constexpr int kGapWidth = 25, kGapCapLength = 45, kGapCapDepth = 10;

// How much darker the gap's channel is at position i of its width: a soft groove.
float GrooveDepth(int appearance, float i) {
    const float depth = appearance == 2 ? 14.0f : 26.0f;
    return depth * std::sin(3.14159265f * (i + 0.5f) / kGapWidth);
}

void ZoomLabelPictures() {
    Canvas cap(18, 15);
    cap.Paint(RoundBox(0, 0, 22, 15, 4), Grey(kLabelGrey));
    cap.Paint(Minus(Disc(8, 6.5f, 4.3f), Disc(8, 6.5f, 3.0f)), Grey(220));
    cap.Paint(Line(11, 9.5f, 14.5f, 13, 0.9f), Grey(220));
    SkinArt::Add(pictures::Preview::zoomLabelCap, cap.BlueKeyed(), SkinKey::BlueKey);
    Canvas stretch(1, 15);
    stretch.Paint(Box(0, 0, 1, 15), Grey(kLabelGrey));
    SkinArt::Add(pictures::Preview::zoomLabelStretch, stretch.Opaque(Grey(kLabelGrey)), SkinKey::Opaque);
}

void GapPictures(int a) {
    namespace p = pictures::Preview;
    const float back = static_cast<float>(kAppearanceGrey[a]);
    auto groove = [a, back](float i) { return Grey(back - GrooveDepth(a, i)); };
    // Gradients: across the gap, one pixel deep.
    Canvas across(kGapWidth, 1), down(1, kGapWidth);
    across.Paint(Box(0, 0, kGapWidth, 1), [&](int x, int) { return groove(float(x)); });
    down.Paint(Box(0, 0, 1, kGapWidth), [&](int, int y) { return groove(float(y)); });
    SkinArt::Add(p::gapGradient(a, p::kLeftRight), across.Opaque(Grey(back)), SkinKey::Opaque);
    SkinArt::Add(p::gapGradient(a, p::kTopBottom), down.Opaque(Grey(back)), SkinKey::Opaque);
    // End caps: the groove's rounded ends, 10 pixels beyond the panes' edges.
    // Each reaches 10 pixels beyond the panes and 10 into the gap beside them.
    const float c0 = kGapCapDepth, c1 = kGapCapDepth + kGapWidth, radius = kGapCapDepth;
    for (int end = 0; end < 2; ++end) {
        Canvas horizontal(kGapCapLength, 2 * kGapCapDepth), vertical(2 * kGapCapDepth, kGapCapLength);
        const float from = end == 0 ? 0 : -2 * radius, to = end == 0 ? 4 * radius : 2 * radius;
        horizontal.Paint(RoundBox(c0, from, c1, to, radius), [&](int x, int) { return groove(float(x) - c0); });
        vertical.Paint(RoundBox(from, c0, to, c1, radius), [&](int, int y) { return groove(float(y) - c0); });
        SkinArt::Add((end == 0 ? p::gapCapTop : p::gapCapBottom).OfSkin(a), horizontal.BlueKeyed(), SkinKey::BlueKey);
        SkinArt::Add((end == 0 ? p::gapCapLeft : p::gapCapRight).OfSkin(a), vertical.BlueKeyed(), SkinKey::BlueKey);
    }
    // The orientation toggle, 15 x 15: a round button with two opposed arrows.
    for (int hover = 0; hover < 2; ++hover) {
        Canvas c(15, 15);
        const float face = a == 2 ? 78.0f + 22 * hover : back - 40 + 30 * hover;
        c.Paint(Disc(7.5f, 7.5f, 7.2f), Grey(a == 2 ? 28 : back - 70));
        c.Paint(Disc(7.5f, 7.5f, 6.2f), [&](int, int y) { return Grey(face + 10 - 2.5f * y); });
        const skin::Rgb ink = Grey(a == 2 ? 225 : 250);
        c.Paint(Polygon({{3, 6}, {6.5f, 3}, {6.5f, 5.2f}, {11.5f, 5.2f}, {11.5f, 6.8f}, {6.5f, 6.8f}, {6.5f, 9}}), ink);
        c.Paint(Polygon({{12, 9}, {8.5f, 6}, {8.5f, 8.2f}, {3.5f, 8.2f}, {3.5f, 9.8f}, {8.5f, 9.8f}, {8.5f, 12}}), ink);
        SkinArt::Add(p::toggle(a, hover), c.BlueKeyed(), SkinKey::BlueKey);
    }
}

// The frame around the panes (a soft shadow falling outwards) and along the client border
// (a shallow bevel), per appearance: four 10 x 10 corner pieces each, clockwise from the
// top left, and four edge images whose ten pixels colour the ten lines of an edge strip
// (top and bottom 1 x 10, left and right 10 x 1).
constexpr int kFrame = 10;

// How dark a pixel d pixels away from the pane frame (0 at the frame) is, as a factor.
float PaneShade(int appearance, float d) {
    const float t = std::clamp(1.0f - d / kFrame, 0.0f, 1.0f);
    return 1.0f - (appearance == 2 ? 0.55f : 0.32f) * t * t;
}
// The client border's bevel: darkest right at the edge (d = 0).
float ClientShade(int appearance, float d) {
    const float t = std::clamp(1.0f - d / 4.0f, 0.0f, 1.0f);
    return 1.0f - (appearance == 2 ? 0.4f : 0.18f) * t * t;
}

void FramePictures(int a) {
    namespace p = pictures::Preview;
    const float back = static_cast<float>(kAppearanceGrey[a]);
    for (int pane = 0; pane < 2; ++pane) {
        const PicturePart& corners = pane ? p::framePane : p::frameClient;
        const PicturePart& edges = pane ? p::framePaneEdge : p::frameClientEdge;
        // Distance of pixel (x, y) of corner k from what casts the shade: the frame rect's
        // corner just inside the piece (pane), or the client's edges (client).
        auto shade = [&](int k, int x, int y) {
            const float fx = x + 0.5f, fy = y + 0.5f;
            if (pane) {
                const float cx = (k == 1 || k == 2) ? 0 : kFrame, cy = (k >= 2) ? 0 : kFrame;
                const float dx = std::max(0.0f, k == 1 || k == 2 ? fx - cx : cx - fx);
                const float dy = std::max(0.0f, k >= 2 ? fy - cy : cy - fy);
                return PaneShade(a, std::sqrt(dx * dx + dy * dy));
            }
            const float ex = k == 1 || k == 2 ? kFrame - fx : fx, ey = k >= 2 ? kFrame - fy : fy;
            return ClientShade(a, std::min(ex, ey) - 0.5f);
        };
        for (int k = 0; k < 4; ++k) {
            Canvas c(kFrame, kFrame);
            c.Paint(Box(0, 0, kFrame, kFrame), [&](int x, int y) { return Grey(back * shade(k, x, y)); });
            SkinArt::Add(corners(a, k), c.Opaque(Grey(back)), SkinKey::Opaque);
        }
        // Edges: line i counted outwards from the frame (pane) or inwards from the border
        // (client), stored in the image's own order, top to bottom and left to right.
        for (int side = 0; side < 4; ++side) {
            const bool across = side == 0 || side == 2;  // top and bottom: 1 x 10
            Canvas c(across ? 1 : kFrame, across ? kFrame : 1);
            c.Paint(Box(0, 0, float(c.Width()), float(c.Height())), [&](int x, int y) {
                const int i = across ? y : x;
                const bool outwardsIsUp = side == 0 || side == 3;  // top and left strips
                const float fromFrame = outwardsIsUp ? kFrame - 1 - i : i;
                const float fromBorder = outwardsIsUp ? i : kFrame - 1 - i;
                return Grey(back * (pane ? PaneShade(a, fromFrame + 0.5f) : ClientShade(a, fromBorder)));
            });
            SkinArt::Add(edges(a, side), c.Opaque(Grey(back)), SkinKey::Opaque);
        }
    }
}

// The split-view separator's pictures. Its handle (17 x 20) turns the line by a quarter
// turn: a tab hanging from the window's top border beside the line, or standing out of its
// right border under the line, with a curved arrow; per appearance, normal and hovered. The
// end images (17 x 14, the same in every appearance) carry the same arrow over the picture
// where the pane reaches the window's edge and hides the handle. And the line's two move
// cursors.
constexpr float kPi = 3.14159265f;

// A ring segment around (cx, cy) from angle a0 to a1 (radians, y downwards, a0 < a1).
Shape Arc(float cx, float cy, float inner, float outer, float a0, float a1) {
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
        if (r < inner || r > outer) return false;
        float a = std::atan2(dy, dx);
        if (a < a0) a += 2 * kPi;
        return a >= a0 && a <= a1;
    };
}

// A quarter-turn arrow in the box (x, y, size): an arc from the top of its circle round to
// the right, the head at the right end pointing down. `flip` mirrors it top to bottom.
std::vector<Shape> TurnArrow(float x, float y, float size, bool flip) {
    const float r = size * 0.62f, w = std::max(1.3f, size * 0.14f), head = size * 0.3f;
    const float cx = x + size * 0.22f, cy = y + size * 0.78f;
    auto fy = [=](float v) { return flip ? 2 * y + size - v : v; };
    std::vector<Shape> parts;
    Shape arc = Arc(cx, cy, r - w / 2, r + w / 2, -kPi / 2, -0.05f);
    if (flip) arc = [arc, y, size](float px, float py) { return arc(px, 2 * y + size - py); };
    parts.push_back(arc);
    const float tipX = cx + r, baseY = cy - head * 0.35f;
    parts.push_back(Polygon({{tipX - head, fy(baseY)}, {tipX + head, fy(baseY)}, {tipX, fy(baseY + head * 1.25f)}}));
    return parts;
}

void SeparatorHandles(int a) {
    namespace p = pictures::Preview;
    const float back = static_cast<float>(kAppearanceGrey[a]);
    for (int hover = 0; hover < 2; ++hover) {
        const float rim = a == 2 ? 24 : back - 100;
        const float top = a == 2 ? 92.0f + 26 * hover : back - 48 + 30 * hover;
        const skin::Rgb ink = Grey(a == 2 ? 214.0f + 41 * hover : 236.0f + 19 * hover);
        for (int side = 0; side < 2; ++side) {
            Canvas c(17, 20);
            // Top: flat along the window's top border; side: flat along its right border.
            const Shape outline = side == 0 ? RoundBox(0, -5, 17, 20, 4.5f) : RoundBox(0, 0, 22, 20, 4.5f);
            const Shape face = side == 0 ? RoundBox(1, -5, 16, 19, 3.5f) : RoundBox(1, 1, 22, 19, 3.5f);
            c.Paint(outline, Grey(rim));
            c.Paint(face, [&](int, int y) { return Grey(top - 1.6f * y); });
            for (const Shape& part : TurnArrow(2.5f, 3.5f, 12, side == 1)) c.Paint(part, ink);
            SkinArt::Add((side == 0 ? p::separatorHandleTop : p::separatorHandleSide)(a, hover), c.BlueKeyed(),
                         SkinKey::BlueKey);
        }
    }
}

void SeparatorEnds() {
    for (int side = 0; side < 2; ++side)
        for (int hover = 0; hover < 2; ++hover) {
            Canvas c(17, 14);
            // Over any picture: a light arrow in a dark rim, white while hovered.
            const std::vector<Shape> arrow = TurnArrow(2.5f, 1.0f, 12, side == 1);
            for (const Shape& s : arrow)
                c.Paint([s](float x, float y) {
                    for (float dy : {-1.0f, 0.0f, 1.0f})
                        for (float dx : {-1.0f, 0.0f, 1.0f})
                            if (s(x + dx, y + dy)) return true;
                    return false;
                }, Grey(20));
            for (const Shape& s : arrow) c.Paint(s, Grey(hover ? 255 : 205));
            SkinArt::Add((side == 0 ? pictures::Preview::separatorEndTop : pictures::Preview::separatorEndSide)(hover),
                         c.BlueKeyed(), SkinKey::BlueKey);
        }
}

// A cursor drawn pixel by pixel: '.' black, 'X' white, anything else transparent.
wxImage PixelCursor(const std::vector<const char*>& rows) {
    Canvas c(16, 16);
    for (int y = 0; y < 16 && y < int(rows.size()); ++y)
        for (int x = 0; x < 16 && rows[y][x]; ++x)
            if (rows[y][x] == '.' || rows[y][x] == 'X') c.Set(x, y, rows[y][x] == '.' ? kBlack : kWhite);
    return CursorImage(c);
}

void SeparatorCursors() {
    // Left-right, hot spot (7, 6): two heads either side of a gap, over a vertical line.
    SkinArt::Add(pictures::Separator::cursorLeftRight,
                 PixelCursor({
                     "                ",
                     "                ",
                     "                ",
                     "     XX XX      ",
                     "    X.X X.X     ",
                     "   X..X X..X    ",
                     "  X...XXX...X   ",
                     " X...........X  ",
                     "  X...XXX...X   ",
                     "   X..X X..X    ",
                     "    X.X X.X     ",
                     "     XX XX      ",
                 }),
                 SkinKey::Mask);
    // Up-down, hot spot (6, 7): two heads and three rungs, over a horizontal line.
    SkinArt::Add(pictures::Separator::cursorUpDown,
                 PixelCursor({
                     "      X         ",
                     "     X.X        ",
                     "    X...X       ",
                     "   X.....X      ",
                     "  XXXX.XXXX     ",
                     "     X.X        ",
                     "  XXXX.XXXX     ",
                     "     X.X        ",
                     "  XXXX.XXXX     ",
                     "   X.....X      ",
                     "    X...X       ",
                     "     X.X        ",
                     "      X         ",
                 }),
                 SkinKey::Mask);
}

void PaintPreviewPictures() {
    Hand(false);
    Hand(true);
    DiagonalArrow(true);
    DiagonalArrow(false);
    Magnifier(true);
    Magnifier(false);
    ControlPointPictures();
    PinButton();
    PanelIcons();
    ZoomLabelPictures();
    SeparatorEnds();
    SeparatorCursors();
    for (int a = 0; a < 3; ++a) {
        GapPictures(a);
        FramePictures(a);
        SeparatorHandles(a);
    }
}

}  // namespace

namespace PreviewArt {

void Register() {
    static const bool registered = [] {
        SkinArt::AddPainter(&PaintPreviewPictures);
        return true;
    }();
    (void)registered;
}

wxCursor Cursor(PictureName name, int hotX, int hotY) {
    const SkinPicture* picture = SkinArt::IsBuilt() ? SkinArt::Find(name) : nullptr;
    if (!picture) return wxCursor(wxCURSOR_ARROW);
    wxImage image = picture->image;
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotY);
    return wxCursor(image);
}

wxPoint ToolCursorHotSpot(int index) {
    static const wxPoint spots[7] = {{0, 0}, {5, 6}, {3, 2}, {7, 7}, {7, 7}, {5, 5}, {5, 5}};
    return index >= 1 && index <= 6 ? spots[index] : wxPoint(0, 0);
}

wxCursor ToolCursor(int index) {
    if (index < 1 || index > 6) return wxCursor(wxCURSOR_ARROW);
    const wxPoint hot = ToolCursorHotSpot(index);
    namespace p = pictures::PreviewCursor;
    static constexpr PictureName kCursors[6] = {p::openHand,   p::closedHand, p::diagonalDown,
                                                p::diagonalUp, p::zoomIn,     p::zoomOut};
    return Cursor(kCursors[index - 1], hot.x, hot.y);
}

wxBitmap Bitmap(PictureName name) {
    if (!SkinArt::IsBuilt() || !SkinArt::Find(name)) return wxBitmap();
    return SkinArt::Bitmap(name);
}

wxImage CaptionTab(int appearance, wxSize interior, const wxColour& background) {
    constexpr int kEdge = 10;
    if (!SkinArt::IsBuilt() || interior.x <= 0 || interior.y <= 0) return wxImage();
    namespace p = pictures::Preview;
    const int a = std::clamp(appearance, 0, 2);
    const SkinPicture *right = SkinArt::Find(p::framePaneEdge(a, 1)), *bottom = SkinArt::Find(p::framePaneEdge(a, 2)),
                      *left = SkinArt::Find(p::framePaneEdge(a, 3)), *cornerRight = SkinArt::Find(p::framePane(a, 2)),
                      *cornerLeft = SkinArt::Find(p::framePane(a, 3));
    if (!right || !bottom || !left || !cornerRight || !cornerLeft) return wxImage();
    const int w = interior.x + 2 * kEdge, h = interior.y + kEdge;
    wxImage tab(w, h);
    auto copy = [&](const wxImage& from, int fx, int fy, int x, int y) {
        tab.SetRGB(x, y, from.GetRed(fx, fy), from.GetGreen(fx, fy), from.GetBlue(fx, fy));
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = x - kEdge - interior.x, j = y - interior.y;  // into the right strip, the bottom strip
            if (j >= 0 && x < kEdge) copy(cornerLeft->image, x, j, x, y);
            else if (j >= 0 && i >= 0) copy(cornerRight->image, i, j, x, y);
            else if (j >= 0) copy(bottom->image, 0, j, x, y);
            else if (i >= 0) copy(right->image, i, 0, x, y);
            else if (x < kEdge) {
                copy(left->image, x, 0, x, y);
                // Where the tab leaves the frame, its left strip meets the frame's bottom strip.
                if (y < kEdge) {
                    const wxImage& b = bottom->image;
                    tab.SetRGB(x, y, std::min(tab.GetRed(x, y), b.GetRed(0, y)),
                               std::min(tab.GetGreen(x, y), b.GetGreen(0, y)),
                               std::min(tab.GetBlue(x, y), b.GetBlue(0, y)));
                }
            } else {
                tab.SetRGB(x, y, background.Red(), background.Green(), background.Blue());
            }
        }
    return tab;
}

}  // namespace PreviewArt
