/*
 * Turns typed parameter values into binary records, texts and configuration entries and back, and
 * passes them on to a bound control. Text goes through SetFromString, which parses into locals,
 * stores the value only on success and then pushes it if asked; ReadConfig takes the same path
 * with pushing on. Records are laid out by BeginRecord and the EncodeValue bodies, and
 * IsWellFormed has to accept a foreign record before a ReadRecord body decodes it. Binding takes a
 * backup that unbinding can put back. Sizes, offsets and field order are repeated in the writers,
 * the readers and IsWellFormed, so a change to one needs the others changed too.
 */
#include "core/ParamObject.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <wx/bitmap.h>
#include <wx/confbase.h>

#include "core/ParamText.h"

using param_record::Load;
using param_record::Store;

namespace {

// Colour numbers must fit their 16-bit field read either signed or unsigned, the
// unsigned reading being what the writers produce.
bool FitsInt16Field(int value) { return value >= -32768 && value <= 65535; }

}  // namespace

// ---- LookupTable -----------------------------------------------------------------------

void CopyLookupTable(LookupTable* dst, const LookupTable* src) {
    // Makes dst a deep copy of src, so each table keeps its own buffer and can be released alone.
    // A null src empties dst.
    if (dst == nullptr) return;
    if (src == nullptr) {
        ReleaseLookupTable(dst);
        return;
    }
    // Zero when src has no data or a count that is not positive; the counts are still copied then,
    // with a null data pointer. 2048 entries of 8 bytes give 16384.
    const std::size_t bytes = src->data != nullptr && src->entryCount > 0 && src->bytesPerEntry > 0
                                  ? std::size_t(src->entryCount) * std::size_t(src->bytesPerEntry)
                                  : 0;
    // Compares both counts, not their product: 2048 x 8 and 4096 x 4 need the same bytes but still
    // get a new buffer.
    const bool sameShape = dst->entryCount == src->entryCount && dst->bytesPerEntry == src->bytesPerEntry;
    // The old buffer is reused only when the shape matches and both sides agree on having data.
    // Copying a table onto itself therefore never frees the bytes it is about to read.
    if (!sameShape || (bytes != 0) != (dst->data != nullptr)) {
        delete[] dst->data;
        dst->data = bytes != 0 ? new std::uint8_t[bytes] : nullptr;
    }
    dst->entryCount = src->entryCount;
    dst->bytesPerEntry = src->bytesPerEntry;
    // Equal pointers mean dst is src, where memcpy would be given overlapping ranges.
    if (bytes != 0 && dst->data != src->data) std::memcpy(dst->data, src->data, bytes);
}

// Leaves the empty state of no data, no entries and 8 bytes per entry. Since data becomes null, a
// second call does no harm.
void ReleaseLookupTable(LookupTable* table) {
    if (table == nullptr) return;
    delete[] table->data;
    table->data = nullptr;
    table->entryCount = 0;
    table->bytesPerEntry = 8;
}

// ---- Records ---------------------------------------------------------------------------

namespace param_record {

// Checks a record in the layout BeginRecord writes: total size, name length, type byte, name with
// its NUL, linked flag, value. Each check makes the next read possible, so their order matters.
// The ReadRecord bodies rely on it, as they mostly do not check lengths themselves.
bool IsWellFormed(const std::uint8_t* bytes, std::size_t available) {
    if (available < std::size_t(kFixedSize)) return false;
    const std::int32_t size = Load<std::int32_t>(bytes);
    const std::int32_t nameBytes = Load<std::int32_t>(bytes + 4);
    // The size field may be smaller than the bytes at hand, as when more records follow, but never
    // larger. A size of 0, written by WriteEmptyRecord, fails here.
    if (size < kFixedSize || std::size_t(size) > available) return false;
    // size is at least kFixedSize by now, so the subtraction cannot go negative, and a huge
    // nameBytes is refused without being added to anything.
    if (nameBytes < 1 || nameBytes > size - kFixedSize) return false;
    if (bytes[kHeaderSize + nameBytes - 1] != 0) return false;
    // What is left after the fixed part and the name. With a size of kFixedSize + 7 and a name of
    // 3 bytes it is 4, which suits an int.
    const std::int32_t valueSize = size - kFixedSize - nameBytes;
    const std::uint8_t* value = bytes + kFixedSize + nameBytes;
    switch (bytes[8]) {
        case kParamInt: return valueSize == 4;
        case kParamBool: return valueSize == 1;
        case kParamDouble:
        case kParamPoint:
        case kParamSize: return valueSize == 8;
        case kParamRect: return valueSize == 16;
        case kParamColour: return valueSize == 3;
        // The NUL is part of the value, so even an empty string takes one byte.
        case kParamString: return valueSize >= 1 && value[valueSize - 1] == 0;
        case kParamColorExt: return valueSize == 20;
        case kParamControlPoint: {
            // 60 bytes is a control point without values: 20 up to and including the count, then 4
            // for its type, 32 for eight colour fields and 4 for the model.
            if (valueSize < 60) return false;
            const std::int32_t count = Load<std::int32_t>(value + 16);
            // The division bounds count before it is multiplied, so 60 + 4 * count cannot
            // overflow. Three values need exactly 72 bytes.
            return count >= 0 && count <= (valueSize - 60) / 4 && valueSize == 60 + 4 * count;
        }
        case kParamHistogram:
        case kParamLUT:
        case kParamBmpHandle: return false;  // no record form; a LUT record would carry a pointer
        default: return true;  // unknown types are skipped by the factories, not misread
    }
}

}  // namespace param_record

