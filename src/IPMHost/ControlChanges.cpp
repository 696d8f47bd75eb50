/*
 * Translates between control events and the forms filters understand. Names are split or built by
 * their dots, values are packed into fixed byte blocks for a filter's callback, and a curve is
 * spread over several named parameters. The functions keep no state between calls; the results go
 * to the caller, the filter or the parameters passed in.
 */
#include "IPMHost/ControlChanges.h"

#include "core/DynamicParameters.h"
#include "core/LookupTable.h"
#include "filter_interface/FilterInterface.h"

#include <cstring>

// Splits at the first dot, so a control part may hold dots itself: "A::B.curve.red" gives "A::B"
// and "curve.red". On false the outputs are untouched, and either pointer may be null.
bool SplitFilterName(const wxString& name, wxString* classId, wxString* controlPart) {
    if (!name.Contains("::") || !name.Contains(".")) return false;
    if (classId) *classId = name.BeforeFirst('.');
    if (controlPart) *controlPart = name.AfterFirst('.');
    return true;
}

wxString LastDottedPart(const wxString& name) { return name.AfterLast('.'); }

wxString PartnerButtonName(const wxString& name) {
    // Cutting at the last capital S removes exactly "Small", since that ending holds no other:
    // "AddSmall" becomes "Add".
    if (name.EndsWith("Small")) return name.BeforeLast('S');
    return name + "Small";
}

wxString PickingToolName(const wxString& parameter, const wxString& eventString) {
    return parameter.BeforeLast('.') + "." + LastDottedPart(eventString);
}

// Copied with memcpy, as the block is raw bytes; those after the int stay zero. The block does not
// record which type it holds, so the reader must ask for the one that was packed.
NotifyValueBlock NotifyValueBlock::FromInt(int value) {
    NotifyValueBlock b;
    std::memcpy(b.bytes.data(), &value, sizeof value);
    return b;
}

NotifyValueBlock NotifyValueBlock::FromPoint(const wxPoint& point) {
    NotifyValueBlock b;
    const int xy[2] = {point.x, point.y};
    std::memcpy(b.bytes.data(), xy, sizeof xy);
    return b;
}

NotifyValueBlock NotifyValueBlock::FromColour(const wxColour& colour) {
    NotifyValueBlock b;
    // 51 becomes 0.2 and 255 becomes 1.0; the three doubles fill 24 of the 32 bytes.
    const double rgb[3] = {colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0};
    std::memcpy(b.bytes.data(), rgb, sizeof rgb);
    return b;
}

int NotifyValueBlock::Int() const {
    int value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

wxPoint NotifyValueBlock::Point() const {
    int xy[2];
    std::memcpy(xy, bytes.data(), sizeof xy);
    return {xy[0], xy[1]};
}

std::array<double, 3> NotifyValueBlock::Colour() const {
    std::array<double, 3> rgb;
    std::memcpy(rgb.data(), bytes.data(), sizeof(double) * 3);
    return rgb;
}

int SendFilterNotify(FilterInterface* filter, const wxString& name, const NotifyValueBlock* oldValue,
                     const NotifyValueBlock* newValue) {
    if (filter == nullptr || filter->notify == nullptr) return -1;
    // The buffer must stay a named local, since the request only points into it; the request's
    // pointers are good for the length of the call.
    const wxCharBuffer text = name.mb_str(*wxConvCurrent);
    NotifyRequest request{text.data(), oldValue ? oldValue->bytes.data() : nullptr,
                          newValue ? newValue->bytes.data() : nullptr};
    return filter->notify(filter, &request);
}

wxColour GreyOf(const wxColour& c) {
    // The sum is formed in int, so it cannot overflow a byte: 200, 100 and 30 give 330 / 3 = 110.
    const unsigned char mean = static_cast<unsigned char>((c.Red() + c.Green() + c.Blue()) / 3);
    return wxColour(mean, mean, mean, c.Alpha());
}

namespace {

constexpr const char* kChannelNames[] = {".luminance", ".red", ".green", ".blue"};

void WritePoints(DynamicParameters& parameters, const wxString& prefix, const std::vector<wxPoint>& points) {
    for (std::size_t k = 0; k < points.size(); ++k)
        parameters.SetPoint(prefix + wxString::Format(".curvePoint[%d]", static_cast<int>(k + 1)), points[k], false);
    // Points are not removed when a curve gets shorter: going from five to three leaves [4] and
    // [5] behind, and this count tells how many are valid.
    parameters.SetInt(prefix + ".curvePointCount", static_cast<int>(points.size()), false);
}

}  // namespace

void WriteCurveParameters(DynamicParameters& parameters, const wxString& name, int channel, const CurveState& curve) {
    if (channel >= 0 && channel <= 3) {
        const wxString prefix = name + kChannelNames[channel];
        WritePoints(parameters, prefix, curve.points);
        parameters.SetDouble(prefix + ".ymin", curve.ymin, false);
        parameters.SetDouble(prefix + ".ymax", curve.ymax, false);
        // The table is const while the lookup table wants a writable byte pointer, hence the copy.
        // Eight bytes per entry is the size of a double.
        std::vector<double> values = curve.table;
        LookupTable table;
        table.entryCount = static_cast<std::int32_t>(values.size());
        table.bytesPerEntry = 8;
        table.data = reinterpret_cast<std::uint8_t*>(values.data());
        parameters.SetLUT(prefix + ".curve", &table);
    }
    parameters.SetInt(name + ".channel", channel, false);
}
