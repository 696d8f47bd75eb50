#include "core/ControlPoint.h"

#include <algorithm>

ControlPoint::ControlPoint(const ControlPoint& other)
    : position_(other.position_),
      size_(other.size_),
      sizeScale_(other.sizeScale_),
      type_(other.type_),
      hasColour_(other.hasColour_),
      colour_(other.colour_),
      colorExt_(other.colorExt_) {
    if (other.values_ != nullptr) {
        valueCount_ = other.valueCount_;
        values_ = new double[valueCount_ > 0 ? valueCount_ : 1];
        std::copy(other.values_, other.values_ + valueCount_, values_);
    }
}

ControlPoint& ControlPoint::operator=(const ControlPoint& other) {
    if (this != &other) {
        ControlPoint copy(other);
        std::swap(position_, copy.position_);
        std::swap(size_, copy.size_);
        std::swap(sizeScale_, copy.sizeScale_);
        std::swap(valueCount_, copy.valueCount_);
        std::swap(values_, copy.values_);
        std::swap(type_, copy.type_);
        std::swap(hasColour_, copy.hasColour_);
        std::swap(colour_, copy.colour_);
        std::swap(colorExt_, copy.colorExt_);
    }
    return *this;
}

ControlPoint::ControlPoint(int valueCount) {
    if (valueCount > 0) {
        valueCount_ = valueCount;
        values_ = new double[valueCount]();
    }
}

ControlPoint::ControlPoint(int valueCount, const wxPoint& position, int size, int sizeScale,
                           const int* values)
    : ControlPoint(valueCount) {
    position_ = position;
    size_ = size;
    sizeScale_ = sizeScale;
    if (values != nullptr)
        for (int i = 0; i < valueCount_; ++i) values_[i] = values[i];
}

ControlPoint::~ControlPoint() { delete[] values_; }

double ControlPoint::GetValue(int index) const { return ValidIndex(index) ? values_[index] : 0.0; }

void ControlPoint::SetValue(int index, double value) {
    if (ValidIndex(index)) values_[index] = value;
}

void ControlPoint::SetColour(const wxColour& colour) {
    colour_ = wxColour(colour.Red(), colour.Green(), colour.Blue());
    colorExt_ = ColorExt{};
    colorExt_.red = colorExt_.c[0] = colour.Red();
    colorExt_.green = colorExt_.c[1] = colour.Green();
    colorExt_.blue = colorExt_.c[2] = colour.Blue();
    colorExt_.model = kColorModelRgb;
    hasColour_ = true;
}

void ControlPoint::SetColorExt(const ColorExt& value) {
    colorExt_ = value;
    colour_ = wxColour(static_cast<unsigned char>(value.red), static_cast<unsigned char>(value.green),
                       static_cast<unsigned char>(value.blue));
    hasColour_ = true;
}
