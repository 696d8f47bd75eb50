// A work buffer from the host's image services, for kernels that keep intermediate images
// (several passes, a reference image): released when it goes out of scope, also when a
// pass fails or throws.
#pragma once

#include "filter_interface/HostProxy.h"

class ScopedWorkBuffer {
public:
    // The proxy is kept by value (it is one pointer), so a temporary one is safe to pass.
    explicit ScopedWorkBuffer(const HostProxy& host) : host_(host) {}
    ~ScopedWorkBuffer() { Reset(); }
    ScopedWorkBuffer(const ScopedWorkBuffer&) = delete;
    ScopedWorkBuffer& operator=(const ScopedWorkBuffer&) = delete;

    // A one-tile buffer like `like` over rect, its pixels not yet written; a buffer made
    // before is given back first. IPM_NO_MEMORY when the host gives none.
    [[nodiscard]] int Make(ImageBuffer* like, const TileRect& rect) {
        Reset();
        buffer_ = host_.CreateBuffer(like, &rect);
        return buffer_ != nullptr ? IPM_OK : IPM_NO_MEMORY;
    }
    ImageBuffer* Buffer() const { return buffer_; }

    // Gives the buffer back now, when a later pass no longer needs it.
    void Reset() {
        // Best effort: a host that refuses the release keeps the buffer, and nothing else
        // can be done with it here.
        if (buffer_ != nullptr) (void)host_.ReleaseBuffer(buffer_);
        buffer_ = nullptr;
    }

private:

    HostProxy host_;
    ImageBuffer* buffer_ = nullptr;
};
