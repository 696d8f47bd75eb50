// The filter's handle on its host block: one forwarder per host entry that filters use.
// Parameter names are control names; the host qualifies them with the class id.
#pragma once

#include "filter_interface/FilterInterface.h"

// Forwards a filter's calls to the function tables in its host block, checking before each table
// call that both the block and the table exist. Without them, status calls answer IPM_NO_HOST and
// pointer calls answer null, so a null host is a valid state. Parameter entries receive the host
// block as their first argument, while image entries receive only buffers and geometry. Host
// statuses come back unchanged, and [[nodiscard]] lets the compiler warn where a caller drops one.
class HostProxy {
public:
    // Null is accepted and gives the no-host state. The proxy stores only the pointer and never
    // frees the block, so the block must outlive it.
    explicit HostProxy(HostInterface* host) : host_(host) {}

    HostInterface* Interface() const { return host_; }

    // With no host, out is left untouched, as in the other getters, so a caller that carries on
    // after an error needs its own starting value.
    [[nodiscard]] int GetInt(const char* name, int* out) const { return Params() ? Params()->getintpar(host_, name, out) : IPM_NO_HOST; }
    [[nodiscard]] int SetInt(const char* name, int value) const { return Params() ? Params()->setintpar(host_, name, value) : IPM_NO_HOST; }
    [[nodiscard]] int GetColor(const char* name, double out[3]) const {
        return Params() ? Params()->getcolorpar(host_, name, out) : IPM_NO_HOST;
    }
    [[nodiscard]] int SetColor(const char* name, const double in[3]) const {
        return Params() ? Params()->setcolorpar(host_, name, in) : IPM_NO_HOST;
    }
    [[nodiscard]] int GetPoint(const char* name, int out[2]) const {
        return Params() ? Params()->getpointpar(host_, name, out) : IPM_NO_HOST;
    }
    [[nodiscard]] int SetPoint(const char* name, const int in[2]) const {
        return Params() ? Params()->setpointpar(host_, name, in) : IPM_NO_HOST;
    }
    [[nodiscard]] int SetHistogram(const char* name, const HistogramData* h) const {
        return Params() ? Params()->sethistogrampar(host_, name, h) : IPM_NO_HOST;
    }
    [[nodiscard]] int GetLut(const char* name, LookupTable* out) const {
        return Params() ? Params()->getlutpar(host_, name, out) : IPM_NO_HOST;
    }
    [[nodiscard]] int SetLut(const char* name, const LookupTable* table) const {
        return Params() ? Params()->setlutpar(host_, name, table) : IPM_NO_HOST;
    }
    [[nodiscard]] int SetBitmap(const char* name, HBITMAP bitmap) const {
        return Params() ? Params()->setbitmappar(host_, name, bitmap) : IPM_NO_HOST;
    }
    [[nodiscard]] int SetString(const char* name, const char* text) const {
        return Params() ? Params()->setstringpar(host_, name, text) : IPM_NO_HOST;
    }

    // Image services: these entries take no host block.
    [[nodiscard]] int GaussianBlur(ImageBuffer* src, ImageBuffer* dst, double sigma, const TileRect* r) const {
        return Images() ? Images()->gaussianblur(src, dst, sigma, r) : IPM_NO_HOST;
    }
    [[nodiscard]] int BoxBlur(ImageBuffer* src, ImageBuffer* dst, double radius, const TileRect* r) const {
        return Images() ? Images()->boxblur(src, dst, radius, r) : IPM_NO_HOST;
    }
    // Null can mean no host, no image table or a failed request, and the caller cannot tell which.
    [[nodiscard]] ImageBuffer* CreateBuffer(ImageBuffer* like, const TileRect* r) const {
        return Images() ? Images()->createbuffer(like, r) : nullptr;
    }
    [[nodiscard]] HistogramData* RgbHistogram(ImageBuffer* buffer) const {
        return Images() ? Images()->rgbhistogram(buffer) : nullptr;
    }
    // The rectangle is copied to its own position in the destination.
    [[nodiscard]] int CopyRect(ImageBuffer* src, ImageBuffer* dst, const TileRect* r, int channelMask) const {
        // Built before the table check, so r must point to a rectangle even when there is no host.
        const int point[2] = {r->x, r->y};
        return Images() ? Images()->copyrect(src, dst, r, point, channelMask) : IPM_NO_HOST;
    }
    [[nodiscard]] int ReleaseBuffer(ImageBuffer* buffer) const {
        return Images() ? Images()->releasebuffer(buffer) : IPM_NO_HOST;
    }

    // Kernels ask once per row; no host means stop.
    bool CheckAbort() const { return host_ == nullptr || host_->checkabort == nullptr || host_->checkabort(host_) != 0; }

private:
    // Tests the block and its table pointer but not the single entries, so a table must fill every
    // entry that is forwarded to.
    const ParameterTable* Params() const { return host_ != nullptr ? host_->parameters : nullptr; }
    const ImageServicesTable* Images() const { return host_ != nullptr ? host_->images : nullptr; }

    HostInterface* host_;
};
