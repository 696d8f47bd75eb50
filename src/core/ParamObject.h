// One typed value of the named parameter set. A parameter may be bound to one control
// and push its value there, keeps one backup of its value, and converts the value to
// and from a binary record, a text and a configuration entry. It does not know its own
// name: the set keys it, and every operation that needs the name receives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "core/ColorExt.h"
#include "core/ControlPoint.h"
#include "core/DynamicControlInterface.h"
#include "core/HistogramData.h"
#include "core/LookupTable.h"
#include "core/ParamRecord.h"

class wxBitmap;
class wxConfigBase;

// Type ids; also the value-type codes that DynamicControlInterface receives.
enum ParamTypeId : int {
    kParamInt = 1,
    kParamBool = 2,
    kParamDouble = 3,
    kParamPoint = 4,
    kParamSize = 5,
    kParamRect = 6,
    kParamColour = 7,
    kParamString = 8,
    kParamHistogram = 12,
    kParamLUT = 13,
    kParamBmpHandle = 14,
    kParamControlPoint = 15,
    kParamColorExt = 20,
};

// Status of ParamObject::WriteRecord given no record to write into.
inline constexpr int kParamNoRecord = -50;
// Status of ParamObject::SetFromString for a text that does not parse.
inline constexpr int kParamBadText = -1;

// A borrowed, process-wide bitmap (the resource registry keeps it alive until exit).
using BitmapHandle = const wxBitmap*;

class ParamObject {
public:
    virtual ~ParamObject() = default;
    ParamObject(const ParamObject&) = delete;
    ParamObject& operator=(const ParamObject&) = delete;

    virtual int GetType() const = 0;
    // 0 for the types without a record form (12, 13, 14).
    virtual int GetRecordSize(const wxString& name) const = 0;
    // 0, or kParamNoRecord for a null out. Types without a record form write a 0 size field.
    virtual int WriteRecord(ParamRecord* out, const wxString& name) const = 0;
    // 0, or kParamBadText when the text does not parse: the value then stays and nothing is pushed.
    virtual int SetFromString(const wxString& text, bool notify) = 0;
    // Takes the linked flag and the value; the record must be well formed.
    virtual int ReadRecord(const ParamRecord* record) = 0;
    // Pushes the whole value to `control`, which need not be the bound one.
    virtual void UpdateControl(const wxString& name, DynamicControlInterface* control) const = 0;
    virtual void Backup() = 0;
    virtual void Restore() = 0;
    // Same type and value; unbound, not linked, no valid backup.
    virtual std::unique_ptr<ParamObject> Clone() const = 0;
    virtual bool IsEqual(const ParamObject* other) const = 0;
    // Types 12 to 15 have no configuration entry.
    virtual void WriteConfig(wxConfigBase* config, const wxString& key) const;
    // The entry as text (empty when missing) through SetFromString(text, notify = true).
    virtual int ReadConfig(wxConfigBase* config, const wxString& key);

    // Stores the control, sets linked, then takes a backup.
    void BindControl(DynamicControlInterface* control, bool releaseUnlinks);
    // Linked is cleared only when the binding asked for it.
    void UnbindControl(bool restore);
    void SetLinked(bool linked) { linked_ = linked; }
    bool IsLinked() const { return linked_; }
    DynamicControlInterface* GetControl() const { return control_; }
    bool IsLinkedAndBound() const { return linked_ && control_ != nullptr; }

    // Bytes of the name in a record, with its NUL.
    static int GetNameLength(const wxString& name);

protected:
    ParamObject() = default;

    // Pushes to the bound control when linked and bound.
    void Push(const wxString& name, int type, const void* value) const {
        if (IsLinkedAndBound()) control_->SetValue(name, type, value);
    }
    // Writes the header, name and linked flag; returns where the value goes.
    std::uint8_t* BeginRecord(ParamRecord* out, const wxString& name, int valueSize) const;
    static void WriteEmptyRecord(ParamRecord* out) { param_record::Store<std::int32_t>(param_record::Bytes(out), 0); }

private:
    DynamicControlInterface* control_ = nullptr;
    bool linked_ = false;
    bool releaseUnlinks_ = false;
};

