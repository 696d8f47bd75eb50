// Per-channel counts of a whole image on the working scale, for filters that shape their
// curves from the picture the host hands to Prepare.
#pragma once

#include <array>
#include <cstdint>

#include "core/ImageBuffer.h"
#include "filter_interface/HostProxy.h"

struct ChannelHistograms {
    static constexpr int kBins = 2048;  // one per working value
    std::array<std::array<std::int64_t, kBins>, 3> bins{};  // red, green, blue
    std::array<std::int64_t, 3> sums{};                     // of the working values
    std::int64_t pixels = 0;                                // counted
    bool Complete(const ImageBuffer* image) const {
        return image == nullptr || pixels == static_cast<std::int64_t>(image->width) * image->height;
    }
};

// Counts every pixel of the image, read as the kernels read it. Samples enter the working
// scale by their size (1 byte: x 8, so only every eighth bin fills; 2 bytes: >> 5), whatever
// the bits per pixel say. IPM_UNSUPPORTED_DEPTH for an image that is not three or more planes
// of 1- or 2-byte samples, IPM_OUT_OF_BOUNDS when a tile is missing; out is then empty. No
// image, or one without pixels, counts nothing and answers 0. The host's abort query ends
// the count early with 0: Complete() tells.
int CountChannels(ImageBuffer* image, const HostProxy& host, ChannelHistograms& out);
