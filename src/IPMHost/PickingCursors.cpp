#include "IPMHost/PickingCursors.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A white stroke: a segment with round ends, or a ring; each gets a 1-px black outline.
struct Stroke {
    float x0, y0, x1, y1;  // a ring: centre (x0, y0) and radius x1
    float halfWidth;
    bool ring = false;
};

float DistanceTo(const Stroke& s, float x, float y) {
    if (s.ring) return std::fabs(std::hypot(x - s.x0, y - s.y0) - s.x1);
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float length2 = dx * dx + dy * dy;
    const float t = length2 > 0 ? std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / length2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy));
}

// 4 x 4 samples a pixel: coverage of the outline gives the alpha, of the strokes the white.
wxImage Paint(int size, const std::vector<Stroke>& strokes) {
    wxImage image(size, size);
    image.InitAlpha();
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            int inside = 0, white = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float x = px + (sx + 0.5f) / 4, y = py + (sy + 0.5f) / 4;
                    float nearest = 1e9f;
                    bool onStroke = false;
                    for (const Stroke& s : strokes) {
                        const float d = DistanceTo(s, x, y);
                        nearest = std::min(nearest, d - s.halfWidth);
                        onStroke = onStroke || d <= s.halfWidth;
                    }
                    inside += nearest <= 1.0f;
                    white += onStroke;
                }
            const unsigned char level = inside ? static_cast<unsigned char>(255 * white / inside) : 0;
            image.SetRGB(px, py, level, level, level);
            image.SetAlpha(px, py, static_cast<unsigned char>(255 * inside / 16));
        }
    return image;
}

}  // namespace

PickingCursorPicture PickingCursorImage(PickingCursor cursor) {
    switch (cursor) {
        case PickingCursor::ColourEyedropper:
            // A pipette, its tip at the hot spot.
            return {Paint(16, {{1.5f, 13.5f, 9.0f, 6.0f, 0.9f}, {9.5f, 5.5f, 11.5f, 3.5f, 2.0f}}), {1, 13}};
        case PickingCursor::CoordinatePicker:
            // A cross hair open in the middle, with a dot on the hot spot.
            return {Paint(17, {{8.5f, 1.0f, 8.5f, 5.5f, 0.6f},
                               {8.5f, 11.5f, 8.5f, 16.0f, 0.6f},
                               {1.0f, 8.5f, 5.5f, 8.5f, 0.6f},
                               {11.5f, 8.5f, 16.0f, 8.5f, 0.6f},
                               {8.5f, 8.5f, 8.5f, 8.5f, 0.7f}}),
                    {8, 8}};
        case PickingCursor::AddPoint:
            // A control point's ring with a plus in it.
            return {Paint(21, {{10.5f, 10.5f, 7.0f, 0.0f, 0.7f, true},
                               {10.5f, 7.5f, 10.5f, 13.5f, 0.6f},
                               {7.5f, 10.5f, 13.5f, 10.5f, 0.6f}}),
                    {10, 10}};
        case PickingCursor::Pin:
            // A pin: the needle ends on the hot spot.
            return {Paint(16, {{4.5f, 11.5f, 8.0f, 8.0f, 0.6f}, {8.5f, 7.5f, 12.0f, 4.0f, 2.2f},
                               {7.0f, 5.0f, 11.0f, 9.0f, 0.9f}}),
                    {4, 11}};
    }
    return {};
}
