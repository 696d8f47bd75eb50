// Bitmaps that filters load by resource id, served from memory. Handles are shared and
// live for the whole process: deleting one does nothing.
#pragma once

#include <cstdint>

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
// Pictures of image-combobox items, 58 x 14 each, at consecutive ids from these.
inline constexpr int kCoolIceSwatchBitmaps = 2200;     // 3
inline constexpr int kCoolSilverSwatchBitmaps = 2300;  // 3
inline constexpr int kRussetSwatchBitmaps = 2400;      // 4
inline constexpr int kVaritoneSwatchBitmaps = 2500;    // 7

// Stores the module instance; the application calls it once, before any filter exists.
void SetModuleInstance(HINSTANCE instance);
HINSTANCE ModuleInstance();

// The shared bitmap of that id, or null when there is none.
HBITMAP LoadBitmapResource(int id);

// Shared handles are never freed; kept so filters release what they loaded as they would
// any handle.
inline void DeleteObject(HBITMAP) {}
