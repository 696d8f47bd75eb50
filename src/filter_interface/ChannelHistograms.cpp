/*
 * Fills a three-channel histogram in one pass over the image, choosing the row visitor by sample
 * size and handing it a lambda that counts each pixel.
 */
#include "filter_interface/ChannelHistograms.h"

#include "filter_interface/RowVisitor.h"

int CountChannels(ImageBuffer* image, const HostProxy& host, ChannelHistograms& out) {
    out = ChannelHistograms{};
    if (image == nullptr || image->width <= 0 || image->height <= 0) return IPM_OK;
    if (image->channels < 3) return IPM_UNSUPPORTED_DEPTH;
    const int bytes = BytesPerSample(image);
    if (bytes != 1 && bytes != 2) return IPM_UNSUPPORTED_DEPTH;
    auto count = [&out](int, int, Rgb v) {
        const int c[3] = {v.r, v.g, v.b};
        for (int k = 0; k < 3; ++k) {
            // The value indexes the bins directly, so it must stay below 2048: 255 x 8 = 2040 and
            // 65535 >> 5 = 2047 both fit.
            ++out.bins[k][c[k]];
            out.sums[k] += c[k];
        }
        ++out.pixels;
    };
    const TileRect whole{0, 0, image->width, image->height};
    const int st = bytes == 1 ? KernelVisitRows<std::uint8_t>(image, whole, host, count)
                              : KernelVisitRows<std::uint16_t>(image, whole, host, count);
    if (st != IPM_OK) out = ChannelHistograms{};
    return st;
}
