// A colour together with its colour model, as control points and colour parameters
// carry it. Field order is that of the interface record.
#pragma once

#include <cstddef>
#include <cstdint>

enum ColorModel : std::int32_t { kColorModelRgb = 0, kColorModelCmyk = 1, kColorModelGray = 2, kColorModelLab = 3 };

struct ColorExt {
    std::int16_t red = 0, green = 0, blue = 0;  // display colour, 0..255 in use
    std::int16_t reserved = 0;
    std::int16_t c[4] = {0, 0, 0, 0};  // RGB c0..c2, CMYK c0..c3, Gray c0, LAB c0..c2
    std::int32_t model = kColorModelRgb;

    friend bool operator==(const ColorExt&, const ColorExt&) = default;
};

static_assert(sizeof(ColorExt) == 20 && offsetof(ColorExt, c) == 8 && offsetof(ColorExt, model) == 16);

// Components the model uses: 4 for CMYK, 1 for Gray, 3 otherwise.
inline int ColorModelComponentCount(std::int32_t model) {
    return model == kColorModelCmyk ? 4 : model == kColorModelGray ? 1 : 3;
}