// The parts every value type shares: the value, one backup and the record round trip.
// Derived supplies ValueSize(), EncodeValue(bytes) and DecodeValue(bytes).
template <class Derived, class T, int TypeId>
class ValueParam : public ParamObject {
public:
    using ValueType = T;
    static constexpr int kTypeId = TypeId;

    explicit ValueParam(const T& value = T()) : value_(value) {}

    int GetType() const override { return TypeId; }
    const T& GetValue() const { return value_; }
    void SetValue(const T& value) { value_ = value; }

    int GetRecordSize(const wxString& name) const override {
        return param_record::kFixedSize + GetNameLength(name) + self().ValueSize();
    }
    int WriteRecord(ParamRecord* out, const wxString& name) const override {
        if (out == nullptr) return kParamNoRecord;
        self().EncodeValue(BeginRecord(out, name, self().ValueSize()));
        return 0;
    }
    int ReadRecord(const ParamRecord* record) override {
        SetLinked(param_record::Linked(record));
        derived().DecodeValue(param_record::Value(record), param_record::ValueSize(record));
        return 0;
    }
    void UpdateControl(const wxString& name, DynamicControlInterface* control) const override {
        if (control != nullptr) control->SetValue(name, TypeId, &value_);
    }
    void Backup() override {
        backup_ = value_;
        backupValid_ = true;
    }
    void Restore() override {
        if (!backupValid_) return;
        value_ = backup_;
        backupValid_ = false;
    }
    std::unique_ptr<ParamObject> Clone() const override { return std::make_unique<Derived>(value_); }
    bool IsEqual(const ParamObject* other) const override {
        return other != nullptr && other->GetType() == TypeId &&
               static_cast<const Derived*>(other)->value_ == value_;
    }

protected:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
    Derived& derived() { return static_cast<Derived&>(*this); }

    T value_;
    T backup_{};
    bool backupValid_ = false;
};

class IntParam final : public ValueParam<IntParam, int, kParamInt> {
public:
    using ValueParam::ValueParam;
    int SetFromString(const wxString& text, bool notify) override;
    void WriteConfig(wxConfigBase* config, const wxString& key) const override;
    int ValueSize() const { return 4; }
    void EncodeValue(std::uint8_t* p) const { param_record::Store<std::int32_t>(p, value_); }
    void DecodeValue(const std::uint8_t* p, int) { value_ = param_record::Load<std::int32_t>(p); }
};

class BoolParam final : public ValueParam<BoolParam, bool, kParamBool> {
public:
    using ValueParam::ValueParam;
    // True exactly for "1", "true" and "yes"; never fails.
    int SetFromString(const wxString& text, bool notify) override;
    void WriteConfig(wxConfigBase* config, const wxString& key) const override;
    int ValueSize() const { return 1; }
    void EncodeValue(std::uint8_t* p) const { *p = value_ ? 1 : 0; }
    void DecodeValue(const std::uint8_t* p, int) { value_ = *p != 0; }
};

class DoubleParam final : public ValueParam<DoubleParam, double, kParamDouble> {
public:
    using ValueParam::ValueParam;
    int SetFromString(const wxString& text, bool notify) override;
    // Written so that it reads back exactly.
    void WriteConfig(wxConfigBase* config, const wxString& key) const override;
    int ValueSize() const { return 8; }
    void EncodeValue(std::uint8_t* p) const { param_record::Store<double>(p, value_); }
    void DecodeValue(const std::uint8_t* p, int) { value_ = param_record::Load<double>(p); }
};

class PointParam final : public ValueParam<PointParam, wxPoint, kParamPoint> {
public:
    explicit PointParam(const wxPoint& value = wxPoint(0, 0)) : ValueParam(value) {}
    int SetFromString(const wxString& text, bool notify) override;
    void WriteConfig(wxConfigBase* config, const wxString& key) const override;
    int ValueSize() const { return 8; }
    void EncodeValue(std::uint8_t* p) const;
    void DecodeValue(const std::uint8_t* p, int);
};

