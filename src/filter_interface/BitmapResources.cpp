#include "filter_interface/BitmapResources.h"

#include <atomic>
#include <cstdlib>
#include <vector>

namespace {

std::atomic<HINSTANCE> gModuleInstance{nullptr};

// Drawn rather than stored: a few shapes in the panel's grey and amber.
constexpr std::uint32_t kClear = 0x00000000, kDark = 0xff303030, kLight = 0xfff0c040, kInk = 0xff606060;

std::vector<std::uint32_t> Draw(int id, int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, kClear);
    auto at = [&](int x, int y) -> std::uint32_t& { return px[static_cast<std::size_t>(y) * w + x]; };
    const int cx = w / 2, cy = h / 2, r = (h < w ? h : w) / 2 - 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            switch (id) {
                case kShadowsBitmap:  // a filled dark disc
                    if (d2 <= r * r) at(x, y) = kDark;
                    break;
                case kHighlightsBitmap:  // a bright disc with a dark rim
                    if (d2 <= r * r) at(x, y) = d2 >= (r - 1) * (r - 1) ? kInk : kLight;
                    break;
                default:  // the logo: a framed bar
                    at(x, y) = (y == 0 || y == h - 1 || x == 0 || x == w - 1) ? kInk
                             : (std::abs(y - cy) <= 1)                        ? kLight
                                                                              : kClear;
            }
        }
    return px;
}

struct Entry {
    ResourceBitmap bitmap;
    std::vector<std::uint32_t> pixels;
};

Entry Make(int id, int w, int h) {
    Entry e{{id, w, h, nullptr}, Draw(id, w, h)};
    e.bitmap.pixels = e.pixels.data();
    return e;
}

}  // namespace

void SetModuleInstance(HINSTANCE instance) { gModuleInstance.store(instance); }
HINSTANCE ModuleInstance() { return gModuleInstance.load(); }

HBITMAP LoadBitmapResource(int id) {
    // Built once, on first use, and never changed: the handles stay valid until exit.
    static const Entry kEntries[] = {Make(kLogoBitmap, 48, 16), Make(kHighlightsBitmap, 12, 12),
                                     Make(kShadowsBitmap, 12, 12),
                                     Make(kPopArtColorSetBitmaps + 0, 58, 14), Make(kPopArtColorSetBitmaps + 1, 58, 14),
                                     Make(kPopArtColorSetBitmaps + 2, 58, 14), Make(kPopArtColorSetBitmaps + 3, 58, 14),
                                     Make(kPopArtColorSetBitmaps + 4, 58, 14), Make(kPopArtColorSetBitmaps + 5, 58, 14),
                                     Make(kPopArtColorSetBitmaps + 6, 58, 14),
                                     Make(kWeirdDreamsColorSetBitmaps + 0, 58, 14),
                                     Make(kWeirdDreamsColorSetBitmaps + 1, 58, 14),
                                     Make(kWeirdDreamsColorSetBitmaps + 2, 58, 14),
                                     Make(kWeirdDreamsColorSetBitmaps + 3, 58, 14),
                                     Make(kWeirdDreamsColorSetBitmaps + 4, 58, 14),
                                     Make(kWeirdDreamsColorSetBitmaps + 5, 58, 14),
                                     Make(kWeirdLinesStyleBitmaps + 0, 58, 14), Make(kWeirdLinesStyleBitmaps + 1, 58, 14),
                                     Make(kWeirdLinesStyleBitmaps + 2, 58, 14), Make(kWeirdLinesStyleBitmaps + 3, 58, 14),
                                     Make(kInkColorSetBitmaps + 0, 58, 14), Make(kInkColorSetBitmaps + 1, 58, 14),
                                     Make(kInkColorSetBitmaps + 2, 58, 14), Make(kInkColorSetBitmaps + 3, 58, 14),
                                     Make(kInkColorSetBitmaps + 4, 58, 14), Make(kInkColorSetBitmaps + 5, 58, 14),
                                     Make(kInkColorSetBitmaps + 6, 58, 14), Make(kInkColorSetBitmaps + 7, 58, 14),
                                     Make(kInkColorSetBitmaps + 8, 58, 14), Make(kInkColorSetBitmaps + 9, 58, 14),
                                     Make(kInkColorSetBitmaps + 10, 58, 14), Make(kThermalCameraTypeBitmaps + 0, 58, 14),
                                     Make(kThermalCameraTypeBitmaps + 1, 58, 14), Make(kOldPhotoBlackWhiteBitmaps + 0, 58, 14),
                                     Make(kOldPhotoBlackWhiteBitmaps + 1, 58, 14), Make(kOldPhotoBlackWhiteBitmaps + 2, 58, 14),
                                     Make(kOldPhotoBlackWhiteBitmaps + 3, 58, 14), Make(kOldPhotoBlackWhiteBitmaps + 4, 58, 14),
                                     Make(kOldPhotoBlackWhiteBitmaps + 5, 58, 14), Make(kOldPhotoColorBitmaps + 0, 58, 14),
                                     Make(kOldPhotoColorBitmaps + 1, 58, 14), Make(kOldPhotoColorBitmaps + 2, 58, 14),
                                     Make(kOldPhotoColorBitmaps + 3, 58, 14), Make(kOldPhotoColorBitmaps + 4, 58, 14),
                                     Make(kOldPhotoColorBitmaps + 5, 58, 14), Make(kMidnightStyleBitmaps + 0, 58, 14),
                                     Make(kMidnightStyleBitmaps + 1, 58, 14), Make(kMidnightStyleBitmaps + 2, 58, 14),
                                     Make(kMidnightStyleBitmaps + 3, 58, 14), Make(kMidnightStyleBitmaps + 4, 58, 14),
                                     Make(kMondayMorningStyleBitmaps + 0, 58, 14), Make(kMondayMorningStyleBitmaps + 1, 58, 14),
                                     Make(kMondayMorningStyleBitmaps + 2, 58, 14), Make(kMondayMorningStyleBitmaps + 3, 58, 14),
                                     Make(kMondayMorningStyleBitmaps + 4, 58, 14)};
    for (const Entry& e : kEntries)
        if (e.bitmap.id == id) return &e.bitmap;
    return nullptr;
}