// ---- ParamObject -----------------------------------------------------------------------

void ParamObject::WriteConfig(wxConfigBase*, const wxString&) const {}

// A missing entry arrives as empty text, and the type decides what that means: a bool becomes
// false and a string becomes empty, each reported as success.
int ParamObject::ReadConfig(wxConfigBase* config, const wxString& key) {
    if (config == nullptr) return kParamBadText;
    wxString text;
    ReadVerbatim(config, key, &text);
    return SetFromString(text, true);
}

// The backup comes from the virtual Backup, so it holds the value at the moment of binding.
// Binding again replaces it.
void ParamObject::BindControl(DynamicControlInterface* control, bool releaseUnlinks) {
    control_ = control;
    linked_ = true;
    releaseUnlinks_ = releaseUnlinks;
    Backup();
}

// The control is dropped before the value goes back, so it is not told of the restored value. With
// restore false the backup stays valid, and a later Restore still returns to it.
void ParamObject::UnbindControl(bool restore) {
    control_ = nullptr;
    if (restore) Restore();
    if (releaseUnlinks_) linked_ = false;
}

// Counts bytes of the multibyte form, not characters. It must agree with the length BeginRecord
// computes, or GetRecordSize would announce too small a buffer.
int ParamObject::GetNameLength(const wxString& name) {
    return static_cast<int>(ToMultibyte(name).size()) + 1;
}

// The caller must supply at least GetRecordSize(name) bytes, as nothing here can check the room.
// The returned pointer has valueSize bytes behind it for the caller to fill.
std::uint8_t* ParamObject::BeginRecord(ParamRecord* out, const wxString& name, int valueSize) const {
    const std::string bytes = ToMultibyte(name);
    const int n = static_cast<int>(bytes.size()) + 1;
    std::uint8_t* p = param_record::Bytes(out);
    Store<std::int32_t>(p, param_record::kFixedSize + n + valueSize);
    Store<std::int32_t>(p + 4, n);
    p[8] = static_cast<std::uint8_t>(GetType());
    // n includes the terminator, so c_str() supplies the NUL that IsWellFormed looks for.
    std::memcpy(p + param_record::kHeaderSize, bytes.c_str(), std::size_t(n));
    p[param_record::kHeaderSize + n] = linked_ ? 1 : 0;
    return p + param_record::kFixedSize + n;
}

// ---- Int, bool, double -----------------------------------------------------------------

int IntParam::SetFromString(const wxString& text, bool notify) {
    // Parsing into a local keeps value_ untouched when the text is bad.
    int value = 0;
    if (!ParseInt32(text, &value)) return kParamBadText;
    value_ = value;
    // The empty name stands for the whole value; types made of several numbers push each part
    // under a part name instead.
    if (notify) Push(wxString(), kParamInt, &value_);
    return 0;
}

void IntParam::WriteConfig(wxConfigBase* config, const wxString& key) const {
    // Widened explicitly to pick the long overload of Write.
    if (config != nullptr) config->Write(key, long{value_});
}

int BoolParam::SetFromString(const wxString& text, bool notify) {
    // The comparison is case-sensitive, so "True" or "on" gives false, as does empty text.
    value_ = text == "1" || text == "true" || text == "yes";
    if (notify) Push(wxString(), kParamBool, &value_);
    return 0;
}

void BoolParam::WriteConfig(wxConfigBase* config, const wxString& key) const {
    // wxConfig stores a bool as 1 or 0, and "1" is one of the texts SetFromString takes as true.
    if (config != nullptr) config->Write(key, value_);
}

int DoubleParam::SetFromString(const wxString& text, bool notify) {
    double value = 0.0;
    if (!ParseDouble(text, &value)) return kParamBadText;
    value_ = value;
    if (notify) Push(wxString(), kParamDouble, &value_);
    return 0;
}

