// What Foliage and IndianSummer share: how far a pixel counts as vegetation. The shift
// grows with how much green exceeds blue and with how far green stands above the pixel's
// mean past a threshold; blue above green turns it negative.
#pragma once

#include "filter_interface/KernelAccess.h"

// Working-scale pixel in; the signed shift out. Divisions truncate toward zero, the first
// before the strength multiplies, so small differences vanish.
inline int VegetationShift(Rgb in, int strength, int threshold) {
    const int mean = (in.r + in.g + in.b) / 3;
    int f = threshold + in.g - mean;
    if (f < 0) f = 0;
    const int d = ((in.g - in.b) * f / 100) * strength / 120;
    return d > 6 * strength ? 6 * strength : d;  // at most 600 up at full strength; no floor
}
