// A zeroed scratch array of plain values, pooled where the thread has a work-memory pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/ImageBuffer.h"
#include "core/WorkMemoryPool.h"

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