void DoubleParam::WriteConfig(wxConfigBase* config, const wxString& key) const {
    // Stored as text from FormatDouble rather than through the double overload of Write, so the
    // number of digits is decided by FormatDouble.
    if (config != nullptr) config->Write(key, FormatDouble(value_));
}

// ---- Point, size, rect -----------------------------------------------------------------

int PointParam::SetFromString(const wxString& text, bool notify) {
    int v[2];
    if (!ParseIntTokens(text, 2, v)) return kParamBadText;
    // Both coordinates are in place before the first push, so a receiver that looks at the
    // parameter never finds one new and one old.
    value_ = wxPoint(v[0], v[1]);
    if (notify) {
        Push("x", kParamInt, &value_.x);
        Push("y", kParamInt, &value_.y);
    }
    return 0;
}

void PointParam::WriteConfig(wxConfigBase* config, const wxString& key) const {
    // ReadConfig gives this text back to SetFromString, so the number and order of the values must
    // match what is parsed there.
    if (config != nullptr) config->Write(key, wxString::Format("(%d,%d)", value_.x, value_.y));
}

// Two 4-byte fields, together the 8 bytes that ValueSize reports and IsWellFormed demands. The
// point (3,7) puts 3 at offset 0 and 7 at offset 4.
void PointParam::EncodeValue(std::uint8_t* p) const {
    Store<std::int32_t>(p, value_.x);
    Store<std::int32_t>(p + 4, value_.y);
}

void PointParam::DecodeValue(const std::uint8_t* p, int) {
    value_ = wxPoint(Load<std::int32_t>(p), Load<std::int32_t>(p + 4));
}

int SizeParam::SetFromString(const wxString& text, bool notify) {
    int v[2];
    if (!ParseIntTokens(text, 2, v)) return kParamBadText;
    value_ = wxSize(v[0], v[1]);
    if (notify) {
        // The parts go out as "x" and "y", not as the "w" and "h" that RectParam uses for its
        // extent.
        Push("x", kParamInt, &v[0]);
        Push("y", kParamInt, &v[1]);
    }
    return 0;
}

void SizeParam::WriteConfig(wxConfigBase* config, const wxString& key) const {
    if (config != nullptr) config->Write(key, wxString::Format("(%d,%d)", value_.x, value_.y));
}

// The same 8-byte layout as a point; only the type byte in the header tells the two apart.
void SizeParam::EncodeValue(std::uint8_t* p) const {
    Store<std::int32_t>(p, value_.x);
    Store<std::int32_t>(p + 4, value_.y);
}

void SizeParam::DecodeValue(const std::uint8_t* p, int) {
    value_ = wxSize(Load<std::int32_t>(p), Load<std::int32_t>(p + 4));
}

int RectParam::SetFromString(const wxString& text, bool notify) {
    int v[4];
    if (!ParseIntTokens(text, 4, v)) return kParamBadText;
    // The last two numbers are width and height, not a second corner: "10,20,30,40" covers columns
    // 10 to 39 and rows 20 to 59.
    value_ = wxRect(v[0], v[1], v[2], v[3]);
    if (notify) {
        Push("x", kParamInt, &v[0]);
        Push("y", kParamInt, &v[1]);
        Push("w", kParamInt, &v[2]);
        Push("h", kParamInt, &v[3]);
    }
    return 0;
}

void RectParam::WriteConfig(wxConfigBase* config, const wxString& key) const {
    if (config != nullptr)
        config->Write(key, wxString::Format("(%d,%d,%d,%d)", value_.x, value_.y, value_.width, value_.height));
}

// Four 4-byte fields in the order of the text form, 16 bytes in all. DecodeValue reads the same
// offsets.
void RectParam::EncodeValue(std::uint8_t* p) const {
    Store<std::int32_t>(p, value_.x);
    Store<std::int32_t>(p + 4, value_.y);
    Store<std::int32_t>(p + 8, value_.width);
    Store<std::int32_t>(p + 12, value_.height);
}

void RectParam::DecodeValue(const std::uint8_t* p, int) {
    value_ = wxRect(Load<std::int32_t>(p), Load<std::int32_t>(p + 4), Load<std::int32_t>(p + 8),
                    Load<std::int32_t>(p + 12));
}

// ---- Colour ----------------------------------------------------------------------------

namespace {
// An uninitialised colour has no components; it reads as black rather than asserting.
unsigned char Component(const wxColour& colour, int i) {
    if (!colour.IsOk()) return 0;
    return i == 0 ? colour.Red() : i == 1 ? colour.Green() : colour.Blue();
}
}  // namespace