class SizeParam final : public ValueParam<SizeParam, wxSize, kParamSize> {
public:
    explicit SizeParam(const wxSize& value = wxSize(0, 0)) : ValueParam(value) {}
    int SetFromString(const wxString& text, bool notify) override;
    void WriteConfig(wxConfigBase* config, const wxString& key) const override;
    int ValueSize() const { return 8; }
    void EncodeValue(std::uint8_t* p) const;
    void DecodeValue(const std::uint8_t* p, int);
};

class RectParam final : public ValueParam<RectParam, wxRect, kParamRect> {
public:
    using ValueParam::ValueParam;
    int SetFromString(const wxString& text, bool notify) override;
    void WriteConfig(wxConfigBase* config, const wxString& key) const override;
    int ValueSize() const { return 16; }
    void EncodeValue(std::uint8_t* p) const;
    void DecodeValue(const std::uint8_t* p, int);
};

class ColorParam final : public ValueParam<ColorParam, wxColour, kParamColour> {
public:
    explicit ColorParam(const wxColour& value = *wxBLACK) : ValueParam(value) {}
    // Three components of 0..255; anything outside is refused, not wrapped.
    int SetFromString(const wxString& text, bool notify) override;
    void WriteConfig(wxConfigBase* config, const wxString& key) const override;
    int ValueSize() const { return 3; }
    void EncodeValue(std::uint8_t* p) const;
    void DecodeValue(const std::uint8_t* p, int);
};

class StringParam final : public ValueParam<StringParam, wxString, kParamString> {
public:
    using ValueParam::ValueParam;
    int SetFromString(const wxString& text, bool notify) override;
    void WriteConfig(wxConfigBase* config, const wxString& key) const override;
    void UpdateControl(const wxString& name, DynamicControlInterface* control) const override;
    void Restore() override;
    int ValueSize() const;
    void EncodeValue(std::uint8_t* p) const;
    void DecodeValue(const std::uint8_t* p, int size);
};

class ColorExtParam final : public ValueParam<ColorExtParam, ColorExt, kParamColorExt> {
public:
    using ValueParam::ValueParam;
    // "r,g,b,RGB,c0,c1,c2", "...,CMYK,c0,c1,c2,c3", "...,Gray,c0" or "...,LAB,c0,c1,c2";
    // numbers must fit 16 bits (read signed or unsigned).
    int SetFromString(const wxString& text, bool notify) override;
    void WriteConfig(wxConfigBase* config, const wxString& key) const override;
    bool IsEqual(const ParamObject* other) const override;
    int ValueSize() const { return 20; }
    void EncodeValue(std::uint8_t* p) const;
    void DecodeValue(const std::uint8_t* p, int);

    static wxString Format(const ColorExt& value);
    static bool Parse(const wxString& text, ColorExt* out);
};

// An owned copy of a histogram's counts and bins. No record, text or configuration form.
class HistogramParam final : public ParamObject {
public:
    static constexpr int kTypeId = kParamHistogram;
    static constexpr int kMaxChannels = 4;

    HistogramParam() = default;
    // Copies the data (a null source leaves no channels).
    explicit HistogramParam(const HistogramData* data) { CopyFrom(data); }

    int GetType() const override { return kParamHistogram; }
    int GetRecordSize(const wxString&) const override { return 0; }
    int WriteRecord(ParamRecord* out, const wxString&) const override;
    int SetFromString(const wxString&, bool) override { return 0; }
    int ReadConfig(wxConfigBase*, const wxString&) override { return 0; }
    int ReadRecord(const ParamRecord* record) override;
    void UpdateControl(const wxString& name, DynamicControlInterface* control) const override;
    // The histogram itself is never restored: only the backup flag moves.
    void Backup() override { backupValid_ = true; }
    void Restore() override { backupValid_ = false; }
    std::unique_ptr<ParamObject> Clone() const override;
    bool IsEqual(const ParamObject* other) const override;

    // Takes the counts and bins, then pushes when linked and bound. Channels beyond
    // kMaxChannels are not kept.
    void SetData(const HistogramData* data);
    // A view of the parameter's own arrays, without a dispose entry.
    HistogramData View() const;
    int GetChannelCount() const { return channelCount_; }
    int GetBinCount() const { return binCount_; }

private:
    void CopyFrom(const HistogramData* data);
    void Resize(int channels, int bins);

