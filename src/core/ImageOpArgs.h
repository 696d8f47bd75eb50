// The argument block of the host's image operations and their dispatchers.
#pragma once

#include "core/ImageBuffer.h"
#include "core/ImplementationLevel.h"

struct ImageOpArgs {
    ImageBuffer* source;
    ImageBuffer* destination;
    const TileRect* rect;  // in the source
    const int* point;      // x, y in the destination
    int channelMask;

    int SourceDepth() const { return source->bitsPerPixel; }
    int DestinationDepth() const { return destination->bitsPerPixel; }
    static ImplementationLevel GetImplementationLevel() { return SelectImplementation(); }
};

// Bytes per sample of a depth the pixel bodies handle: 8 and 24 bits per pixel are 8-bit
// samples, 16 and 48 are 16-bit samples; 0 for any other depth.
inline int SampleBytesOfDepth(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 8:
        case 24: return 1;
        case 16:
        case 48: return 2;
        default: return 0;
    }
}
