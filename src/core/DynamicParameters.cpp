/*
 * Keeps a map from names, which may be dotted like "a.b.c", to owned parameter objects, and moves
 * values between callers, those objects and the controls bound to them. The typed setters create a
 * missing entry but refuse one that holds another type, so the first value stored under a name
 * fixes its type until the entry is replaced or removed. A setter stores the value first and then,
 * on request, pushes it to a control; SetIntThroughControl asks the control first and stores its
 * answer. Points and text can also reach a control bound under a shorter dotted name. Records are
 * turned into parameters by a chain of factories that runs from the most derived class down to the
 * base.
 */
#include "core/DynamicParameters.h"

// The abstract form registers the class with wxWidgets' run-time type information without a
// factory, so it cannot be created by name. The two classes below can be, which requires them to
// keep a default constructor.
wxIMPLEMENT_ABSTRACT_CLASS(DynamicParameters, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(DynamicParametersCommon, DynamicParameters);
wxIMPLEMENT_DYNAMIC_CLASS(DynamicParametersHostIPM, DynamicParametersCommon);

namespace {
// The part of a name before its last dot; empty without a dot or when the dot comes first.
wxString BeforeLastDot(const wxString& name) { return name.BeforeLast('.'); }
}  // namespace

// ---- Iterator --------------------------------------------------------------------------

ParamIterator::ParamIterator(Map::const_iterator current, Map::const_iterator end, const wxString& prefix,
                             int linkedFilter)
    : current_(current), end_(end), prefix_(prefix), linkedFilter_(linkedFilter) {
    // The first entry is tested before any step is taken, because SkipToMatch moves on by at least
    // one entry and would lose a first entry that already matches.
    if (current_ != end_ && !Matches()) SkipToMatch();
}

// A non-empty prefix decides alone and the link filter is then ignored. current_ must not be the
// end, since it is dereferenced here; callers test for that first.
bool ParamIterator::Matches() const {
    if (!prefix_.empty()) return current_->first.StartsWith(prefix_);
    if (linkedFilter_ != kAnyLink) return current_->second->IsLinked() == (linkedFilter_ == 1);
    return true;
}

// Steps past the current entry, matching or not, and stops at the next match or at the end. At the
// end it does nothing, so a further call is harmless.
void ParamIterator::SkipToMatch() {
    if (current_ == end_) return;
    ++current_;
    while (current_ != end_ && !Matches()) ++current_;
}

ParamIterator DynamicParameters::GetIterator() const {
    return ParamIterator(map_.begin(), map_.end(), wxString(), ParamIterator::kAnyLink);
}

// An empty prefix selects every entry. The test is on plain text, not on dotted components: "a.b"
// also selects "a.bc", while "a.b." selects just the names below "a.b".
ParamIterator DynamicParameters::GetPrefixIterator(const wxString& prefix) const {
    return ParamIterator(map_.begin(), map_.end(), prefix, ParamIterator::kAnyLink);
}

// Selects by IsLinked, not by whether a control is bound, so a linked parameter without a control
// counts as linked.
ParamIterator DynamicParameters::GetLinkedIterator(bool linked) const {
    return ParamIterator(map_.begin(), map_.end(), wxString(), linked ? 1 : 0);
}

// Both positions are the map's end, so the constructor skips Matches and nothing is dereferenced.
ParamIterator DynamicParameters::GetEndIterator() const {
    return ParamIterator(map_.end(), map_.end(), wxString(), ParamIterator::kAnyLink);
}

// ---- Membership ------------------------------------------------------------------------

DynamicParameters::~DynamicParameters() = default;

// The map keeps ownership. The pointer stays valid while other entries come and go, and across
// Rename, but not once this entry is replaced, removed or cleared.
ParamObject* DynamicParameters::Find(const wxString& name) const {
    const auto it = map_.find(name);
    return it == map_.end() ? nullptr : it->second.get();
}

// Takes ownership and replaces whatever the name held, of any type. The old object is destroyed,
// so pointers obtained from Find for that name become invalid.
void DynamicParameters::Store(const wxString& name, std::unique_ptr<ParamObject> param) {
    map_[name] = std::move(param);
}

bool DynamicParameters::Remove(const wxString& name) { return map_.erase(name) != 0; }

// Stores a clone, so the caller keeps its own object. Unlike the typed setters this may change the
// type held under the name. The clone is made before the old entry is destroyed, so param may be
// that very entry. Null leaves the map unchanged.
void DynamicParameters::SetParam(const wxString& name, const ParamObject* param) {
    if (param != nullptr) Store(name, param->Clone());
}

// A missing entry equals nothing: the result is false even when param is null as well.
bool DynamicParameters::IsEqual(const wxString& name, const ParamObject* param) const {
    const ParamObject* stored = Find(name);
    return param != nullptr && stored != nullptr && stored->IsEqual(param);
}

bool DynamicParameters::Rename(const wxString& oldName, const wxString& newName) {
    const auto it = map_.find(oldName);
    if (it == map_.end()) return false;
    if (oldName == newName) return true;
    // Ownership has to leave the map before the erase, which would otherwise destroy the
    // parameter. The object itself moves to the new name, so its value and its binding go with it;
    // a parameter already stored under newName is destroyed.
    std::unique_ptr<ParamObject> param = std::move(it->second);
    map_.erase(it);
    Store(newName, std::move(param));
    return true;
}

void DynamicParameters::Clear() { map_.clear(); }

// ---- Controls --------------------------------------------------------------------------

bool DynamicParameters::BindControl(const wxString& name, DynamicControlInterface* control, bool releaseUnlinks) {
    ParamObject* param = Find(name);
    if (param == nullptr) {
        // Binding to an unknown name creates an integer 0 to carry the link. That fixes the type:
        // a later SetDouble on this name returns false, while SetInt succeeds.
        Store(name, std::make_unique<IntParam>(0));
        param = Find(name);
    }
    param->BindControl(control, releaseUnlinks);
    return true;
}

// Returns true for an unknown name too, so the result does not tell whether anything was unbound.
bool DynamicParameters::UnbindControl(const wxString& name) {
    if (ParamObject* param = Find(name)) param->UnbindControl(false);
    return true;
}

// The flag is inverted on its way to the parameter: keepValues true passes false, the same
// argument the single UnbindControl uses. Entries that are linked but have no control are
// included.
void DynamicParameters::UnbindAllControls(bool keepValues) {
    for (auto& [name, param] : map_)
        if (param->IsLinked()) param->UnbindControl(!keepValues);
}

DynamicControlInterface* DynamicParameters::GetControl(const wxString& name) const {
    const ParamObject* param = Find(name);
    return param != nullptr ? param->GetControl() : nullptr;
}

void DynamicParameters::EnableControl(const wxString& name, bool enable) {
    if (DynamicControlInterface* control = GetControl(name)) control->Enable(enable);
}

void DynamicParameters::BackupAll() {
    for (auto& entry : map_) entry.second->Backup();
}

void DynamicParameters::RestoreAll() {
    for (auto& entry : map_) entry.second->Restore();
}

// ---- Typed access ----------------------------------------------------------------------

template <class P>
P* DynamicParameters::FindTyped(const wxString& name) const {
    // The type id is compared before the static_cast, which does no check of its own; each
    // parameter class must therefore report its own kTypeId. Null means either a missing entry or
    // one of another type, and callers cannot tell which.
    ParamObject* param = Find(name);
    return param != nullptr && param->GetType() == P::kTypeId ? static_cast<P*>(param) : nullptr;
}

// The common path of most typed setters. False means one thing here: the name holds another type,
// and the stored value is left as it was.
template <class P>
bool DynamicParameters::SetTyped(const wxString& name, const typename P::ValueType& value, bool notify) {
    ParamObject* stored = Find(name);
    // A new entry has no control yet, so it is stored without looking at notify.
    if (stored == nullptr) {
        Store(name, std::make_unique<P>(value));
        return true;
    }
    if (stored->GetType() != P::kTypeId) return false;
    auto* param = static_cast<P*>(stored);
    param->SetValue(value);
    // The value is stored before the push, so a control that reads the parameter back while it
    // updates finds the new value.
    if (notify && param->IsLinkedAndBound()) param->UpdateControl(name, param->GetControl());
    return true;
}

// Parses text into a parameter of type P without notifying a control; SetFromString reports
// success as 0, which becomes true here.
template <class P>
bool DynamicParameters::SetTypedFromString(const wxString& name, const wxString& text) {
    ParamObject* stored = Find(name);
    if (stored == nullptr) {
        auto param = std::make_unique<P>();
        // The text is parsed into a temporary before anything is stored, so bad text for an
        // unknown name creates no entry.
        if (param->SetFromString(text, false) != 0) return false;
        Store(name, std::move(param));
        return true;
    }
    if (stored->GetType() != P::kTypeId) return false;
    return stored->SetFromString(text, false) == 0;
}

namespace {
// Writes *out just when the typed lookup succeeded, and the getters build on that: they preset a
// default that survives a missing or mistyped entry. out must not be null when the parameter
// exists.
template <class P, class T>
bool ReadTyped(const P* param, T* out) {
    if (param == nullptr) return false;
    *out = param->GetValue();
    return true;
}
}  // namespace

bool DynamicParameters::ReadInt(const wxString& name, int* out) const { return ReadTyped(FindTyped<IntParam>(name), out); }
// Gives 0 for a missing entry, for one of another type and for a stored 0; use ReadInt where these
// must be told apart. The other plain getters work alike with their own defaults.
int DynamicParameters::GetInt(const wxString& name) const {
    int value = 0;
    ReadInt(name, &value);
    return value;
}
bool DynamicParameters::SetInt(const wxString& name, int value, bool notify) { return SetTyped<IntParam>(name, value, notify); }
bool DynamicParameters::SetIntFromString(const wxString& name, const wxString& text) {
    return SetTypedFromString<IntParam>(name, text);
}

bool DynamicParameters::ReadBool(const wxString& name, bool* out) const { return ReadTyped(FindTyped<BoolParam>(name), out); }
bool DynamicParameters::GetBool(const wxString& name) const {
    bool value = false;
    ReadBool(name, &value);
    return value;
}
bool DynamicParameters::SetBool(const wxString& name, bool value, bool notify) {
    return SetTyped<BoolParam>(name, value, notify);
}
bool DynamicParameters::SetBoolFromString(const wxString& name, const wxString& text) {
    return SetTypedFromString<BoolParam>(name, text);
}

bool DynamicParameters::ReadDouble(const wxString& name, double* out) const {
    return ReadTyped(FindTyped<DoubleParam>(name), out);
}
double DynamicParameters::GetDouble(const wxString& name) const {
    double value = 0.0;
    ReadDouble(name, &value);
    return value;
}
bool DynamicParameters::SetDouble(const wxString& name, double value, bool notify) {
    return SetTyped<DoubleParam>(name, value, notify);
}
bool DynamicParameters::SetDoubleFromString(const wxString& name, const wxString& text) {
    return SetTypedFromString<DoubleParam>(name, text);
}

bool DynamicParameters::ReadColour(const wxString& name, wxColour* out) const {
    return ReadTyped(FindTyped<ColorParam>(name), out);
}
wxColour DynamicParameters::GetColour(const wxString& name) const {
    wxColour value = *wxBLACK;
    ReadColour(name, &value);
    return value;
}
bool DynamicParameters::SetColour(const wxString& name, const wxColour& value, bool notify) {
    return SetTyped<ColorParam>(name, value, notify);
}
bool DynamicParameters::SetColourFromString(const wxString& name, const wxString& text) {
    return SetTypedFromString<ColorParam>(name, text);
}

bool DynamicParameters::ReadColorExt(const wxString& name, ColorExt* out) const {
    const ColorExtParam* param = FindTyped<ColorExtParam>(name);
    if (param == nullptr) return false;
    // A null out is accepted here, which turns the call into a test for presence and type.
    if (out != nullptr) *out = param->GetValue();
    return true;
}
bool DynamicParameters::SetColorExt(const wxString& name, const ColorExt* value, bool notify) {
    // A null value stores a default-constructed ColorExt; it does not leave the old value in
    // place.
    return SetTyped<ColorExtParam>(name, value != nullptr ? *value : ColorExt{}, notify);
}
bool DynamicParameters::SetColorExtFromString(const wxString& name, const wxString& text) {
    return SetTypedFromString<ColorExtParam>(name, text);
}

bool DynamicParameters::ReadPoint(const wxString& name, wxPoint* out) const {
    return ReadTyped(FindTyped<PointParam>(name), out);
}
wxPoint DynamicParameters::GetPoint(const wxString& name) const {
    wxPoint value(0, 0);
    ReadPoint(name, &value);
    return value;
}
// Does not use SetTyped because an unlinked point may be reported to a control bound to one of its
// ancestors. A point that has just been created notifies no one.
bool DynamicParameters::SetPoint(const wxString& name, const wxPoint& value, bool notify) {
    ParamObject* stored = Find(name);
    if (stored == nullptr) {
        Store(name, std::make_unique<PointParam>(value));
        return true;
    }
    if (stored->GetType() != kParamPoint) return false;
    auto* param = static_cast<PointParam*>(stored);
    param->SetValue(value);
    if (!notify) return true;
    // IsLinked is tested rather than IsLinkedAndBound, so that a linked point without a control
    // ends the search here and its value does not go to an ancestor's control.
    if (param->IsLinked()) {
        // A linked point answers for itself, even while no control is bound.
        if (param->GetControl() != nullptr) param->GetControl()->SetValue(name, kParamPoint, &value);
        return true;
    }
    // Every proper ancestor, down to the first component.
    for (wxString candidate = name; candidate.Contains(".");) {
        // For "a.b.c" this tries "a.b" and then "a", which has no dot and so ends the loop. The
        // nearest bound ancestor wins.
        candidate = BeforeLastDot(candidate);
        const ParamObject* ancestor = Find(candidate);
        if (ancestor != nullptr && ancestor->IsLinkedAndBound()) {
            // The control receives the point's full name, not the ancestor's, so it can tell which
            // of the points below it has changed.
            ancestor->GetControl()->SetValue(name, kParamPoint, &value);
            break;
        }
    }
    return true;
}
bool DynamicParameters::SetPointFromString(const wxString& name, const wxString& text) {
    return SetTypedFromString<PointParam>(name, text);
}

bool DynamicParameters::ReadSize(const wxString& name, wxSize* out) const {
    return ReadTyped(FindTyped<SizeParam>(name), out);
}
wxSize DynamicParameters::GetSize(const wxString& name) const {
    wxSize value(0, 0);
    ReadSize(name, &value);
    return value;
}
// Takes no notify flag and passes false, so a bound control does not hear of the change from here;
// SetRect does the same.
bool DynamicParameters::SetSize(const wxString& name, const wxSize& value) {
    return SetTyped<SizeParam>(name, value, false);
}
bool DynamicParameters::SetSizeFromString(const wxString& name, const wxString& text) {
    return SetTypedFromString<SizeParam>(name, text);
}

bool DynamicParameters::ReadRect(const wxString& name, wxRect* out) const {
    return ReadTyped(FindTyped<RectParam>(name), out);
}
wxRect DynamicParameters::GetRect(const wxString& name) const {
    wxRect value(0, 0, 0, 0);
    ReadRect(name, &value);
    return value;
}
bool DynamicParameters::SetRect(const wxString& name, const wxRect& value) {
    return SetTyped<RectParam>(name, value, false);
}
bool DynamicParameters::SetRectFromString(const wxString& name, const wxString& text) {
    return SetTypedFromString<RectParam>(name, text);
}

bool DynamicParameters::ReadString(const wxString& name, wxString* out) const {
    return ReadTyped(FindTyped<StringParam>(name), out);
}
wxString DynamicParameters::GetString(const wxString& name) const {
    wxString value;
    ReadString(name, &value);
    return value;
}
bool DynamicParameters::SetString(const wxString& name, const wxString& value, bool notify) {
    ParamObject* stored = Find(name);
    if (stored == nullptr) {
        Store(name, std::make_unique<StringParam>(value));
        return true;
    }
    if (stored->GetType() != kParamString) return false;
    // The text is handed over with notification off and the control is updated separately below,
    // so it is told once at most.
    stored->SetFromString(value, false);
    if (notify && stored->IsLinkedAndBound()) stored->UpdateControl(name, stored->GetControl());
    return true;
}

// Hands out the parameter's own pointer rather than a copy, so changes made through it bypass
// SetControlPoint. False also covers a parameter of the right type that holds no point; a null out
// is accepted.
bool DynamicParameters::ReadControlPoint(const wxString& name, ControlPoint** out) const {
    const ControlPointParam* param = FindTyped<ControlPointParam>(name);
    if (param == nullptr || param->GetPoint() == nullptr) return false;
    if (out != nullptr) *out = param->GetPoint();
    return true;
}
ControlPoint* DynamicParameters::GetControlPoint(const wxString& name) const {
    const ControlPointParam* param = FindTyped<ControlPointParam>(name);
    return param != nullptr ? param->GetPoint() : nullptr;
}
bool DynamicParameters::SetControlPoint(const wxString& name, const ControlPoint* point) {
    // Null is refused before the lookup, so it neither creates nor alters an entry. SetColorExt,
    // SetHistogram and SetLUT accept null instead.
    if (point == nullptr) return false;
    ParamObject* stored = Find(name);
    if (stored == nullptr) {
        Store(name, std::make_unique<ControlPointParam>(*point));
        return true;
    }
    if (stored->GetType() != kParamControlPoint) return false;
    static_cast<ControlPointParam*>(stored)->SetPoint(*point);
    return true;
}
bool DynamicParameters::SetControlPointFromString(const wxString& name, const wxString& text) {
    return SetTypedFromString<ControlPointParam>(name, text);
}

bool DynamicParameters::ReadBmpHandle(const wxString& name, BitmapHandle* out) const {
    return ReadTyped(FindTyped<BmpHandleParam>(name), out);
}
BitmapHandle DynamicParameters::GetBmpHandle(const wxString& name) const {
    BitmapHandle handle = nullptr;
    ReadBmpHandle(name, &handle);
    return handle;
}
// A missing or mistyped entry gives a default-constructed wxBitmap, so check IsOk() before using
// the result.
wxBitmap DynamicParameters::GetBitmap(const wxString& name) const {
    const BmpHandleParam* param = FindTyped<BmpHandleParam>(name);
    return param != nullptr ? param->GetBitmap() : wxBitmap();
}
bool DynamicParameters::SetBmpHandle(const wxString& name, BitmapHandle handle) {
    ParamObject* stored = Find(name);
    if (stored == nullptr) {
        Store(name, std::make_unique<BmpHandleParam>(handle));
        return true;
    }
    if (stored->GetType() != kParamBmpHandle) return false;
    static_cast<BmpHandleParam*>(stored)->SetValue(handle);
    return true;
}

bool DynamicParameters::SetHistogram(const wxString& name, const HistogramData* data) {
    ParamObject* stored = Find(name);
    if (stored == nullptr) {
        // Null still creates the entry, with empty data, so the name exists with the histogram
        // type afterwards. For an existing histogram the null is passed on to SetData.
        if (data != nullptr) {
            Store(name, std::make_unique<HistogramParam>(data));
        } else {
            const HistogramData empty{4, 256, {}, nullptr};  // no arrays: zero bins
            Store(name, std::make_unique<HistogramParam>(&empty));
        }
        return true;
    }
    if (stored->GetType() != kParamHistogram) return false;
    static_cast<HistogramParam*>(stored)->SetData(data);
    return true;
}

bool DynamicParameters::ReadLUT(const wxString& name, LookupTable* out) const {
    const LUTParam* param = FindTyped<LUTParam>(name);
    if (param == nullptr) return false;
    // The caller gets a copy made by CopyLookupTable, not a pointer into the parameter.
    CopyLookupTable(out, &param->GetTable());
    return true;
}
bool DynamicParameters::SetLUT(const wxString& name, const LookupTable* table) {
    ParamObject* stored = Find(name);
    if (stored == nullptr) {
        auto param = std::make_unique<LUTParam>();
        // With a null table a new entry keeps the table its constructor gave it, and an existing
        // one further down keeps its current table; both cases return true.
        if (table != nullptr) param->SetTable(table);
        Store(name, std::move(param));
        return true;
    }
    if (stored->GetType() != kParamLUT) return false;
    if (table != nullptr) static_cast<LUTParam*>(stored)->SetTable(table);
    return true;
}

// ---- Text and controls -----------------------------------------------------------------

void DynamicParameters::PushViaAncestors(const wxString& name, const ParamObject& changed) const {
    // The search starts at the name itself, then climbs. The dot test comes after the shortening,
    // so a candidate without a dot is tried only if it is the name passed in: for "a.b.c" the
    // candidates are "a.b.c" and "a.b".
    wxString candidate = name;
    do {
        const ParamObject* holder = Find(candidate);
        if (holder != nullptr && holder->IsLinkedAndBound()) {
            // The changed parameter supplies the value and the full name, while the holder merely
            // lends its control. Returning here keeps the update to the nearest bound control.
            changed.UpdateControl(name, holder->GetControl());
            return;
        }
        candidate = BeforeLastDot(candidate);
    } while (candidate.Contains("."));
}

// Works on a parameter of any type but does not create one, since text alone does not tell the
// type; an unknown name gives false.
bool DynamicParameters::SetFromString(const wxString& name, const wxString& text, bool notify, bool viaAncestor) {
    ParamObject* param = Find(name);
    if (param == nullptr) return false;
    // With viaAncestor the parameter's own notification is switched off, because PushViaAncestors
    // starts with this same parameter and would otherwise tell its control twice. Text that fails
    // to parse returns before any push.
    if (param->SetFromString(text, notify && !viaAncestor) != 0) return false;
    if (notify && viaAncestor) PushViaAncestors(name, *param);
    return true;
}

void DynamicParameters::SetIntThroughControl(const wxString& name, int value) {
    IntParam* param = FindTyped<IntParam>(name);
    // Without a bound control nothing happens at all, not even a plain store; use SetInt for that.
    if (param == nullptr || !param->IsLinkedAndBound()) return;
    DynamicControlInterface* control = param->GetControl();
    control->SetValue(name, kParamInt, &value);
    int answer = 0;
    // What is stored is the control's answer, which may differ from the request: if 150 is sent
    // and the control reports 100, the parameter becomes 100. If the control delivers no integer,
    // the old value stays.
    if (control->GetValue(name, kParamInt, &answer)) param->SetValue(answer);
}

// ---- Record factories ------------------------------------------------------------------

std::unique_ptr<ParamObject> DynamicParameters::CreateFromRecord(const ParamRecord*) const { return nullptr; }

// Creates an empty parameter of the record's type and lets it read its own content. Types not
// listed go to the base factory, which returns null, so callers must be ready for a null result.
std::unique_ptr<ParamObject> DynamicParametersCommon::CreateFromRecord(const ParamRecord* record) const {
    std::unique_ptr<ParamObject> param;
    switch (param_record::Type(record)) {
        case kParamInt: param = std::make_unique<IntParam>(); break;
        case kParamBool: param = std::make_unique<BoolParam>(); break;
        case kParamDouble: param = std::make_unique<DoubleParam>(); break;
        case kParamPoint: param = std::make_unique<PointParam>(); break;
        case kParamSize: param = std::make_unique<SizeParam>(); break;
        case kParamRect: param = std::make_unique<RectParam>(); break;
        case kParamColour: param = std::make_unique<ColorParam>(); break;
        case kParamString: param = std::make_unique<StringParam>(); break;
        case kParamControlPoint: param = std::make_unique<ControlPointParam>(); break;
        case kParamColorExt: param = std::make_unique<ColorExtParam>(); break;
        default: return DynamicParameters::CreateFromRecord(record);
    }
    param->ReadRecord(record);
    return param;
}

// Adds two types to the common set and passes the rest down. A histogram record is handled at no
// level and ends as null.
std::unique_ptr<ParamObject> DynamicParametersHostIPM::CreateFromRecord(const ParamRecord* record) const {
    std::unique_ptr<ParamObject> param;
    switch (param_record::Type(record)) {
        // Returned at once, without ReadRecord: the record contributes just the type, and the
        // handle has to be set afterwards with SetBmpHandle.
        case kParamBmpHandle: return std::make_unique<BmpHandleParam>();
        case kParamLUT: param = std::make_unique<LUTParam>(); break;
        default: return DynamicParametersCommon::CreateFromRecord(record);
    }
    param->ReadRecord(record);
    return param;
}