    bool backupValid_ = false;
    int channelCount_ = 0;
    int binCount_ = 0;
    std::vector<double> bins_[kMaxChannels];
};

// An owned table; a new one holds 2048 entries of 8 bytes, all zero.
class LUTParam final : public ParamObject {
public:
    static constexpr int kTypeId = kParamLUT;
    LUTParam();
    ~LUTParam() override;

    int GetType() const override { return kParamLUT; }
    int GetRecordSize(const wxString&) const override { return 0; }
    int WriteRecord(ParamRecord* out, const wxString&) const override;
    int SetFromString(const wxString&, bool) override { return 0; }
    int ReadConfig(wxConfigBase*, const wxString&) override { return 0; }
    // The value bytes hold a LookupTable of this process, whose data is copied in.
    int ReadRecord(const ParamRecord* record) override;
    void UpdateControl(const wxString& name, DynamicControlInterface* control) const override;
    void Backup() override;
    void Restore() override;
    std::unique_ptr<ParamObject> Clone() const override;
    bool IsEqual(const ParamObject* other) const override;

    const LookupTable& GetTable() const { return value_; }
    void SetTable(const LookupTable* table) { CopyLookupTable(&value_, table); }

private:
    bool backupValid_ = false;
    LookupTable value_;
    LookupTable backup_;
};

// A borrowed bitmap handle: never freed here. No record, text or configuration form.
class BmpHandleParam final : public ParamObject {
public:
    static constexpr int kTypeId = kParamBmpHandle;
    explicit BmpHandleParam(BitmapHandle handle = nullptr) : value_(handle) {}

    int GetType() const override { return kParamBmpHandle; }
    int GetRecordSize(const wxString&) const override { return 0; }
    int WriteRecord(ParamRecord* out, const wxString&) const override;
    int SetFromString(const wxString&, bool) override { return 0; }
    int ReadConfig(wxConfigBase*, const wxString&) override { return 0; }
    // Clears the handle and reads nothing, not even the linked flag.
    int ReadRecord(const ParamRecord*) override;
    void UpdateControl(const wxString&, DynamicControlInterface*) const override {}
    void Backup() override;
    void Restore() override;
    std::unique_ptr<ParamObject> Clone() const override { return std::make_unique<BmpHandleParam>(value_); }
    bool IsEqual(const ParamObject* other) const override;

    BitmapHandle GetValue() const { return value_; }
    void SetValue(BitmapHandle handle) { value_ = handle; }
    // A copy of the handle's picture; an empty bitmap for a null handle.
    wxBitmap GetBitmap() const;

private:
    BitmapHandle value_;
    BitmapHandle backup_ = nullptr;
    bool backupValid_ = false;
};

// An owned control point. Backup and Restore do nothing; no configuration form.
class ControlPointParam final : public ParamObject {
public:
    static constexpr int kTypeId = kParamControlPoint;
    ControlPointParam() = default;
    explicit ControlPointParam(const ControlPoint& point) : point_(std::make_unique<ControlPoint>(point)) {}

    int GetType() const override { return kParamControlPoint; }
    // 0 while the parameter holds no point.
    int GetRecordSize(const wxString& name) const override;
    int WriteRecord(ParamRecord* out, const wxString& name) const override;
    // "type,x,y,size,scale,k,v1..vk,model,r,g,b,c0,c1,c2,c3"; `notify` is ignored. A text that
    // does not parse keeps the point held before.
    int SetFromString(const wxString& text, bool notify) override;
    int ReadConfig(wxConfigBase*, const wxString&) override { return 0; }
    int ReadRecord(const ParamRecord* record) override;
    void UpdateControl(const wxString&, DynamicControlInterface*) const override {}
    void Backup() override {}
    void Restore() override {}
    std::unique_ptr<ParamObject> Clone() const override;
    // True only for the very same point object: a clone never equals its source.
    bool IsEqual(const ParamObject* other) const override;

    ControlPoint* GetPoint() const { return point_.get(); }
    void SetPoint(const ControlPoint& point) { point_ = std::make_unique<ControlPoint>(point); }

private:
    std::unique_ptr<ControlPoint> point_;
};