int ColorParam::SetFromString(const wxString& text, bool notify) {
    int v[3];
    if (!ParseIntTokens(text, 3, v)) return kParamBadText;
    // All three components are checked before value_ changes, so "10,20,256" leaves the old colour
    // whole.
    for (int c : v)
        if (c < 0 || c > 255) return kParamBadText;
    value_ = wxColour(v[0], v[1], v[2], 255);
    if (notify) {
        Push("r", kParamInt, &v[0]);
        Push("g", kParamInt, &v[1]);
        Push("b", kParamInt, &v[2]);
    }
    return 0;
}

void ColorParam::WriteConfig(wxConfigBase* config, const wxString& key) const {
    if (config != nullptr)
        config->Write(key, wxString::Format("(%d,%d,%d)", Component(value_, 0), Component(value_, 1),
                                            Component(value_, 2)));
}

// Three bytes without alpha: a record read back is opaque, and an uninitialised colour comes back
// as a valid black.
void ColorParam::EncodeValue(std::uint8_t* p) const {
    for (int i = 0; i < 3; ++i) p[i] = Component(value_, i);
}

void ColorParam::DecodeValue(const std::uint8_t* p, int) { value_ = wxColour(p[0], p[1], p[2], 255); }

// ---- String ----------------------------------------------------------------------------

int StringParam::SetFromString(const wxString& text, bool notify) {
    value_ = text;
    // The conversion is made only when a control will receive it; Push would repeat the same test.
    if (notify && IsLinkedAndBound()) {
        // Kept in a named local because the pushed pointer leads into it and is valid only until
        // this block ends.
        const std::string bytes = ToMultibyte(value_);
        Push(wxString(), kParamString, bytes.c_str());
    }
    return 0;
}

void StringParam::WriteConfig(wxConfigBase* config, const wxString& key) const {
    if (config != nullptr) config->Write(key, value_);
}

// Overrides the shared version, which would pass a pointer to the wxString. Controls get a
// kParamString value as a NUL-terminated multibyte text, the same as from SetFromString.
void StringParam::UpdateControl(const wxString& name, DynamicControlInterface* control) const {
    if (control == nullptr) return;
    const std::string bytes = ToMultibyte(value_);
    control->SetValue(name, kParamString, bytes.c_str());
}

// Differs from the shared version in also emptying the backup text. A second call without a new
// Backup changes nothing.
void StringParam::Restore() {
    if (!backupValid_) return;
    value_ = backup_;
    backup_.clear();
    backupValid_ = false;
}

// Must use the same conversion as EncodeValue, since the record is sized from this and filled from
// that. "ab" takes 3 bytes.
int StringParam::ValueSize() const { return static_cast<int>(ToMultibyte(value_).size()) + 1; }

void StringParam::EncodeValue(std::uint8_t* p) const {
    const std::string bytes = ToMultibyte(value_);
    std::memcpy(p, bytes.c_str(), bytes.size() + 1);
}

void StringParam::DecodeValue(const std::uint8_t* p, int size) {
    const char* text = reinterpret_cast<const char*>(p);
    wxString decoded;
    // Reading stops at the first NUL or after size bytes, whichever comes first; the clamp keeps a
    // negative size from turning into a huge length. Bytes that do not convert leave the value as
    // it was, and nothing is pushed.
    if (FromMultibyte(text, strnlen(text, std::size_t(std::max(size, 0))), &decoded))
        SetFromString(decoded, false);
}

// ---- ColorExt --------------------------------------------------------------------------

wxString ColorExtParam::Format(const ColorExt& v) {
    // Passing through uint16_t stops sign extension: a field holding -1 prints as 65535, and
    // 40000, held as -25536, prints as 40000 again.
    auto u = [](std::int16_t field) { return static_cast<unsigned>(static_cast<std::uint16_t>(field)); };
    wxString text = wxString::Format("%u,%u,%u,", u(v.red), u(v.green), u(v.blue));
    // Each model writes as many components as Parse will ask ColorModelComponentCount for, so a
    // change to either side breaks the round trip.
    switch (v.model) {
        case kColorModelRgb: text += wxString::Format("RGB,%u,%u,%u", u(v.c[0]), u(v.c[1]), u(v.c[2])); break;
        case kColorModelCmyk:
            text += wxString::Format("CMYK,%u,%u,%u,%u", u(v.c[0]), u(v.c[1]), u(v.c[2]), u(v.c[3]));
            break;
        case kColorModelGray: text += wxString::Format("Gray,%u", u(v.c[0])); break;
        case kColorModelLab: text += wxString::Format("LAB,%u,%u,%u", u(v.c[0]), u(v.c[1]), u(v.c[2])); break;
        default: break;  // an unknown model has no words: the text does not parse back
    }
    return text;
}

