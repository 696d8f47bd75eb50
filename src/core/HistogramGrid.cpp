#include "core/HistogramGrid.h"

#include <cstddef>

void HistogramGrid::Reset() {
    for (int r = 0; r < rowCount; ++r) {
        HistogramGridRow row;
        row.bins.assign(static_cast<std::size_t>(binCount > 0 ? binCount : 0), 0.0f);
        rows.push_back(std::move(row));
    }
}

namespace {

// One running sum per histogram, so the cost does not grow with the width. The window's
// count is the same for every histogram; `count` histograms lie side by side, bin by bin.
[[gnu::always_inline]] inline void SmoothColumns(const float* __restrict s, float* __restrict out,
                                                 float* __restrict sum, std::size_t count, int bins, int h) {
    for (std::size_t j = 0; j < count; ++j) sum[j] = 0.0f;
    float taken = 0.0f;
    for (int i = 0; i < h && i < bins; ++i) {
        const float* row = s + static_cast<std::size_t>(i) * count;
        for (std::size_t j = 0; j < count; ++j) sum[j] += row[j];
        taken += 1.0f;
    }
    for (int l = 0; l < bins; ++l) {
        // Past bins - h the window stops moving: the tail takes the last full window's mean.
        if (bins - l >= h) {
            if (l - h >= 0) {
                const float* row = s + static_cast<std::size_t>(l - h) * count;
                for (std::size_t j = 0; j < count; ++j) sum[j] -= row[j];
                taken -= 1.0f;
            }
            if (l + h < bins) {
                const float* row = s + static_cast<std::size_t>(l + h) * count;
                for (std::size_t j = 0; j < count; ++j) sum[j] += row[j];
                taken += 1.0f;
            }
            // Float cancellation can leave a tiny negative sum.
            for (std::size_t j = 0; j < count; ++j) sum[j] = sum[j] < 0.0f ? 0.0f : sum[j];
        }
        float* o = out + static_cast<std::size_t>(l) * count;
        const float* own = s + static_cast<std::size_t>(l) * count;
        if (taken > 0.0f)
            for (std::size_t j = 0; j < count; ++j) o[j] = sum[j] / taken;
        else
            for (std::size_t j = 0; j < count; ++j) o[j] = own[j];
    }
}

}  // namespace

void SmoothHistogramRow(const float* s, float* out, int bins, int h) {
    float sum;
    SmoothColumns(s, out, &sum, 1, bins, h);
}

void SmoothHistogramColumns(const float* in, float* out, float* sum, int count, int bins, int h) {
    SmoothColumns(in, out, sum, count > 0 ? static_cast<std::size_t>(count) : 0, bins, h);
}

void HistogramGrid::Smooth(int n) {
    const int h = n / 2;
    std::vector<float> smoothed;
    for (HistogramGridRow& row : rows) {
        smoothed.resize(row.bins.size());
        SmoothHistogramRow(row.bins.data(), smoothed.data(), static_cast<int>(row.bins.size()), h);
        row.bins.swap(smoothed);
    }
}
