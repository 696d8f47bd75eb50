/*
 * Sizes the dialog from its parts, then places them from the bottom edge upwards, so Place needs a
 * height that Height gave for the same message.
 */
#include "IPMHost/ProgressDialogLayout.h"

#include <algorithm>

namespace progresslayout {

int Width(const Parts& p) {
    const int buttons = std::max(p.ok.x, 2 * p.retry.x + kButtonGap);
    return std::max({kWidth, p.textWidth + 2 * kMargin, buttons + 2 * kMargin});
}

int Height(const Parts& p, int messageHeight) {
    if (messageHeight <= 0) return kBaseHeight;
    return kBaseHeight + messageHeight + std::max(p.retry.y, p.ok.y) + 20;
}

// Height(p, 1) - 1 is all but the message: 152 with 30-pixel buttons, so a 600-pixel screen leaves
// 448.
int MessageRoom(const Parts& p, int screenHeight) { return std::max(screenHeight - Height(p, 1) + 1, 0); }

Layout Place(const wxSize& size, const Parts& p, bool message, int messageHeight) {
    const int W = size.x, H = size.y;
    Layout l;
    l.wrap = std::max(1, W - 2 * kMargin);
    if (!message) {
        l.bar = wxRect(kMargin, H - 42, l.wrap, kBarHeight);
        return l;
    }
    l.ok = wxRect(W - kMargin - p.ok.x, H - kMargin - p.ok.y, p.ok.x, p.ok.y);
    l.retry = wxRect(W - kMargin - p.retry.x, H - kMargin - p.retry.y, p.retry.x, p.retry.y);
    l.skip = wxRect(l.retry.x - kButtonGap - p.retry.x, l.retry.y, p.retry.x, p.retry.y);
    // With OK and Retry equally high, this starts at 89 and the bar at 60, its place without a
    // message too.
    l.message = wxRect(kMargin, l.retry.y - 10 - messageHeight, l.wrap, messageHeight);
    l.bar = wxRect(kMargin, l.message.y - 29, l.wrap, kBarHeight);
    return l;
}

}  // namespace progresslayout
