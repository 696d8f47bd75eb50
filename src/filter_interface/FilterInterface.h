// The plain records that cross the filter-module boundary: the host block with its five
// function tables, the filter's callback record and the request records of the callbacks.
// Both sides include this; it holds no code and nothing from wx.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/IPMResult.h"
#include "core/ImageBuffer.h"

struct HistogramData;  // core/ImageMeasurements.h
struct LookupTable;    // core parameter values
struct ResourceBitmap;
using HBITMAP = const ResourceBitmap*;  // filter_interface/BitmapResources.h

struct HostInterface;

// Entries that this host offers only by name: they read no arguments.
using StubEntry = int (*)(...);

struct ParameterTable {
    int version;  // 1
    int (*getintpar)(HostInterface*, const char* name, int* out);
    int (*setintpar)(HostInterface*, const char* name, int value);
    int (*getdoublepar)(HostInterface*, const char* name, double* out);
    int (*setdoublepar)(HostInterface*, const char* name, double value);
    int (*getboolpar)(HostInterface*, const char* name, int* out);
    int (*setboolpar)(HostInterface*, const char* name, int flag);
    int (*getcolorpar)(HostInterface*, const char* name, double out[3]);
    int (*setcolorpar)(HostInterface*, const char* name, const double in[3]);
    int (*getpointpar)(HostInterface*, const char* name, int out[2]);
    int (*setpointpar)(HostInterface*, const char* name, const int in[2]);
    int (*getreserved1par)(HostInterface*, const char* name, void* out);
    int (*setreserved1par)(HostInterface*, const char* name, std::intptr_t value);
    int (*gethistogrampar)(HostInterface*, const char* name, void* out);
    int (*sethistogrampar)(HostInterface*, const char* name, const HistogramData* histogram);
    int (*getlutpar)(HostInterface*, const char* name, LookupTable* out);
    int (*setlutpar)(HostInterface*, const char* name, const LookupTable* table);
    int (*getbitmappar)(HostInterface*, const char* name, HBITMAP* out);
    int (*setbitmappar)(HostInterface*, const char* name, HBITMAP bitmap);
    int (*getstringpar)(HostInterface*, const char* name, void* out);
    int (*setstringpar)(HostInterface*, const char* name, const char* text);
    int (*getreserved2par)(HostInterface*, const char* name, void* out);
    int (*setreserved2par)(HostInterface*, const char* name, std::intptr_t value);
    int (*getreserved3par)(HostInterface*, const char* name, std::intptr_t a, std::intptr_t b);
    int (*setreserved3par)(HostInterface*, const char* name, std::intptr_t a, std::intptr_t b);
    int (*getimageinfodata)(HostInterface*);
    int (*getreserved4par)(HostInterface*, const char* name, void* out);
    int (*setreserved4par)(HostInterface*, const char* name, std::intptr_t value);
    void* end;  // null
};

struct MemoryTable {
    int version;  // 1
    StubEntry allocate;
    StubEntry free;
    StubEntry unused[10];  // null
};

struct FileTable {
    int version;  // 1
    StubEntry open, close, read, write, seek, tell, getfreespace, gettempdir;
};

struct ImageServicesTable {
    int version;  // 1
    StubEntry create4p;
    int (*gaussianblur)(ImageBuffer* source, ImageBuffer* destination, double sigma, const TileRect* rect);
    int (*boxblur)(ImageBuffer* source, ImageBuffer* destination, double radius, const TileRect* rect);
    StubEntry highpass;
    StubEntry median;
    ImageBuffer* (*createbuffer)(ImageBuffer* like, const TileRect* rect);
    int (*averagecolor)(ImageBuffer* buffer, const int point[2], double radius, double out[3]);
    StubEntry mixer;
    HistogramData* (*rgbhistogram)(ImageBuffer* buffer);
    StubEntry rotate, scale, flip, rotationfilterbnds, scalingfilterbnds, flippingfilterbnds;
    int (*copyrect)(ImageBuffer* source, ImageBuffer* destination, const TileRect* rect, const int point[2],
                    int channelMask);
    int (*releasebuffer)(ImageBuffer* buffer);
    StubEntry lchhistogram;
};

struct ProfileTable {  // no version word
    StubEntry origprofile, workingprofile;
};

inline constexpr const char* kHostId = "QEL.IPM.IN.PS";

struct HostInterface {
    int version;    // 1
    void* context;  // the owning host object
    const char* hostId;
    void (*setprogress)(HostInterface*, int done, int total);
    std::uint8_t (*checkabort)(HostInterface*);  // non-zero: stop
    const ParameterTable* parameters;
    const MemoryTable* memory;
    const FileTable* files;
    const ImageServicesTable* images;
    const ProfileTable* profiles;
};

// ---- requests of the filter callbacks ----

struct RegionRequest {
    int imageWidth, imageHeight;  // at the request's scale
    TileRect destination;         // what the host wants rendered
    TileRect source;              // what the filter needs; pre-filled with the destination
    double scale;                 // 1 / zoom
};

struct PrepareRequest {
    ImageBuffer* source;
    int unset;
    double scale;
    int one1;
    int skip;  // non-zero: Prepare returns 0 at once and reads nothing
    int one2;
    int zero1, zero2;
};

struct ProcessRequest {
    ImageBuffer* source;
    ImageBuffer* destination;  // same coordinates and sample size as the source
    TileRect rect;             // image coordinates
    double scale;              // 1 at full size, else 1 / zoom
    int mode;                  // 4 full size, 2 preview
    int reserved;
};

struct NotifyRequest {
    const char* name;  // control name, or the command "Reset"
    const void* oldValue;
    const void* newValue;  // int* for int parameters, two ints for points; null for a command
};

struct HistogramRequest {
    ImageBuffer* source;
    ImageBuffer* filtered;
    double scale;
};

struct RenderQuery {
    const char* name;
    std::uint8_t result;  // 1: a change of that parameter needs a new rendering
};

struct BoundsRequest {
    int in[7];
    int out[7];
};

struct CapabilityInfo {
    int words[3];
};

// The filter's callback record; it lives inside the filter object.
struct FilterInterface;
using FilterCallback = int (*)(FilterInterface* record, void* request);

struct FilterInterface {
    int version;  // 3
    void* instance;
    FilterCallback destroy;
    FilterCallback getoutputbounds;
    FilterCallback getsourcerect;
    FilterCallback getuidescription;
    FilterCallback prepare;
    FilterCallback process;
    FilterCallback notify;
    FilterCallback affectsrendering;
    FilterCallback updatehistogram;
    FilterCallback getcapabilities;
    FilterCallback reserved1;
    FilterCallback reserved2;
};

// Field order is the interface's: a leading version word, then pointer-sized fields.
static_assert(offsetof(HostInterface, hostId) == 2 * sizeof(void*));
static_assert(offsetof(HostInterface, profiles) == 9 * sizeof(void*));
static_assert(offsetof(FilterInterface, destroy) == 2 * sizeof(void*));
static_assert(offsetof(FilterInterface, reserved2) == 13 * sizeof(void*));
static_assert(offsetof(ProcessRequest, rect) == 2 * sizeof(void*));
static_assert(offsetof(ParameterTable, end) == 28 * sizeof(void*));
static_assert(offsetof(ImageServicesTable, lchhistogram) == 18 * sizeof(void*));
