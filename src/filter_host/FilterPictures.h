// The pictures of filters' image comboboxes, made from the filters themselves: each item's
// picture is its filter at that item's value (every other parameter at its default) over
// one small painted scene, rendered as the preview renders a reduced photo. The panel
// builder asks for a filter's pictures before it shows the panel; they are then written
// over the shared bitmaps the filter publishes, so every handle shows them.
// Lives on the host side: it drives filters through a host over a parameter set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kFilterPictureWidth = 58, kFilterPictureHeight = 14;

// The scene every picture starts from: sky, sun, hills, trees, a skin-tone face and a grey
// ramp, as 8-bit samples, 0xFFRRGGBB row by row.
std::vector<std::uint32_t> PaintPictureScene();

// One combobox picture: the bitmap it replaces, the item that decides it and its pixels.
struct FilterPicture {
    int bitmapId = 0;
    std::string image;      // the bitmap parameter, as the first item naming it says
    std::string parameter;  // the int parameter the item sets
    int value = 0;          // its value for that item
    std::string page;       // the page parameter the combobox's page sets, or empty
    int pageValue = 0;
    std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB, kFilterPictureWidth x kFilterPictureHeight
};

// Every picture a filter's panel shows, in its description's order; empty for an unknown
// class or a filter without pictures. A picture the filter fails to render is left out.
std::vector<FilterPicture> RenderFilterPictures(const std::string& classId);

// The call the panel builder makes before it shows a filter's panel: renders the pictures
// on the first call for that class and paints them over the shared bitmaps; later calls do
// nothing. Returns how many pictures the filter has. GUI thread only.
int EnsureFilterPictures(const std::string& classId);
