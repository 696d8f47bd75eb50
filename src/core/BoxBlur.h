// The host's box blur: three box filters of width 2r + 1 along the rows and three along the
// columns, samples outside the image repeating the nearest edge. Grey buffers go through the
// grey family, which rounds back to samples between the row and the column passes; colour
// buffers through the colour family, which keeps 32-bit sums through all six passes.
#pragma once

#include "core/IPMResult.h"
#include "core/ImageBuffer.h"

struct BoxBlurArgs {
    ImageBuffer* source;
    ImageBuffer* destination;
    double radius;
    const TileRect* rect;

    int SourceDepth() const { return source->bitsPerPixel; }
    int DestinationDepth() const { return destination->bitsPerPixel; }
};

// Writes the blurred rectangle of every plane it handles into the destination, which may be
// the source itself. Radius 0 copies the rectangle. A destination of the other sample depth
// gets the blur at its own depth. 83 for a depth other than 8, 16, 24 or 48 bits per pixel
// or plane counts that differ; 80 for a rectangle outside the source or the destination's
// tile. Nothing is written unless the result is 0.
IPMResult BoxBlur(ImageBuffer* source, ImageBuffer* destination, double radius, const TileRect* rect);

// Family by colour type, then level.
IPMResult BoxBlurGrey(const BoxBlurArgs& args);
IPMResult BoxBlurColor(const BoxBlurArgs& args);

// One depth dispatcher per family and implementation level; tests call them directly.
IPMResult BoxBlurGreyPlain(const BoxBlurArgs& args);
IPMResult BoxBlurGreySse(const BoxBlurArgs& args);
IPMResult BoxBlurGreySse2(const BoxBlurArgs& args);
IPMResult BoxBlurColorPlain(const BoxBlurArgs& args);
IPMResult BoxBlurColorSse(const BoxBlurArgs& args);
IPMResult BoxBlurColorSse2(const BoxBlurArgs& args);
