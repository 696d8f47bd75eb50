// The application's record of the current image, as far as the coordinate accessors
// need it. Coordinates exist twice: 16-bit fields, and an optional block of 32-bit
// copies that the host turns on at start-up.
#pragma once

#include <cstdint>

#include <wx/gdicmn.h>

// v is the vertical component (height, y), h the horizontal one (width, x).
struct HostPoint16 {
    std::int16_t v, h;
};
// Rectangles keep their edges, not their sizes.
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

struct HostFilterRecord {
    bool (*abort)();                        // answers whether the work should stop
    void (*progress)(int value, void* user);  // progress report; the host's does nothing

    HostPoint16 imageSize;
    HostRect16 filterRect;
    HostRect16 inRect;
    HostRect16 outRect;
    HostRect16 maskRect;
    HostPoint16 floatCoord;
    HostPoint16 wholeSize;
    ExtendedCoordinates* extended;  // null when the record has no 32-bit block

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
