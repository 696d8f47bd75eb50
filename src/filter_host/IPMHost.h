// The host's side of the filter-module interface: the host block a filter receives, over
// the application's parameter set. Every name a filter uses is qualified with the
// filter's class id, so two filters' "slider1val" are two parameters.
// Host side only: it uses the parameter set's wx types; nothing in the module includes it.
#pragma once

#include <map>

#include <wx/string.h>

#include "filter_interface/FilterInterface.h"

class DynamicParameters;
class wxBitmap;
struct HostFilterRecord;

// Turns a module bitmap into the shared bitmap the panels draw; the windows side installs
// it once the toolkit runs. Without one, bitmap parameters hold null.
using ResourceBitmapConverter = const wxBitmap* (*)(HBITMAP);
void SetResourceBitmapConverter(ResourceBitmapConverter converter);

class IPMHost {
public:
    IPMHost(HostFilterRecord* progressSink, const wxString& prefix, DynamicParameters* parameters);
    virtual ~IPMHost() = default;
    IPMHost(const IPMHost&) = delete;
    IPMHost& operator=(const IPMHost&) = delete;

    HostInterface* GetInterface() { return &interface_; }
    wxString QualifyName(const char* name) const;

    // Behind the parameter table: IPM_NO_HOST without a parameter set; getters
    // IPM_PARAM_NOT_FOUND for a missing name or another type.
    int GetInt(const char* name, int* out) const;
    int SetInt(const char* name, int value);
    int GetDouble(const char* name, double* out) const;
    int SetDouble(const char* name, double value);
    int GetBool(const char* name, int* out) const;
    int SetBool(const char* name, int flag);
    int GetColor(const char* name, double out[3]) const;
    int SetColor(const char* name, const double in[3]);
    int GetPoint(const char* name, int out[2]) const;
    int SetPoint(const char* name, const int in[2]);
    int SetHistogram(const char* name, const HistogramData* h);
    int GetLut(const char* name, LookupTable* out) const;
    int SetLut(const char* name, const LookupTable* table);
    int GetBitmap(const char* name, HBITMAP* out) const;
    int SetBitmap(const char* name, HBITMAP bitmap);
    int SetString(const char* name, const char* text);
    // The reserved entries: only the host checks run.
    int Reserved(bool getter) const;

    void ReportProgress(int done, int total);
    bool IsAbortRequested() const { return false; }  // a running filter is never interrupted

private:
    HostInterface interface_;
    void* progressUser_ = nullptr;
    int progressLow_ = 0, progressHigh_ = 0;
    wxString prefix_;
    DynamicParameters* parameters_;
    HostFilterRecord* progressSink_;
    std::map<wxString, HBITMAP> bitmaps_;  // what each bitmap parameter was set from
};