// Reads three numbers, the model word, then as many components as that model has. *out is written
// only after the whole text has been accepted.
bool ColorExtParam::Parse(const wxString& text, ColorExt* out) {
    IntTokenReader tokens(text);
    int rgb[3];
    for (int& c : rgb)
        if (!tokens.Next(&c) || !FitsInt16Field(c)) return false;
    // The words are matched exactly, in the case Format writes them.
    const wxString word = tokens.NextWord();
    std::int32_t model;
    if (word == "Gray") model = kColorModelGray;
    else if (word == "RGB") model = kColorModelRgb;
    else if (word == "CMYK") model = kColorModelCmyk;
    else if (word == "LAB") model = kColorModelLab;
    else return false;
    ColorExt value;
    value.red = static_cast<std::int16_t>(rgb[0]);
    value.green = static_cast<std::int16_t>(rgb[1]);
    value.blue = static_cast<std::int16_t>(rgb[2]);
    value.model = model;
    // Components the model does not use keep what a new ColorExt starts with.
    for (int i = 0; i < ColorModelComponentCount(model); ++i) {
        int c;
        if (!tokens.Next(&c) || !FitsInt16Field(c)) return false;
        value.c[i] = static_cast<std::int16_t>(c);
    }
    // Surplus numbers are an error: "10,20,30,Gray,128" parses, but a further ",5" makes it fail.
    if (!tokens.AtEnd()) return false;
    *out = value;
    return true;
}

int ColorExtParam::SetFromString(const wxString& text, bool notify) {
    ColorExt value;
    if (!Parse(text, &value)) return kParamBadText;
    value_ = value;
    if (notify) Push(wxString(), kParamColorExt, &value_);
    return 0;
}

void ColorExtParam::WriteConfig(wxConfigBase* config, const wxString& key) const {
    if (config != nullptr) config->Write(key, Format(value_));
}

// Replaces the shared comparison so that the reserved field and components the model does not use
// do not count: two Gray colours that differ only in c[1] are equal.
bool ColorExtParam::IsEqual(const ParamObject* other) const {
    if (other == nullptr || other->GetType() != kParamColorExt) return false;
    const ColorExt& o = static_cast<const ColorExtParam*>(other)->value_;
    if (o.model != value_.model || o.red != value_.red || o.green != value_.green || o.blue != value_.blue)
        return false;
    // The models were found equal above, so one component count holds for both sides.
    return std::equal(o.c, o.c + ColorModelComponentCount(o.model), value_.c);
}

// Eight 2-byte fields and a 4-byte model make the 20 bytes of ValueSize. c[1] is field 5, so it
// lies at offset 10, where DecodeValue reads it. The reserved field survives here, though not in
// the text form.
void ColorExtParam::EncodeValue(std::uint8_t* p) const {
    const std::int16_t fields[8] = {value_.red,  value_.green, value_.blue, value_.reserved,
                                    value_.c[0], value_.c[1],  value_.c[2], value_.c[3]};
    for (int i = 0; i < 8; ++i) Store<std::int16_t>(p + 2 * i, fields[i]);
    Store<std::int32_t>(p + 16, value_.model);
}

void ColorExtParam::DecodeValue(const std::uint8_t* p, int) {
    value_.red = Load<std::int16_t>(p);
    value_.green = Load<std::int16_t>(p + 2);
    value_.blue = Load<std::int16_t>(p + 4);
    value_.reserved = Load<std::int16_t>(p + 6);
    for (int i = 0; i < 4; ++i) value_.c[i] = Load<std::int16_t>(p + 8 + 2 * i);
    value_.model = Load<std::int32_t>(p + 16);
}

// ---- Histogram -------------------------------------------------------------------------

int HistogramParam::WriteRecord(ParamRecord* out, const wxString&) const {
    if (out == nullptr) return kParamNoRecord;
    // Sets the size field to 0, which IsWellFormed refuses. GetRecordSize reports 0 for this type,
    // yet a non-null out still needs room for that 4-byte field.
    WriteEmptyRecord(out);
    return 0;
}

// Brings the counts into range and gives every channel in use the same number of bins; the
// channels beyond are emptied. Six channels of 256 bins become four.
void HistogramParam::Resize(int channels, int bins) {
    channels = std::clamp(channels, 0, kMaxChannels);
    bins = std::max(bins, 0);
    // An unchanged shape returns without zeroing, so callers must overwrite every bin themselves.
    if (channels == channelCount_ && bins == binCount_) return;
    for (int c = 0; c < kMaxChannels; ++c) bins_[c].assign(c < channels ? std::size_t(bins) : 0, 0.0);
    channelCount_ = channels;
    binCount_ = bins;
}

