// The named parameter set: dotted names ("classid.control" or "classid.control.part")
// mapped to owned, typed parameters, with typed access, control binding, backup and
// restore of every value, iteration by prefix or binding, and the flat block and
// quick-save slot forms.
#pragma once

#include <map>
#include <memory>

#include <wx/bitmap.h>
#include <wx/object.h>
#include <wx/string.h>

#include "core/ParamObject.h"

class wxConfigBase;
struct ParameterBlock;

// One entry of the set as an iterator shows it.
struct ParamEntry {
    const wxString& name;
    ParamObject* param;
};

class ParamIterator {
    using Map = std::map<wxString, std::unique_ptr<ParamObject>>;

public:
    ParamEntry GetEntry() const { return {current_->first, current_->second.get()}; }
    const wxString& GetName() const { return current_->first; }
    ParamObject* GetParam() const { return current_->second.get(); }
    // To the next parameter that passes the filters.
    ParamIterator& operator++() {
        SkipToMatch();
        return *this;
    }
    friend bool operator==(const ParamIterator& a, const ParamIterator& b) { return a.current_ == b.current_; }
    friend bool operator!=(const ParamIterator& a, const ParamIterator& b) { return a.current_ != b.current_; }

private:
    friend class DynamicParameters;
    static constexpr int kAnyLink = -1;

    ParamIterator(Map::const_iterator current, Map::const_iterator end, const wxString& prefix, int linkedFilter);
    bool Matches() const;
    void SkipToMatch();

    Map::const_iterator current_;
    Map::const_iterator end_;
    wxString prefix_;  // empty: no prefix filter
    int linkedFilter_;  // -1 any, 1 linked only, 0 unlinked only
};

class DynamicParameters : public wxObject {
public:
    DynamicParameters() = default;
    ~DynamicParameters() override;
    DynamicParameters(const DynamicParameters&) = delete;
    DynamicParameters& operator=(const DynamicParameters&) = delete;

    // ---- Membership ----
    std::size_t GetCount() const { return map_.size(); }
    bool Has(const wxString& name) const { return map_.count(name) != 0; }
    // The stored parameter, still owned by the set; null when missing.
    ParamObject* Find(const wxString& name) const;
    bool Remove(const wxString& name);
    // Stores a clone of param, replacing whatever the name held; a null param changes nothing.
    void SetParam(const wxString& name, const ParamObject* param);
    bool IsEqual(const wxString& name, const ParamObject* param) const;
    // Replaces any parameter already stored under the new name.
    bool Rename(const wxString& oldName, const wxString& newName);
    void Clear();

    // ---- Controls ----
    // A missing name first gets an IntParam 0. Always true.
    bool BindControl(const wxString& name, DynamicControlInterface* control, bool releaseUnlinks);
    bool UnbindControl(const wxString& name);
    void UnbindAllControls(bool keepValues);
    DynamicControlInterface* GetControl(const wxString& name) const;
    void EnableControl(const wxString& name, bool enable);
    void BackupAll();
    void RestoreAll();

    // ---- Typed access ----
    // Readers: false, output untouched, when the name is missing or holds another type.
    // Getters: the value, or the type's default. Setters create a missing name (unlinked,
    // nothing pushed) and answer false, changing nothing, for a name of another type.
    // Setters from text answer false too when the text does not parse; they create nothing then.
    bool ReadInt(const wxString& name, int* out) const;
    int GetInt(const wxString& name) const;
    bool SetInt(const wxString& name, int value, bool notify);
    bool SetIntFromString(const wxString& name, const wxString& text);

    bool ReadBool(const wxString& name, bool* out) const;
    bool GetBool(const wxString& name) const;
    bool SetBool(const wxString& name, bool value, bool notify);
    bool SetBoolFromString(const wxString& name, const wxString& text);

    bool ReadDouble(const wxString& name, double* out) const;
    double GetDouble(const wxString& name) const;
    bool SetDouble(const wxString& name, double value, bool notify);
    bool SetDoubleFromString(const wxString& name, const wxString& text);

    bool ReadColour(const wxString& name, wxColour* out) const;
    wxColour GetColour(const wxString& name) const;  // black, alpha 255, by default
    bool SetColour(const wxString& name, const wxColour& value, bool notify);
    bool SetColourFromString(const wxString& name, const wxString& text);

    // A null out only tests the type.
    bool ReadColorExt(const wxString& name, ColorExt* out) const;
    // A null value sets every field 0.
    bool SetColorExt(const wxString& name, const ColorExt* value, bool notify);
    bool SetColorExtFromString(const wxString& name, const wxString& text);

    bool ReadPoint(const wxString& name, wxPoint* out) const;
    wxPoint GetPoint(const wxString& name) const;
    // With notify the point reaches its own control when linked, else the control of the
    // nearest linked and bound ancestor name.
    bool SetPoint(const wxString& name, const wxPoint& value, bool notify);
    bool SetPointFromString(const wxString& name, const wxString& text);

