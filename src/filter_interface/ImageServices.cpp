/*
 * Supplies the host's image services as one constant table of function pointers. Blurs and work
 * buffers are passed on to the core functions, with exceptions turned into a status or a null
 * pointer before they can reach the caller. The remaining services are placeholders that answer
 * IPM_NOT_SUPPORTED or null. A filter must therefore handle those answers as ordinary results.
 */
#include "filter_interface/ImageServices.h"

#include "core/BoxBlur.h"
#include "core/GaussianBlur.h"
#include "filter_interface/Guard.h"

namespace {

// The variadic signature matches StubEntry, so one function can fill every untyped slot whatever
// arguments a caller passes.
int NotSupported(...) { return IPM_NOT_SUPPORTED; }

int GaussianBlurEntry(ImageBuffer* s, ImageBuffer* d, double sigma, const TileRect* r) {
    // Null pointers are refused with the same status as a bad rectangle, before the blur can
    // dereference them.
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

int AverageColorEntry(ImageBuffer*, const int*, double, double*) { return IPM_NOT_SUPPORTED; }

HistogramData* RgbHistogramEntry(ImageBuffer*) { return nullptr; }

int CopyRectEntry(ImageBuffer*, ImageBuffer*, const TileRect*, const int*, int) { return IPM_NOT_SUPPORTED; }

int ReleaseBufferEntry(ImageBuffer* b) {
    return CallGuarded([&] {
        FreeWorkBuffer(b);
        return IPM_OK;
    });
}

// Initialized by position, so the entries must follow the field order of ImageServicesTable. Two
// swapped NotSupported entries would still compile.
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
