/*
 * Serves a fixed set of small pictures by id, drawn in code when first asked for. The first lookup
 * makes Entries build an entry for each id of its run table, with Draw filling the pixels, and
 * later lookups search that same list. A handle is the address of the bitmap inside its entry, so
 * loading, overwriting and reading share one pixel buffer. The module instance is kept apart from
 * this, as a single atomic pointer.
 */
#include "filter_interface/BitmapResources.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

namespace {

// Atomic, so one thread may store it while another reads; it reads as null until SetModuleInstance
// runs.
std::atomic<HINSTANCE> gModuleInstance{nullptr};

// Drawn rather than stored: a few shapes in the panel's grey and amber.
constexpr std::uint32_t kClear = 0x00000000, kDark = 0xff303030, kLight = 0xfff0c040, kInk = 0xff606060;

std::vector<std::uint32_t> Draw(int id, int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, kClear);
    auto at = [&](int x, int y) -> std::uint32_t& { return px[static_cast<std::size_t>(y) * w + x]; };
    // The radius stays one short of half the smaller side: 12 x 12 gives centre 6 and r = 5, so
    // the disc covers columns 1 to 11 and stays inside the picture.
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
                    // Popup pictures take this branch too, since their ids match neither case: at
                    // 58 x 14 the bar fills rows 6 to 8, and the frame wins at the edges.
                    at(x, y) = (y == 0 || y == h - 1 || x == 0 || x == w - 1) ? kInk
                             : (std::abs(y - cy) <= 1)                        ? kLight
                                                                              : kClear;
            }
        }
    return px;
}

// bitmap.pixels points into this entry's own vector. Moving an entry keeps the buffer's address,
// but a copy would still point at the source's buffer.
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

namespace {

std::vector<Entry>& Entries() {
    // Runs of consecutive ids that share a size: one row per filter's set of pictures.
    struct Run {
        int first, count, width, height;
    };
    // A run has to cover every id derived from its first: the 12 from 2100 reach 2111 and so
    // include kSunshinePrefilterBitmaps at 2104, which has no row of its own.
    static constexpr Run kRuns[] = {
        {kLogoBitmap, 1, 48, 16},
        {kHighlightsBitmap, 1, 12, 12},
        {kShadowsBitmap, 1, 12, 12},
        {kColorizePopupBitmaps, 6, 58, 14},
        {kDarkenLightenCenterPopupBitmaps, 2, 58, 14},
        {kClassicalSoftFocusPopupBitmaps, 3, 58, 14},
        {kPopArtColorSetBitmaps, 7, 58, 14},
        {kWeirdDreamsColorSetBitmaps, 6, 58, 14},
        {kWeirdLinesStyleBitmaps, 4, 58, 14},
        {kCrossProcessingMethodBitmap0, 19, 58, 14},
        {kInfraredColourBitmap0, 5, 58, 14},
        {kInfraredBlackWhiteBitmap0, 4, 58, 14},
        {kGraduatedFogPopupBitmaps, 4, 58, 14},
        {kGraduatedFiltersPopupBitmaps, 16, 58, 14},
        {kBiColorSwatchBitmap, 20, 58, 14},
        {kBWConversionMethodBitmap, 3, 58, 14},
        {kCoolIceSwatchBitmaps, 3, 58, 14},
        {kCoolSilverSwatchBitmaps, 3, 58, 14},
        {kRussetSwatchBitmaps, 4, 58, 14},
        {kVaritoneSwatchBitmaps, 7, 58, 14},
        {kInkColorSetBitmaps, 11, 58, 14},
        {kThermalCameraTypeBitmaps, 2, 58, 14},
        {kOldPhotoBlackWhiteBitmaps, 6, 58, 14},
        {kOldPhotoColorBitmaps, 6, 58, 14},
        {kMidnightStyleBitmaps, 5, 58, 14},
        {kMondayMorningStyleBitmaps, 5, 58, 14},
        {kSunshineLightBitmaps, 12, 58, 14},
        {kSaturationStylizerBitmaps, 6, 58, 14},
        {kIndianSummerPopupBitmaps, 4, 58, 14},
        {kFoliagePopupBitmaps, 3, 58, 14},
        {kFluxPopupBitmaps, 5, 58, 14},
        {kFogPopupBitmaps, 4, 58, 14},
        {kSolarizationMethodBitmaps, 12, 58, 14},
        {kVignetteShapeBitmaps, 4, 58, 14},
        {kVignetteBlurShapeBitmaps, 3, 58, 14},
        {kVignetteBlurTypeBitmaps, 4, 58, 14},
        {kPaperTonerToneBitmaps, 8, 58, 14},
        {kPastelMethodBitmaps, 3, 58, 14},
    };
    // Built once, on first use, and never resized: the handles stay valid until exit.
    static std::vector<Entry> entries = [] {
        std::vector<Entry> built;
        for (const Run& r : kRuns)
            for (int i = 0; i < r.count; ++i) built.push_back(Make(r.first + i, r.width, r.height));
        return built;
    }();
    return entries;
}

Entry* Find(int id) {
    for (Entry& e : Entries())
        if (e.bitmap.id == id) return &e;
    return nullptr;
}

}  // namespace

HBITMAP LoadBitmapResource(int id) {
    const Entry* e = Find(id);
    return e != nullptr ? &e->bitmap : nullptr;
}

bool OverwriteBitmapResource(int id, std::span<const std::uint32_t> pixels) {
    Entry* e = Find(id);
    if (e == nullptr || pixels.size() != e->pixels.size()) return false;
    // Copying into the existing buffer keeps its address, which the pixels pointer behind every
    // handle relies on; replacing the vector could move it.
    std::copy(pixels.begin(), pixels.end(), e->pixels.begin());
    return true;
}
