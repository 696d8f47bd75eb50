/*
 * Translates between the record's edge-based rectangles and wxWidgets' position-and-size types,
 * and fills a record with its start values. The in, out and mask accessors share two helpers that
 * take pointers to members, so one test picks the 16-bit or the 32-bit copy for both reading and
 * writing. Image size, filter rectangle, float coordinate and whole size ignore the flag and
 * depend only on whether the block exists. After initialisation there is no block, so every
 * accessor works on the 16-bit fields until one is attached.
 */
#include "core/HostFilterRecord.h"

namespace {

template <class Rect>
wxRect FromEdges(const Rect& r) {
    // The subtraction is unsigned because extreme 32-bit edges would overflow a signed one, which
    // is undefined. Negative edges still work: left -2 and right 3 give width 5.
    return wxRect(r.left, r.top, int(std::uint32_t(r.right) - std::uint32_t(r.left)),
                  int(std::uint32_t(r.bottom) - std::uint32_t(r.top)));
}

// Edges are computed with wrap-around: the 16-bit fields keep only their low bits anyway.
template <class Rect, class Component>
void ToEdges(Rect* out, const wxRect& rect) {
    // With 16-bit fields, x 32000 and width 1000 make a right edge of 33000, stored as -32536;
    // FromEdges then reads the width back as -64536, not 1000.
    out->left = Component(std::uint32_t(rect.x));
    out->top = Component(std::uint32_t(rect.y));
    out->right = Component(std::uint32_t(rect.x) + std::uint32_t(rect.width));
    out->bottom = Component(std::uint32_t(rect.y) + std::uint32_t(rect.height));
}

// The null test must come first, since the flag itself lives in the block.
bool Uses32Bit(const HostFilterRecord* record) {
    return record->extended != nullptr && record->extended->use32Bit != 0;
}

wxRect GetRect(const HostFilterRecord* record, HostRect16 HostFilterRecord::*narrow,
               HostRect32 ExtendedCoordinates::*wide) {
    return Uses32Bit(record) ? FromEdges(record->extended->*wide) : FromEdges(record->*narrow);
}

void SetRect(HostFilterRecord* record, HostRect16 HostFilterRecord::*narrow, HostRect32 ExtendedCoordinates::*wide,
             const wxRect& rect) {
    // Only the selected copy is written; the other keeps its old edges.
    if (Uses32Bit(record)) ToEdges<HostRect32, std::int32_t>(&(record->extended->*wide), rect);
    else ToEdges<HostRect16, std::int16_t>(&(record->*narrow), rect);
}

}  // namespace

void HostFilterRecord::SetUse32BitCoordinates(HostFilterRecord* record, int flag) {
    // Switching converts nothing: rectangles set before the change stay in the other copy, so set
    // them again afterwards. Without a block the call has no effect.
    if (record->extended != nullptr) record->extended->use32Bit = flag != 0 ? 1 : 0;
}

wxSize HostFilterRecord::GetImageSize(const HostFilterRecord* record) {
    // wxSize takes the width first, hence h before v.
    if (record->extended != nullptr) return wxSize(record->extended->imageSize32.h, record->extended->imageSize32.v);
    return wxSize(record->imageSize.h, record->imageSize.v);
}

wxRect HostFilterRecord::GetFilterRect(const HostFilterRecord* record) {
    if (record->extended != nullptr) return FromEdges(record->extended->filterRect32);
    return FromEdges(record->filterRect);
}

wxRect HostFilterRecord::GetInRect(const HostFilterRecord* record) {
    return GetRect(record, &HostFilterRecord::inRect, &ExtendedCoordinates::inRect32);
}
wxRect HostFilterRecord::GetOutRect(const HostFilterRecord* record) {
    return GetRect(record, &HostFilterRecord::outRect, &ExtendedCoordinates::outRect32);
}
wxRect HostFilterRecord::GetMaskRect(const HostFilterRecord* record) {
    return GetRect(record, &HostFilterRecord::maskRect, &ExtendedCoordinates::maskRect32);
}
void HostFilterRecord::SetInRect(HostFilterRecord* record, const wxRect& rect) {
    SetRect(record, &HostFilterRecord::inRect, &ExtendedCoordinates::inRect32, rect);
}
void HostFilterRecord::SetOutRect(HostFilterRecord* record, const wxRect& rect) {
    SetRect(record, &HostFilterRecord::outRect, &ExtendedCoordinates::outRect32, rect);
}
void HostFilterRecord::SetMaskRect(HostFilterRecord* record, const wxRect& rect) {
    SetRect(record, &HostFilterRecord::maskRect, &ExtendedCoordinates::maskRect32, rect);
}

wxPoint HostFilterRecord::GetFloatCoord(const HostFilterRecord* record) {
    if (record->extended != nullptr) return wxPoint(record->extended->floatCoord32.h, record->extended->floatCoord32.v);
    return wxPoint(record->floatCoord.h, record->floatCoord.v);
}

wxSize HostFilterRecord::GetWholeSize(const HostFilterRecord* record) {
    if (record->extended != nullptr) return wxSize(record->extended->wholeSize32.h, record->extended->wholeSize32.v);
    return wxSize(record->wholeSize.h, record->wholeSize.v);
}

namespace {
bool NeverAbort() {
    return false;
}
void IgnoreProgress(int, void*) {}
}  // namespace

void InitHostFilterRecord(HostFilterRecord* record, int width, int height, HostAdvanceStateProc advanceState,
                          HostSetFetchStateProc setFetchState, void* hostData) {
    *record = HostFilterRecord{};
    record->abort = NeverAbort;
    record->progress = IgnoreProgress;
    // Sizes up to 32767 survive the narrowing; 40000 would become -25536.
    const auto w = std::int16_t(width), h = std::int16_t(height);
    record->imageSize = {h, w};
    record->planes = 3;
    // The initialiser follows the field order top, left, bottom, right, so height precedes width.
    record->filterRect = {0, 0, h, w};
    record->imageMode = 1;
    record->wholeSize = {h, w};
    record->acceptsLayoutRequest = 1;
    record->requestedLayout = 5;
    record->transparencyKind = kTransparencyNone;
    record->advanceState = advanceState;
    // 0x10000 is 1.0 in 16.16 fixed point.
    record->inputRate = record->maskRate = 0x10000;
    record->channels = 3;
    record->depth = 8;
    record->extended = nullptr;
    record->setFetchState = setFetchState;
    record->hostData = hostData;
}
