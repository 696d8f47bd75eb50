// One control point placed on an image: where it sits, its reach, its type's slider
// values and the colour it sampled or was given.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "core/ColorExt.h"

class ControlPoint {
public:
    ControlPoint() = default;
    ControlPoint(const ControlPoint& other);
    ControlPoint& operator=(const ControlPoint& other);
    // Values are zeroed (callers never rely on them).
    explicit ControlPoint(int valueCount);
    // Values from the ints, or all 0 when `values` is null.
    ControlPoint(int valueCount, const wxPoint& position, int size, int sizeScale, const int* values);
    virtual ~ControlPoint();

    const wxPoint& GetPosition() const { return position_; }
    void SetPosition(const wxPoint& position) { position_ = position; }
    int GetSize() const { return static_cast<int>(size_); }
    void SetSize(int size) { size_ = size; }
    int GetScale() const { return static_cast<int>(sizeScale_); }
    double GetRelativeSize() const { return size_ / sizeScale_; }
    // The size stays a whole number of pixels.
    void SetRelativeSize(double fraction) { size_ = static_cast<int>(fraction * sizeScale_); }
    // Unrounded, for the preview's size slider, which moves in fractions of a pixel.
    double GetSizeExact() const { return size_; }
    void SetSizeExact(double size) { size_ = size; }
    double GetSizeScale() const { return sizeScale_; }
    void SetSizeScale(double scale) { sizeScale_ = scale; }
    int GetType() const { return type_; }
    void SetType(int type) { type_ = type; }

    int GetValueCount() const { return valueCount_; }
    double GetValue(int index) const;
    int GetValueInt(int index) const { return static_cast<int>(GetValue(index)); }
    void SetValue(int index, double value);
    void SetValueInt(int index, int value) { SetValue(index, value); }

    bool HasColour() const { return hasColour_; }
    // A moved point forgets its colour: the owner samples the new place.
    void ClearColour() { hasColour_ = false; }
    const wxColour& GetColour() const { return colour_; }
    void GetColorExt(ColorExt* out) const { *out = colorExt_; }
    // RGB model with the colour's components.
    void SetColour(const wxColour& colour);
    // The display colour takes the low byte of each of red, green and blue.
    void SetColorExt(const ColorExt& value);

private:
    bool ValidIndex(int index) const {
        return values_ != nullptr && static_cast<unsigned>(index) < static_cast<unsigned>(valueCount_);
    }

    wxPoint position_{0, 0};
    double size_ = 0.0;
    double sizeScale_ = 200.0;  // the size that counts as 100 %
    int valueCount_ = 0;
    double* values_ = nullptr;
    int type_ = -1;
    bool hasColour_ = false;
    wxColour colour_;
    ColorExt colorExt_;
};
