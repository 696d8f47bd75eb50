/*
 * Averages a window and builds histograms by streaming pixels through a row reader chosen by
 * sample size. AverageColour lets SumWindow add up the samples and scales the sums to 0..1.
 * NewHistogram allocates zeroed bins, has Count fill them with raw counts, then normalises them.
 * It points each record at a static dispose table, so FreeHistogram frees the bins and the record
 * but not the table.
 */
#include "core/ImageMeasurements.h"

#include <cstdint>

#include "core/PixelIterators.h"

namespace {

constexpr int kBins = 256;
constexpr int kChannels = 4;

const HistogramDisposeTable kDispose{FreeHistogram};

// Sums in 64 bits: 32-bit sums overflow for 16-bit windows beyond radius 90.
template <class Reader>
void SumWindow(ImageBuffer* buffer, int x, int y, int r, std::int64_t sum[3]) {
    const int n = 2 * r + 1;
    // Buffers with fewer than three planes read plane 0 for all three.
    const int planes[3] = {0, buffer->channels >= 3 ? 1 : 0, buffer->channels >= 3 ? 2 : 0};
    Reader in;
    in.Open(buffer, {x - r, y - r, n, n});
    for (int i = 0; i < n; ++i) {
        in.MoveTo(x - r, y - r + i);
        for (int j = 0; j < n; ++j, in.Next())
            for (int k = 0; k < 3; ++k)
                sum[k] += Reader::kBytes == 1 ? in.Get8Plane(planes[k]) : in.Get16Plane(planes[k]);
    }
    in.Close();
}

template <class Reader>
void Count(ImageBuffer* buffer, HistogramData* h) {
    // Keeps 16-bit samples inside the 256 bins: 65535 >> 8 is 255 and 43981 >> 8 is 171.
    constexpr int shift = Reader::kBytes == 1 ? 0 : 8;
    Reader in;
    in.Open(buffer, {0, 0, buffer->width, buffer->height});
    for (int y = 0; y < buffer->height; ++y) {
        in.MoveTo(0, y);
        for (int x = 0; x < buffer->width; ++x, in.Next()) {
            const unsigned rgb[3] = {Reader::kBytes == 1 ? in.Get8() : in.Get16() >> shift,
                                     Reader::kBytes == 1 ? in.Get8Plane1() : in.Get16Plane1() >> shift,
                                     Reader::kBytes == 1 ? in.Get8Plane2() : in.Get16Plane2() >> shift};
            // Each pixel adds three counts to bins[0] and one to each plane's bins, so
            // NewHistogram has to scale each channel by its own sum.
            h->bins[0][rgb[0]] += 1.0;
            h->bins[0][rgb[1]] += 1.0;
            h->bins[0][rgb[2]] += 1.0;
            h->bins[1][rgb[0]] += 1.0;
            h->bins[2][rgb[1]] += 1.0;
            h->bins[3][rgb[2]] += 1.0;
        }
    }
    in.Close();
}

}  // namespace

IPMResult AverageColour(ImageBuffer* buffer, const int point[2], double radius, double out[3]) {
    const int r = static_cast<int>(radius);
    // Radius 2.9 truncates to 2, giving n = 5 and 25 samples; 8-bit sums are then divided by 25 *
    // 255 = 6375, so a window full of 255 yields 1.0.
    const std::int64_t n = 2 * static_cast<std::int64_t>(r) + 1;
    std::int64_t sum[3] = {0, 0, 0};
    const bool deep = BytesPerSample(buffer) == 2;
    if (deep) SumWindow<RowReader16x3H>(buffer, point[0], point[1], r, sum);
    else SumWindow<RowReader8x3H>(buffer, point[0], point[1], r, sum);
    const std::int64_t divisor = n * n * (deep ? 65535 : 255);
    for (int k = 0; k < 3; ++k) out[k] = static_cast<double>(sum[k]) / static_cast<double>(divisor);
    return IPM_OK;
}

HistogramData* NewHistogram(ImageBuffer* buffer) {
    auto* h = new HistogramData{kChannels, kBins, {}, &kDispose};
    for (double*& bins : h->bins) bins = new double[kBins]();
    if (buffer->bitsPerPixel == 48) Count<RowReader16x3H>(buffer, h);
    else if (buffer->bitsPerPixel == 24) Count<RowReader8x3H>(buffer, h);
    for (double* bins : h->bins) {
        double sum = 0.0;
        for (int i = 0; i < kBins; ++i) sum += bins[i];
        // An unsupported depth or an image without pixels leaves the counts at zero; scaling them
        // by 1 / 0 would give NaN.
        if (sum == 0.0) continue;
        const double scale = 1.0 / sum;
        for (int i = 0; i < kBins; ++i) bins[i] *= scale;
    }
    return h;
}

void FreeHistogram(HistogramData* record) {
    if (record == nullptr) return;
    for (double* bins : record->bins) delete[] bins;
    delete record;
}

HistogramData* CloneHistogram(const HistogramData* record) {
    if (record == nullptr) return nullptr;
    // A negative count would be an invalid array size.
    const int binCount = record->binCount > 0 ? record->binCount : 0;
    auto* h = new HistogramData{kChannels, binCount, {}, record->dispose};
    for (int k = 0; k < kChannels; ++k) {
        // The clone's entry is null already, which FreeHistogram accepts, since deleting null does
        // nothing.
        if (record->bins[k] == nullptr) continue;
        h->bins[k] = new double[binCount];
        for (int i = 0; i < binCount; ++i) h->bins[k][i] = record->bins[k][i];
    }
    return h;
}
