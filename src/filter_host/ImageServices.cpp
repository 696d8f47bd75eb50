/*
 * Adapts the host's core image routines to the plain function pointers that a filter calls through
 * ImageServicesTable. An entry with a routine behind it runs it inside CallGuarded or
 * CallGuardedPointer, and the entries other than the release one first turn away null pointers.
 * The entries keep no state: what they work on comes in as arguments, and the one shared object is
 * the constant table.
 */
#include "filter_host/ImageServices.h"

#include "core/BoxBlur.h"
#include "core/GaussianBlur.h"
#include "core/ImageMeasurements.h"
#include "core/MaskedCopy.h"
#include "filter_interface/Guard.h"

namespace {

int NotSupported(...) { return IPM_NOT_SUPPORTED; }

int GaussianBlurEntry(ImageBuffer* s, ImageBuffer* d, double sigma, const TileRect* r) {
    if (s == nullptr || d == nullptr || r == nullptr) return IPM_OUT_OF_BOUNDS;
    return CallGuarded([&] { return GaussianBlur(s, d, sigma, r); });
}

int BoxBlurEntry(ImageBuffer* s, ImageBuffer* d, double radius, const TileRect* r) {
    if (s == nullptr || d == nullptr || r == nullptr) return IPM_OUT_OF_BOUNDS;
    return CallGuarded([&] { return BoxBlur(s, d, radius, r); });
}

ImageBuffer* CreateBufferEntry(ImageBuffer* like, const TileRect* r) {
    if (like == nullptr || r == nullptr) return nullptr;
    return CallGuardedPointer([&] { return NewWorkBuffer(like, *r); });
}

int AverageColorEntry(ImageBuffer* b, const int* point, double radius, double* out) {
    if (b == nullptr || point == nullptr || out == nullptr) return IPM_OUT_OF_BOUNDS;
    return CallGuarded([&] { return AverageColour(b, point, radius, out); });
}

// A pointer result has no room for a status code, so a null buffer is answered with null instead
// of IPM_OUT_OF_BOUNDS.
HistogramData* RgbHistogramEntry(ImageBuffer* b) {
    if (b == nullptr) return nullptr;
    return CallGuardedPointer([&] { return NewHistogram(b); });
}

int CopyRectEntry(ImageBuffer* s, ImageBuffer* d, const TileRect* r, const int* point, int mask) {
    if (s == nullptr || d == nullptr || r == nullptr || point == nullptr) return IPM_OUT_OF_BOUNDS;
    // The cast keeps the mask's bit pattern: -1 arrives as an unsigned value with every bit set.
    return CallGuarded([&] { return CopyRectTo(s, d, r, point, static_cast<unsigned>(mask)); });
}

int ReleaseBufferEntry(ImageBuffer* b) {
    // The lambda supplies IPM_OK itself once FreeWorkBuffer has returned; the pointer is handed on
    // as it came.
    return CallGuarded([&] {
        FreeWorkBuffer(b);
        return IPM_OK;
    });
}

// The slots are filled by position, so this order must follow the member order of
// ImageServicesTable.
constexpr ImageServicesTable kTable{1,
                                    NotSupported,  // create4p
                                    GaussianBlurEntry,
                                    BoxBlurEntry,
                                    NotSupported,  // highpass
                                    NotSupported,  // median
                                    CreateBufferEntry,
                                    AverageColorEntry,
                                    NotSupported,  // mixer
                                    RgbHistogramEntry,
                                    NotSupported,  // rotate
                                    NotSupported,  // scale
                                    NotSupported,  // flip
                                    NotSupported,  // rotationfilterbnds
                                    NotSupported,  // scalingfilterbnds
                                    NotSupported,  // flippingfilterbnds
                                    CopyRectEntry,
                                    ReleaseBufferEntry,
                                    NotSupported};  // lchhistogram

}  // namespace

const ImageServicesTable* HostImageServices() { return &kTable; }