    bool ReadSize(const wxString& name, wxSize* out) const;
    wxSize GetSize(const wxString& name) const;
    bool SetSize(const wxString& name, const wxSize& value);  // never pushes
    bool SetSizeFromString(const wxString& name, const wxString& text);

    bool ReadRect(const wxString& name, wxRect* out) const;
    wxRect GetRect(const wxString& name) const;
    bool SetRect(const wxString& name, const wxRect& value);  // never pushes
    bool SetRectFromString(const wxString& name, const wxString& text);

    bool ReadString(const wxString& name, wxString* out) const;
    wxString GetString(const wxString& name) const;
    bool SetString(const wxString& name, const wxString& value, bool notify);

    // True when a point is held; *out (if given) then points at the set's own point.
    bool ReadControlPoint(const wxString& name, ControlPoint** out) const;
    ControlPoint* GetControlPoint(const wxString& name) const;
    // Stores a copy; a null point is refused.
    bool SetControlPoint(const wxString& name, const ControlPoint* point);
    bool SetControlPointFromString(const wxString& name, const wxString& text);

    bool ReadBmpHandle(const wxString& name, BitmapHandle* out) const;
    BitmapHandle GetBmpHandle(const wxString& name) const;
    wxBitmap GetBitmap(const wxString& name) const;
    bool SetBmpHandle(const wxString& name, BitmapHandle handle);  // never pushes

    // A null histogram on a missing name holds 4 channels of 256 zero bins.
    bool SetHistogram(const wxString& name, const HistogramData* data);

    bool ReadLUT(const wxString& name, LookupTable* out) const;
    // A null table on a missing name holds 2048 zero entries of 8 bytes; on an existing one it is ignored.
    bool SetLUT(const wxString& name, const LookupTable* table);

    // ---- Text and controls ----
    // False for a missing name (nothing is created) or a text that does not parse. With
    // notify and viaAncestor the value goes to the first linked and bound control among the
    // name and its dotted ancestors; with notify alone the parameter pushes by itself.
    bool SetFromString(const wxString& name, const wxString& text, bool notify, bool viaAncestor);
    // The value goes through a linked and bound IntParam's control and comes back from it.
    void SetIntThroughControl(const wxString& name, int value);

    // ---- Iteration (the set must not gain or lose names meanwhile) ----
    ParamIterator GetIterator() const;
    ParamIterator GetPrefixIterator(const wxString& prefix) const;
    ParamIterator GetLinkedIterator(bool linked) const;
    ParamIterator GetEndIterator() const;

    // ---- Records, blocks, quick-save slots ----
    // The parameter a record describes, or null for a type this set does not make.
    virtual std::unique_ptr<ParamObject> CreateFromRecord(const ParamRecord* record) const;

    // Replaces *block with the records of every parameter whose name starts with prefix.
    void WriteBlock(const wxString& prefix, ParameterBlock** block) const;
    bool ReadBlock(const ParameterBlock* block, bool notify);
    // False when a record was refused: types 12, 13 and 14 are skipped, and a record that
    // runs past the block ends the walk.
    bool ApplyRecords(const ParameterBlock* block, bool notify);

    // The filter's parameters as configuration entries "filterid[slot].fullname".
    void SaveSlot(const wxString& filterId, const wxString& slot, wxConfigBase* config) const;
    void LoadSlot(const wxString& filterId, const wxString& slot, wxConfigBase* config);
    void DeleteSlot(const wxString& filterId, const wxString& slot, wxConfigBase* config) const;

protected:
    using Map = std::map<wxString, std::unique_ptr<ParamObject>>;

private:
    template <class P>
    P* FindTyped(const wxString& name) const;
    template <class P>
    bool SetTyped(const wxString& name, const typename P::ValueType& value, bool notify);
    template <class P>
    bool SetTypedFromString(const wxString& name, const wxString& text);
    void Store(const wxString& name, std::unique_ptr<ParamObject> param);
    // Pushes `changed` (stored under `name`) to the first linked and bound control among
    // the name and its ancestors that still contain a dot.
    void PushViaAncestors(const wxString& name, const ParamObject& changed) const;

    Map map_;

    wxDECLARE_ABSTRACT_CLASS(DynamicParameters);
};

// Makes every value type but histograms, tables and bitmap handles from records.
class DynamicParametersCommon : public DynamicParameters {
public:
    std::unique_ptr<ParamObject> CreateFromRecord(const ParamRecord* record) const override;

private:
    wxDECLARE_DYNAMIC_CLASS(DynamicParametersCommon);
};

// The application's set: also makes tables and (empty) bitmap handles from records.
class DynamicParametersHostIPM : public DynamicParametersCommon {
public:
    std::unique_ptr<ParamObject> CreateFromRecord(const ParamRecord* record) const override;

private:
    wxDECLARE_DYNAMIC_CLASS(DynamicParametersHostIPM);
};
