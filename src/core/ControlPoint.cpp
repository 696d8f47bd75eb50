/*
 * Keeps a control point's two forms of colour in step: either setter rewrites both the display
 * colour and the model record, then marks the colour as present.
 */
#include "core/ControlPoint.h"

#include <algorithm>

// A negative count becomes 0 before the cast, which would turn -1 into a huge size.
ControlPoint::ControlPoint(int valueCount) : values_(static_cast<std::size_t>(std::max(valueCount, 0)), 0.0) {}

ControlPoint::ControlPoint(int valueCount, const wxPoint& position, int size, int sizeScale,
                           const int* values)
    : ControlPoint(valueCount) {
    position_ = position;
    size_ = size;
    sizeScale_ = sizeScale;
    if (values != nullptr)
        std::copy(values, values + values_.size(), values_.begin());
}

double ControlPoint::GetValue(int index) const { return ValidIndex(index) ? values_[static_cast<std::size_t>(index)] : 0.0; }

void ControlPoint::SetValue(int index, double value) {
    if (ValidIndex(index)) values_[static_cast<std::size_t>(index)] = value;
}

void ControlPoint::SetColour(const wxColour& colour) {
    colour_ = wxColour(colour.Red(), colour.Green(), colour.Blue());
    // A fresh record also clears c[3], which operator== compares, so an earlier CMYK colour leaves
    // no trace.
    colorExt_ = ColorExt{};
    colorExt_.red = colorExt_.c[0] = colour.Red();
    colorExt_.green = colorExt_.c[1] = colour.Green();
    colorExt_.blue = colorExt_.c[2] = colour.Blue();
    colorExt_.model = kColorModelRgb;
    hasColour_ = true;
}

void ControlPoint::SetColorExt(const ColorExt& value) {
    colorExt_ = value;
    // Components outside 0..255 wrap: 256 shows as 0, while colorExt_ keeps 256.
    colour_ = wxColour(static_cast<unsigned char>(value.red), static_cast<unsigned char>(value.green),
                       static_cast<unsigned char>(value.blue));
    hasColour_ = true;
}
