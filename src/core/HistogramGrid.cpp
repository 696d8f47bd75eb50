#include "core/HistogramGrid.h"

#include <cstddef>

void HistogramGrid::Reset() {
    for (int r = 0; r < rowCount; ++r) {
        HistogramGridRow row;
        row.bins.assign(static_cast<std::size_t>(binCount > 0 ? binCount : 0), 0.0f);
        rows.push_back(std::move(row));
    }
}

// One running sum per row, so the cost does not grow with the width.
void SmoothHistogramRow(const float* s, float* out, int bins, int h) {
    float sum = 0.0f;
    float count = 0.0f;
    for (int i = 0; i < h && i < bins; ++i) {
        sum += s[i];
        count += 1.0f;
    }
    for (int l = 0; l < bins; ++l) {
        // Past bins - h the window stops moving: the tail takes the last full window's mean.
        if (bins - l >= h) {
            if (l - h >= 0) {
                sum -= s[l - h];
                count -= 1.0f;
            }
            if (l + h < bins) {
                sum += s[l + h];
                count += 1.0f;
            }
            if (sum < 0.0f) sum = 0.0f;  // float cancellation can leave a tiny negative sum
        }
        out[l] = count > 0.0f ? sum / count : s[l];
    }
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
