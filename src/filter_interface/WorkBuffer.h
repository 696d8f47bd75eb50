// A work buffer from the host's image services, for kernels that keep intermediate images
// (several passes, a reference image): released when it goes out of scope, also when a
// pass fails or throws.
#pragma once

#include "filter_interface/HostProxy.h"

class ScopedWorkBuffer {
public:
    explicit ScopedWorkBuffer(const HostProxy& host) : host_(host) {}
    ~ScopedWorkBuffer() {
        if (buffer_ != nullptr) host_.ReleaseBuffer(buffer_);
    }
    ScopedWorkBuffer(const ScopedWorkBuffer&) = delete;
    ScopedWorkBuffer& operator=(const ScopedWorkBuffer&) = delete;

    // A one-tile buffer like `like` over rect; IPM_NO_MEMORY when the host gives none.
    int Make(ImageBuffer* like, const TileRect& rect) {
        buffer_ = host_.CreateBuffer(like, &rect);
        return buffer_ != nullptr ? IPM_OK : IPM_NO_MEMORY;
    }
    ImageBuffer* Buffer() const { return buffer_; }

private:
    const HostProxy& host_;
    ImageBuffer* buffer_ = nullptr;
};
