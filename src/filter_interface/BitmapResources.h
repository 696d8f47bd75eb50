// Bitmaps that filters load by resource id, served from memory. Handles are shared and
// live for the whole process: deleting one does nothing.
#pragma once

#include <cstdint>
#include <span>

struct ResourceBitmap {
    int id;
    int width, height;
    const std::uint32_t* pixels;  // 0xAARRGGBB, straight alpha, row by row
};
using HBITMAP = const ResourceBitmap*;
using HINSTANCE = void*;

inline constexpr int kLogoBitmap = 666;
inline constexpr int kHighlightsBitmap = 667;
inline constexpr int kShadowsBitmap = 668;
// Pictures of filters' popup items: the first of each filter's consecutive ids.
inline constexpr int kColorizePopupBitmaps = 2800;            // six methods
inline constexpr int kDarkenLightenCenterPopupBitmaps = 2900;  // two shapes
inline constexpr int kClassicalSoftFocusPopupBitmaps = 3500;   // three variants
// Combobox pictures, 58 x 14, at consecutive ids from these.
inline constexpr int kPopArtColorSetBitmaps = 4400;       // 7
inline constexpr int kWeirdDreamsColorSetBitmaps = 5000;  // 6
inline constexpr int kWeirdLinesStyleBitmaps = 5100;      // 4
inline constexpr int kPaperTonerToneBitmaps = 4200;       // 8 paper tones
inline constexpr int kPastelMethodBitmaps = 4300;         // 3 methods
// Popup images of methods: the first of a run of consecutive ids.
inline constexpr int kCrossProcessingMethodBitmap0 = 1599;  // 19 methods
inline constexpr int kInfraredColourBitmap0 = 2600;         // 5 colour methods
inline constexpr int kInfraredBlackWhiteBitmap0 = 3800;     // 4 black-and-white methods
inline constexpr int kGraduatedFogPopupBitmaps = 1800;      // four fog methods
inline constexpr int kGraduatedFiltersPopupBitmaps = 2010;  // sixteen colour presets
inline constexpr int kBiColorSwatchBitmap = 1000;    // the first of twenty colour-set swatches, 58 x 14
inline constexpr int kBWConversionMethodBitmap = 1500;  // the first of three Tonal Enhancer methods, 58 x 14
// Pictures of image-combobox items, 58 x 14 each, at consecutive ids from these.
inline constexpr int kCoolIceSwatchBitmaps = 2200;     // 3
inline constexpr int kCoolSilverSwatchBitmaps = 2300;  // 3
inline constexpr int kRussetSwatchBitmaps = 2400;      // 4
inline constexpr int kVaritoneSwatchBitmaps = 2500;    // 7
inline constexpr int kInkColorSetBitmaps = 3400;          // 11
inline constexpr int kThermalCameraTypeBitmaps = 3900;    // 2
inline constexpr int kOldPhotoBlackWhiteBitmaps = 4000;   // 6
inline constexpr int kOldPhotoColorBitmaps = 4100;        // 6
inline constexpr int kMidnightStyleBitmaps = 5200;        // 5
inline constexpr int kMondayMorningStyleBitmaps = 5300;   // 5
inline constexpr int kSunshineLightBitmaps = 2100;        // 4, then the 8 prefilters
inline constexpr int kSunshinePrefilterBitmaps = 2104;    // 8
inline constexpr int kSaturationStylizerBitmaps = 2700;   // 6
inline constexpr int kIndianSummerPopupBitmaps = 3200;  // 4
inline constexpr int kFoliagePopupBitmaps = 3300;       // 3
inline constexpr int kFluxPopupBitmaps = 3600;          // 5
inline constexpr int kFogPopupBitmaps = 3700;           // 4
inline constexpr int kSolarizationMethodBitmaps = 4500;  // twelve methods, 58 x 14
inline constexpr int kVignetteShapeBitmaps = 4700;       // four shapes, 58 x 14
inline constexpr int kVignetteBlurShapeBitmaps = 4800;   // three shapes, 58 x 14
inline constexpr int kVignetteBlurTypeBitmaps = 4900;    // four blur types, 58 x 14

// Stores the module instance; the application calls it once, before any filter exists.
void SetModuleInstance(HINSTANCE instance);
HINSTANCE ModuleInstance();

// The shared bitmap of that id, or null when there is none.
HBITMAP LoadBitmapResource(int id);

// Paints a shared bitmap anew, in place: every handle to it shows the new pixels. False,
// and nothing written, for an unknown id or a picture of another size. Not for use while
// another thread reads the bitmap.
bool OverwriteBitmapResource(int id, std::span<const std::uint32_t> pixels);

// Shared handles are never freed; kept so filters release what they loaded as they would
// any handle.
inline void DeleteObject(HBITMAP) {}
