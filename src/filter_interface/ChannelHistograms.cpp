#include "filter_interface/ChannelHistograms.h"

#include "filter_interface/KernelAccess.h"

namespace {

template <class Sample>
int Count(ImageBuffer* image, ChannelHistograms& out) {
    KernelRowReader in;
    if (const int st = in.Open(image, {0, 0, image->width, image->height}); st != IPM_OK) return st;
    for (int y = 0; y < image->height; ++y) {
        if (const int st = in.BeginRow(y, 0); st != IPM_OK) return st;
        for (int x = 0; x < image->width; ++x, in.Next()) {
            const Rgb v = in.Working<Sample>();
            const int c[3] = {v.r, v.g, v.b};
            for (int k = 0; k < 3; ++k) {
                ++out.bins[k][c[k]];
                out.sums[k] += c[k];
            }
        }
        if (in.Failed()) return IPM_OUT_OF_BOUNDS;
    }
    out.pixels = static_cast<std::int64_t>(image->width) * image->height;
    return IPM_OK;
}

}  // namespace

int CountChannels(ImageBuffer* image, ChannelHistograms& out) {
    out = ChannelHistograms{};
    if (image == nullptr || image->width <= 0 || image->height <= 0) return IPM_OK;
    if (image->channels < 3) return IPM_UNSUPPORTED_DEPTH;
    const int bytes = BytesPerSample(image);
    if (bytes != 1 && bytes != 2) return IPM_UNSUPPORTED_DEPTH;
    const int st = bytes == 1 ? Count<std::uint8_t>(image, out) : Count<std::uint16_t>(image, out);
    if (st != IPM_OK) out = ChannelHistograms{};
    return st;
}
