// Rows of float histograms that area kernels fill cell by cell, then smooth with a
// moving average before reading them back.
#pragma once

#include <climits>
#include <vector>

// One row's moving average as HistogramGrid::Smooth works it, from `in` into `out` (two
// arrays of `bins` floats that do not overlap), with half-width h.
void SmoothHistogramRow(const float* in, float* out, int bins, int h);

// The same moving average for `count` histograms at once, stored bin by bin: bin l of
// histogram j at in[l * count + j]. Each histogram takes SmoothHistogramRow's steps in its
// order, so its bits are the same; each step runs across the histograms side by side.
// `sum` is room for `count` floats.
void SmoothHistogramColumns(const float* in, float* out, float* sum, int count, int bins, int h);

struct HistogramGridRow {
    std::vector<float> bins;
    int low = 0;  // carried for the kernels; the grid never reads low or high
    int high = INT_MAX;
};

class HistogramGrid {
public:
    // Appends rowCount rows of binCount zero bins; called on a grid without rows.
    void Reset();

    // Replaces every row by its moving average of half-width n / 2 (truncated): bin l becomes
    // the mean of bins l - h + 1 .. l + h that exist, while l <= binCount - h; the last h - 1
    // bins keep the window reached there. n of 0 or 1 leaves the rows as they are.
    void Smooth(int n);

    int rowCount = 0;
    int binCount = 0;
    std::vector<HistogramGridRow> rows;
};
