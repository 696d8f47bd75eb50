// The host's Gaussian blur: the source convolved with a sampled Gaussian along the rows, then
// along the columns, in single precision at 16-bit scale. The kernel is cut where a weight
// falls to 1/256; samples outside the image repeat the nearest edge.
#pragma once

#include "core/IPMResult.h"
#include "core/ImageBuffer.h"

struct GaussianBlurArgs {
    ImageBuffer* source;
    ImageBuffer* destination;
    double sigma;
    const TileRect* rect;

    int SourceDepth() const { return source->bitsPerPixel; }
    int DestinationDepth() const { return destination->bitsPerPixel; }
};

// Writes the blurred rectangle into the destination, which may be the source itself: planes
// 0 to 2 of a colour buffer, the one plane of a grey buffer. A kernel of radius 0 copies the
// rectangle. A destination of the other sample depth gets the blur at its own depth. 83 for a
// depth other than 8, 16, 24 or 48 bits per pixel or plane counts that differ; 80 for a
// rectangle outside the source or the destination's tile. Nothing is written unless the
// result is 0.
IPMResult GaussianBlur(ImageBuffer* source, ImageBuffer* destination, double sigma, const TileRect* rect);

IPMResult GaussianBlurByLevel(const GaussianBlurArgs& args);

// One depth dispatcher per implementation level; tests call them directly.
IPMResult GaussianBlurPlain(const GaussianBlurArgs& args);
IPMResult GaussianBlurSse(const GaussianBlurArgs& args);
IPMResult GaussianBlurSse2(const GaussianBlurArgs& args);
// The SSE2 level eight lanes wide where the processor has AVX2, sixteen where it has AVX-512
// (each else the narrower one): the same bytes. Wide is the SSE2 level's choice, the widest.
IPMResult GaussianBlurSse2Avx2(const GaussianBlurArgs& args);
IPMResult GaussianBlurSse2Avx512(const GaussianBlurArgs& args);
IPMResult GaussianBlurSse2Wide(const GaussianBlurArgs& args);
