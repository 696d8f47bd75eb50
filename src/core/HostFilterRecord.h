// The application's record of the current image. Every reader of image pixels (the
// preview's source buffers, the full-size renderer) writes the rectangles and planes it
// wants into the record, calls advanceState and reads pointers and strides back.
// Coordinates exist twice: 16-bit fields, and an optional block of 32-bit copies.
#pragma once

#include <cstdint>

#include <wx/gdicmn.h>

// v is the vertical component (height, y), h the horizontal one (width, x).
struct HostPoint16 {
    std::int16_t v, h;
};
// Rectangles keep their edges, not their sizes; bottom and right are exclusive.
struct HostRect16 {
    std::int16_t top, left, bottom, right;
};
struct HostPoint32 {
    std::int32_t v, h;
};
struct HostRect32 {
    std::int32_t top, left, bottom, right;
};

struct ExtendedCoordinates {
    std::int32_t use32Bit;  // the in, out and mask rectangles live here only while this is set
    HostPoint32 imageSize32;
    HostRect32 filterRect32;
    HostRect32 inRect32;
    HostRect32 outRect32;
    HostRect32 maskRect32;
    HostPoint32 floatCoord32;
    HostPoint32 wholeSize32;
};

struct HostFilterRecord;

// The callbacks get the record, so a host finds its own state through hostData.
using HostAdvanceStateProc = std::int16_t (*)(HostFilterRecord* record);
using HostSetFetchStateProc = void (*)(HostFilterRecord* record, int busy);

// Transparency kinds a fetch reports.
inline constexpr std::int16_t kTransparencyNone = 1;
inline constexpr std::int16_t kTransparencyPlane = 4;

struct HostFilterRecord {
    bool (*abort)();                          // answers whether the work should stop; ours never asks
    void (*progress)(int value, void* user);  // progress report; the host's does nothing

    HostPoint16 imageSize;  // set by every decode
    std::int16_t planes;    // colour channels, plus one with a transparency plane; set by every fetch
    HostRect16 filterRect;  // the whole image; set by every decode
    HostRect16 inRect;      // reader: the input rectangle wanted
    std::int16_t inLoPlane, inHiPlane;
    HostRect16 outRect;  // reader: the output rectangle wanted
    std::int16_t outLoPlane, outHiPlane;
    void* inData;  // host: first sample of inRect
    std::int32_t inRowBytes;
    void* outData;
    std::int32_t outRowBytes;
    std::uint8_t haveMask;  // a selection mask comes with the image; never in this host
    HostRect16 maskRect;
    void* maskData;
    std::int32_t maskRowBytes;
    std::int16_t imageMode;  // 1 grey, 3 RGB, 10 grey 16-bit, 11 RGB 16-bit; set by every fetch
    HostPoint16 floatCoord;
    HostPoint16 wholeSize;  // set by every decode
    std::uint8_t acceptsLayoutRequest;  // readers may write requestedLayout
    std::int16_t requestedLayout;       // this host always delivers planes and does not read it
    std::int16_t transparencyKind;      // kTransparencyNone or kTransparencyPlane; set by every fetch
    HostAdvanceStateProc advanceState;  // delivers the wanted rectangles; 0, or -43 without a working copy
    std::int16_t inputPadding, maskPadding;  // readers write 0; not read by this host
    std::int32_t inputRate, maskRate;        // 16.16 fixed point; not read by this host
    std::int16_t channels;                   // colour channels, 1 or 3; set by every fetch
    std::int16_t hasTransparency;            // 1 when a transparency plane follows the colour planes
    std::int32_t inColumnBytes, inPlaneBytes;
    std::int32_t outColumnBytes, outPlaneBytes;
    std::int16_t inTileHeight, inTileWidth;  // preferred tile size for tiled fetches; 0 here
    std::int32_t depth;                      // bits per sample, 8 or 16; set by every fetch
    ExtendedCoordinates* extended;           // null when the record has no 32-bit block (this host)
    HostSetFetchStateProc setFetchState;     // readers bracket a fetch with 1 and 0
    void* hostData;                          // the host's context for its callbacks

    static void SetUse32BitCoordinates(HostFilterRecord* record, int flag);
    // Image size and filter rectangle come from the block whenever there is one.
    static wxSize GetImageSize(const HostFilterRecord* record);
    static wxRect GetFilterRect(const HostFilterRecord* record);
    // The in, out and mask rectangles use the block only while its flag is set. Writing a
    // 16-bit field keeps the low 16 bits of each edge.
    static wxRect GetInRect(const HostFilterRecord* record);
    static wxRect GetOutRect(const HostFilterRecord* record);
    static wxRect GetMaskRect(const HostFilterRecord* record);
    static void SetInRect(HostFilterRecord* record, const wxRect& rect);
    static void SetOutRect(HostFilterRecord* record, const wxRect& rect);
    static void SetMaskRect(HostFilterRecord* record, const wxRect& rect);
    static wxPoint GetFloatCoord(const HostFilterRecord* record);
    static wxSize GetWholeSize(const HostFilterRecord* record);
};

// Writes every start value of the record for an image of the given size: the whole image
// as filter rectangle, 8-bit grey with three planes until the first fetch, no 32-bit
// block, an abort query that never stops and a progress report that does nothing. The
// application passes its own delivery and fetch-state callbacks with their context.
void InitHostFilterRecord(HostFilterRecord* record, int width, int height, HostAdvanceStateProc advanceState,
                          HostSetFetchStateProc setFetchState, void* hostData);