void HistogramParam::CopyFrom(const HistogramData* data) {
    if (data == nullptr) {
        Resize(0, 0);
        return;
    }
    Resize(data->channelCount, data->binCount);
    for (int c = 0; c < channelCount_; ++c) {
        // A channel with a null array is filled with zeros, as Resize may have left the previous
        // bins in place.
        if (data->bins[c] != nullptr) std::copy(data->bins[c], data->bins[c] + binCount_, bins_[c].begin());
        else std::fill(bins_[c].begin(), bins_[c].end(), 0.0);
    }
}

// The data is copied first and the push then shows the parameter's own arrays, not the caller's.
void HistogramParam::SetData(const HistogramData* data) {
    CopyFrom(data);
    if (IsLinkedAndBound()) {
        const HistogramData view = View();
        Push(wxString(), kParamHistogram, &view);
    }
}

// The pointers lead into the vectors and hold only until the shape changes or the parameter is
// destroyed. The const_cast is needed because HistogramData has non-const pointers; the view owns
// nothing.
HistogramData HistogramParam::View() const {
    HistogramData view{channelCount_, binCount_, {nullptr, nullptr, nullptr, nullptr}, nullptr};
    for (int c = 0; c < channelCount_; ++c) view.bins[c] = const_cast<double*>(bins_[c].data());
    return view;
}

// Value layout: channel count, bin count, then the bins of each channel in turn as doubles. Three
// channels of 256 bins take 8 + 6144 bytes. Unlike the ValueParam types, it pushes after reading.
int HistogramParam::ReadRecord(const ParamRecord* record) {
    // Set before anything else because the push at the end depends on the new flag. It is taken
    // over even when the data is then ignored.
    SetLinked(param_record::Linked(record));
    const std::uint8_t* p = param_record::Value(record);
    const std::int32_t valueSize = param_record::ValueSize(record);
    if (valueSize < 8) return 0;
    const std::int32_t channels = Load<std::int32_t>(p);
    const std::int32_t bins = Load<std::int32_t>(p + 4);
    // Counts that claim more doubles than the record holds are not followed.
    if (channels < 0 || bins < 0 || channels > kMaxChannels ||
        std::int64_t{channels} * bins * 8 > std::int64_t{valueSize} - 8)
        return 0;
    Resize(channels, bins);
    for (int c = 0; c < channelCount_; ++c)
        std::memcpy(bins_[c].data(), p + 8 + std::size_t(c) * std::size_t(bins) * 8, std::size_t(bins) * 8);
    if (IsLinkedAndBound()) {
        const HistogramData view = View();
        Push(wxString(), kParamHistogram, &view);
    }
    return 0;
}

void HistogramParam::UpdateControl(const wxString& name, DynamicControlInterface* control) const {
    if (control == nullptr) return;
    const HistogramData view = View();
    control->SetValue(name, kParamHistogram, &view);
}

// The constructor copies out of the view at once, so the clone shares no arrays with this object.
std::unique_ptr<ParamObject> HistogramParam::Clone() const {
    const HistogramData view = View();
    return std::make_unique<HistogramParam>(&view);
}

bool HistogramParam::IsEqual(const ParamObject* other) const {
    if (other == nullptr || other->GetType() != kParamHistogram) return false;
    const auto* o = static_cast<const HistogramParam*>(other);
    if (o->channelCount_ != channelCount_ || o->binCount_ != binCount_) return false;
    for (int c = 0; c < channelCount_; ++c)
        if (o->bins_[c] != bins_[c]) return false;  // element-wise ==, so NaN never equals
    return true;
}

// ---- LookupTable parameter -------------------------------------------------------------

LUTParam::LUTParam() {
    value_.entryCount = 2048;
    value_.bytesPerEntry = 8;
    // The trailing parentheses zero the 16384 bytes. It has to be an array new, because
    // ReleaseLookupTable frees with delete[].
    value_.data = new std::uint8_t[2048 * 8]();
}

// Value and backup have separate buffers, so both are released.
LUTParam::~LUTParam() {
    ReleaseLookupTable(&value_);
    ReleaseLookupTable(&backup_);
}

int LUTParam::WriteRecord(ParamRecord* out, const wxString&) const {
    if (out == nullptr) return kParamNoRecord;
    WriteEmptyRecord(out);
    return 0;
}

