// Rows of float histograms that area kernels fill cell by cell, then smooth with a
// moving average before reading them back.
#pragma once

#include <climits>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/WorkMemoryPool.h"

// One row's moving average as HistogramGrid::Smooth works it, from `in` into `out` (two
// arrays of `bins` floats that do not overlap), with half-width h.
void SmoothHistogramRow(const float* in, float* out, int bins, int h);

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

// A zeroed array of n plain values: from the work-memory pool bound to the thread when
// there is one (pages already touched, so clearing them is all it costs), else from the
// heap. The histogram tables of a call are megabytes, made again on every call.
template <class T>
class WorkArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit WorkArray(std::size_t n) : size_(n) {
        if (WorkMemoryPool::Bound() != nullptr) {
            pooled_ = AllocateTileMemory(n * sizeof(T) > 0 ? n * sizeof(T) : 1);
            std::memset(pooled_, 0, n * sizeof(T));
            data_ = reinterpret_cast<T*>(pooled_);
        } else {
            heap_.assign(n, T{});
            data_ = heap_.data();
        }
    }
    ~WorkArray() { FreeTileMemory(pooled_); }
    WorkArray(const WorkArray&) = delete;
    WorkArray& operator=(const WorkArray&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::uint8_t* pooled_ = nullptr;
    std::vector<T> heap_;
    T* data_ = nullptr;
};