int LUTParam::ReadRecord(const ParamRecord* record) {
    SetLinked(param_record::Linked(record));
    if (param_record::ValueSize(record) < static_cast<std::int32_t>(sizeof(LookupTable))) return 0;
    LookupTable table;
    std::memcpy(&table, param_record::Value(record), sizeof table);
    // Copies the table's bytes into a buffer of the parameter's own instead of keeping the pointer
    // from the record.
    CopyLookupTable(&value_, &table);
    return 0;
}

void LUTParam::UpdateControl(const wxString& name, DynamicControlInterface* control) const {
    if (control != nullptr) control->SetValue(name, kParamLUT, &value_);
}

// A deep copy, so later changes to the value's bytes do not reach the backup.
void LUTParam::Backup() {
    CopyLookupTable(&backup_, &value_);
    backupValid_ = true;
}

void LUTParam::Restore() {
    if (!backupValid_) return;
    CopyLookupTable(&value_, &backup_);
    // Only the flag is cleared; the backup's buffer stays and serves the next Backup if the shape
    // is the same.
    backupValid_ = false;
}

std::unique_ptr<ParamObject> LUTParam::Clone() const {
    auto copy = std::make_unique<LUTParam>();
    // Replaces the zeroed table the constructor made, reusing its buffer when this table also has
    // 2048 entries of 8 bytes.
    copy->SetTable(&value_);
    return copy;
}

bool LUTParam::IsEqual(const ParamObject* other) const {
    if (other == nullptr || other->GetType() != kParamLUT) return false;
    const LookupTable& o = static_cast<const LUTParam*>(other)->value_;
    if (o.entryCount != value_.entryCount || o.bytesPerEntry != value_.bytesPerEntry) return false;
    if ((o.data == nullptr) != (value_.data == nullptr)) return false;
    // With equal counts and no bytes on either side there is nothing left to compare. This also
    // keeps negative counts out of the size computation below.
    if (o.data == nullptr || o.entryCount <= 0 || o.bytesPerEntry <= 0) return true;
    return std::memcmp(o.data, value_.data, std::size_t(o.entryCount) * std::size_t(o.bytesPerEntry)) == 0;
}

// ---- Bitmap handle ---------------------------------------------------------------------

int BmpHandleParam::WriteRecord(ParamRecord* out, const wxString&) const {
    if (out == nullptr) return kParamNoRecord;
    WriteEmptyRecord(out);
    return 0;
}

int BmpHandleParam::ReadRecord(const ParamRecord*) {
    value_ = nullptr;
    return 0;
}

void BmpHandleParam::Backup() {
    // Copies the handle only; the picture behind it is neither copied nor kept alive by the
    // backup.
    backup_ = value_;
    backupValid_ = true;
}

void BmpHandleParam::Restore() {
    if (!backupValid_) return;
    value_ = backup_;
    backupValid_ = false;
}

// Compares handles, not pictures: two bitmaps with identical pixels are unequal, two null handles
// are equal.
bool BmpHandleParam::IsEqual(const ParamObject* other) const {
    return other != nullptr && other->GetType() == kParamBmpHandle &&
           static_cast<const BmpHandleParam*>(other)->value_ == value_;
}

wxBitmap BmpHandleParam::GetBitmap() const { return value_ != nullptr ? wxBitmap(*value_) : wxBitmap(); }

// ---- Control point ---------------------------------------------------------------------

int ControlPointParam::GetRecordSize(const wxString& name) const {
    if (!point_) return 0;
    // The same 60 + 4 * count that WriteRecord passes to BeginRecord, so the point must not gain
    // values between the two calls.
    return param_record::kFixedSize + GetNameLength(name) + 60 + 4 * point_->GetValueCount();
}

int ControlPointParam::WriteRecord(ParamRecord* out, const wxString& name) const {
    if (out == nullptr) return kParamNoRecord;
    if (!point_) {
        WriteEmptyRecord(out);
        return 0;
    }
    const int count = point_->GetValueCount();
    std::uint8_t* p = BeginRecord(out, name, 60 + 4 * count);
    Store<std::int32_t>(p, point_->GetPosition().x);
    Store<std::int32_t>(p + 4, point_->GetPosition().y);
    Store<std::int32_t>(p + 8, point_->GetSize());
    Store<std::int32_t>(p + 12, point_->GetScale());
    Store<std::int32_t>(p + 16, count);
    // From here p walks over the values and ends at the type field, so the offsets below are
    // relative to the end of the values.
    p += 20;
    for (int i = 0; i < count; ++i, p += 4) Store<std::int32_t>(p, point_->GetValueInt(i));
    Store<std::int32_t>(p, point_->GetType());
    ColorExt colour;
    point_->GetColorExt(&colour);
    const std::int16_t fields[8] = {colour.red,  colour.green, colour.blue, colour.reserved,
                                    colour.c[0], colour.c[1],  colour.c[2], colour.c[3]};
    // The 16-bit fields take 4 bytes each here, unlike in a ColorExtParam record. They are widened
    // as unsigned, so -1 is stored as 65535.
    for (int i = 0; i < 8; ++i) Store<std::int32_t>(p + 4 + 4 * i, static_cast<std::uint16_t>(fields[i]));
    Store<std::int32_t>(p + 36, colour.model);
    return 0;
}

// Requires a record that passed IsWellFormed: count is used here without being compared with the
// value size. The new point is built completely before it replaces the old one, which ends any
// pointer obtained earlier from GetPoint.
int ControlPointParam::ReadRecord(const ParamRecord* record) {
    SetLinked(param_record::Linked(record));
    const std::uint8_t* p = param_record::Value(record);
    const int count = std::max(Load<std::int32_t>(p + 16), 0);
    // One spare element, so the vector is not empty even for a count of 0.
    std::vector<int> values(std::size_t(count) + 1);
    for (int i = 0; i < count; ++i) values[std::size_t(i)] = Load<std::int32_t>(p + 20 + 4 * i);
    auto point = std::make_unique<ControlPoint>(
        count, wxPoint(Load<std::int32_t>(p), Load<std::int32_t>(p + 4)), Load<std::int32_t>(p + 8),
        Load<std::int32_t>(p + 12), count > 0 ? values.data() : nullptr);
    // The first byte after the values, where the type lies; with three values it is p + 32.
    const std::uint8_t* q = p + 20 + 4 * count;
    point->SetType(Load<std::int32_t>(q));
    ColorExt colour;
    std::int16_t* fields[8] = {&colour.red, &colour.green, &colour.blue, &colour.reserved,
                               &colour.c[0], &colour.c[1],  &colour.c[2], &colour.c[3]};
    for (int i = 0; i < 8; ++i)
        *fields[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(Load<std::int32_t>(q + 4 + 4 * i)));
    colour.model = Load<std::int32_t>(q + 36);
    point->SetColorExt(colour);
    point_ = std::move(point);
    return 0;
}

// Parses six leading numbers, the counted values and eight closing numbers, and builds the point
// only once all of them are accepted. In "1,10,20,5,100,2,7,8,..." the sixth number is 2, so 7 and
// 8 are the values and the tail starts after them.
int ControlPointParam::SetFromString(const wxString& text, bool) {
    IntTokenReader tokens(text);
    int head[6];  // type, x, y, size, size scale, value count
    for (int& v : head)
        if (!tokens.Next(&v)) return kParamBadText;
    const int count = head[5];
    if (count < 0) return kParamBadText;
    // Grows with the numbers actually found instead of being sized from count, so a huge count in
    // a short text allocates little.
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        int v;
        if (!tokens.Next(&v)) return kParamBadText;  // also ends a count that claims too many
        values.push_back(v);
    }
    int tail[8];  // model, red, green, blue, c0..c3
    for (int& v : tail)
        if (!tokens.Next(&v)) return kParamBadText;
    // Starts at 1 because tail[0] is the model, which is kept in 32 bits and needs no 16-bit
    // check.
    for (int i = 1; i < 8; ++i)
        if (!FitsInt16Field(tail[i])) return kParamBadText;
    if (!tokens.AtEnd()) return kParamBadText;

    auto point = std::make_unique<ControlPoint>(count, wxPoint(head[1], head[2]), head[3], head[4],
                                                values.empty() ? nullptr : values.data());
    point->SetType(head[0]);
    ColorExt colour;
    colour.model = tail[0];
    colour.red = static_cast<std::int16_t>(tail[1]);
    colour.green = static_cast<std::int16_t>(tail[2]);
    colour.blue = static_cast<std::int16_t>(tail[3]);
    for (int i = 0; i < 4; ++i) colour.c[i] = static_cast<std::int16_t>(tail[4 + i]);
    point->SetColorExt(colour);
    point_ = std::move(point);
    return 0;
}

std::unique_ptr<ParamObject> ControlPointParam::Clone() const {
    auto copy = std::make_unique<ControlPointParam>();
    // Without a point the copy stays empty too; otherwise it gets a ControlPoint of its own.
    if (point_) copy->SetPoint(*point_);
    return copy;
}

// Two parameters that hold no point compare equal, both pointers being null.
bool ControlPointParam::IsEqual(const ParamObject* other) const {
    return other != nullptr && other->GetType() == kParamControlPoint &&
           static_cast<const ControlPointParam*>(other)->point_.get() == point_.get();
}
