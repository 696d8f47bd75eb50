/*
 * Offers a filter its table of host functions and answers its parameter calls from a
 * DynamicParameters set. A call arrives at a plain function, which finds the IPMHost through the
 * interface's context; for parameters, ParamEntry checks the host and the name and runs the
 * matching member under CallGuarded. The member puts the prefix before the name, reads or writes
 * the set and turns the outcome into a status. Progress and abort requests find the host the same
 * way but bypass ParamEntry.
 */
#include "filter_host/IPMHost.h"

#include <atomic>
#include <cstring>

#include "core/DynamicParameters.h"
#include "core/HostFilterRecord.h"
#include "filter_host/ImageServices.h"
#include "filter_interface/Guard.h"

namespace {

// One converter serves every host in the process. It is atomic so that it can be set on one thread
// while SetBitmap reads it on another.
std::atomic<ResourceBitmapConverter> gBitmapConverter{nullptr};

// Labelled entry points call this first; it does nothing.
void HostTrace(const char*) {}

// Null text becomes an empty string, and so does text that is not valid UTF-8.
wxString FromMultibyte(const char* text) { return text != nullptr ? wxString::FromUTF8(text) : wxString(); }

// The cast is exact because the constructor stores its own IPMHost pointer as the context.
IPMHost* HostOf(HostInterface* h) { return h != nullptr ? static_cast<IPMHost*>(h->context) : nullptr; }

// The common rule of the parameter entries: no context, IPM_NO_HOST; else the host's
// operation, with nothing thrown past the table.
template <class Body>
int ParamEntry(HostInterface* h, const char* name, Body&& body) {
    // The host is checked before the name, so a call lacking both answers IPM_NO_HOST.
    IPMHost* host = HostOf(h);
    if (host == nullptr) return IPM_NO_HOST;
    if (name == nullptr) return IPM_PARAM_NOT_FOUND;
    return CallGuarded([&] { return body(*host); });
}

// The pattern for the entries that follow: a plain function of the table's signature, whose lambda
// passes the typed arguments to the member of the same purpose.
int GetIntPar(HostInterface* h, const char* n, int* out) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.GetInt(n, out); });
}
int SetIntPar(HostInterface* h, const char* n, int v) {
    HostTrace("setintpar");
    return ParamEntry(h, n, [&](IPMHost& x) { return x.SetInt(n, v); });
}
int GetDoublePar(HostInterface* h, const char* n, double* out) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.GetDouble(n, out); });
}
int SetDoublePar(HostInterface* h, const char* n, double v) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.SetDouble(n, v); });
}
int GetBoolPar(HostInterface* h, const char* n, int* out) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.GetBool(n, out); });
}
int SetBoolPar(HostInterface* h, const char* n, int v) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.SetBool(n, v); });
}
int GetColorPar(HostInterface* h, const char* n, double* out) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.GetColor(n, out); });
}
int SetColorPar(HostInterface* h, const char* n, const double* in) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.SetColor(n, in); });
}
int GetPointPar(HostInterface* h, const char* n, int* out) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.GetPoint(n, out); });
}
int SetPointPar(HostInterface* h, const char* n, const int* in) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.SetPoint(n, in); });
}
int SetHistogramPar(HostInterface* h, const char* n, const HistogramData* d) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.SetHistogram(n, d); });
}
int GetLutPar(HostInterface* h, const char* n, LookupTable* out) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.GetLut(n, out); });
}
int SetLutPar(HostInterface* h, const char* n, const LookupTable* t) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.SetLut(n, t); });
}
int GetBitmapPar(HostInterface* h, const char* n, HBITMAP* out) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.GetBitmap(n, out); });
}
int SetBitmapPar(HostInterface* h, const char* n, HBITMAP b) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.SetBitmap(n, b); });
}
int SetStringPar(HostInterface* h, const char* n, const char* text) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.SetString(n, text); });
}
// Strings and histograms are not read back; the reserved slots only check the host.
int GetUnreadPar(HostInterface* h, const char* n, void*) {
    // Answers IPM_PARAM_NOT_FOUND even for a name that was set before, and leaves the caller's
    // output untouched.
    return ParamEntry(h, n, [&](IPMHost& x) { return x.Reserved(true); });
}
// Reports success when a host and a parameter set are there, but stores nothing.
int SetReservedPar(HostInterface* h, const char* n, std::intptr_t) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.Reserved(false); });
}
int GetReserved3Par(HostInterface* h, const char* n, std::intptr_t, std::intptr_t) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.Reserved(true); });
}
int SetReserved3Par(HostInterface* h, const char* n, std::intptr_t, std::intptr_t) {
    return ParamEntry(h, n, [&](IPMHost& x) { return x.Reserved(false); });
}
// Succeeds without looking at the host, and hands no data back.
int GetImageInfoData(HostInterface*) {
    HostTrace("getimageinfodata");
    return IPM_OK;
}

// Entries are matched to the fields by position. Several share a signature, such as GetIntPar and
// GetBoolPar, so swapping them would still compile and send calls to the wrong type.
constexpr ParameterTable kParameterTable{
    1,           GetIntPar,       SetIntPar,    GetDoublePar,    SetDoublePar,   GetBoolPar,
    SetBoolPar,  GetColorPar,     SetColorPar,  GetPointPar,     SetPointPar,    GetUnreadPar,
    SetReservedPar, GetUnreadPar, SetHistogramPar, GetLutPar,    SetLutPar,      GetBitmapPar,
    SetBitmapPar, GetUnreadPar,   SetStringPar, GetUnreadPar,    SetReservedPar, GetReserved3Par,
    SetReserved3Par, GetImageInfoData, GetUnreadPar, SetReservedPar, nullptr};

// Memory, file and profile services are offered by name only: allocate gives no memory,
// files open nothing, and there is no colour profile.
int Allocate(...) { HostTrace("allocate"); return 0; }
int Free(...) { HostTrace("free"); return 0; }
constexpr MemoryTable kMemoryTable{1, Allocate, Free, {}};
// The variadic form lets one function fill every slot of the file and profile tables; its
// arguments are never read.
int FileStub(...) { return 0; }
constexpr FileTable kFileTable{1, FileStub, FileStub, FileStub, FileStub, FileStub, FileStub, FileStub, FileStub};
constexpr ProfileTable kProfileTable{FileStub, FileStub};

// Without a host the report is dropped.
void SetProgress(HostInterface* h, int done, int total) {
    HostTrace("setprogress");
    if (IPMHost* host = HostOf(h)) host->ReportProgress(done, total);
}

std::uint8_t CheckAbort(HostInterface* h) {
    HostTrace("checkabort");
    IPMHost* host = HostOf(h);
    // With no host to ask, the answer is to abort, so a filter that polls this does not go on
    // working for nobody.
    return host == nullptr ? 1 : host->IsAbortRequested() ? 1 : 0;
}

}  // namespace

// Takes effect for all hosts from their next SetBitmap on. With null, SetBitmap hands the
// parameter set a null handle.
void SetResourceBitmapConverter(ResourceBitmapConverter converter) { gBitmapConverter.store(converter); }

// The interface stores this object's address, so it works only while the host lives and stays in
// place; the table in a copy would still lead back to the first host.
IPMHost::IPMHost(HostFilterRecord* progressSink, const wxString& prefix, DynamicParameters* parameters)
    : interface_{1,          this,        kHostId,      SetProgress,        CheckAbort,
                 &kParameterTable, &kMemoryTable, &kFileTable, HostImageServices(), &kProfileTable},
      prefix_(prefix),
      parameters_(parameters),
      progressSink_(progressSink) {}

// With prefix Blur, Radius becomes Blur.Radius; an empty prefix adds no dot, so the name is used
// as given.
wxString IPMHost::QualifyName(const char* name) const {
    const wxString n = FromMultibyte(name);
    return prefix_.empty() ? n : prefix_ + "." + n;
}

// The getters tell two failures apart: IPM_NO_HOST when there is no parameter set at all,
// IPM_PARAM_NOT_FOUND when the set cannot supply the value.
int IPMHost::GetInt(const char* name, int* out) const {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    return parameters_->ReadInt(QualifyName(name), out) ? IPM_OK : IPM_PARAM_NOT_FOUND;
}
// IPM_OK means only that there was a parameter set to write to; what the set did with the value is
// not reported. The other setters answer the same way.
int IPMHost::SetInt(const char* name, int value) {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    parameters_->SetInt(QualifyName(name), value, true);
    return IPM_OK;
}
int IPMHost::GetDouble(const char* name, double* out) const {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    return parameters_->ReadDouble(QualifyName(name), out) ? IPM_OK : IPM_PARAM_NOT_FOUND;
}
int IPMHost::SetDouble(const char* name, double value) {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    parameters_->SetDouble(QualifyName(name), value, true);
    return IPM_OK;
}
int IPMHost::GetBool(const char* name, int* out) const {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    // Read through a local because the interface carries flags as int. The caller's value is left
    // alone if the name is not found.
    bool b = false;
    if (!parameters_->ReadBool(QualifyName(name), &b)) return IPM_PARAM_NOT_FOUND;
    *out = b ? 1 : 0;
    return IPM_OK;
}
int IPMHost::SetBool(const char* name, int flag) {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    parameters_->SetBool(QualifyName(name), flag != 0, true);
    return IPM_OK;
}
int IPMHost::GetColor(const char* name, double out[3]) const {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    wxColour c;
    if (!parameters_->ReadColour(QualifyName(name), &c)) return IPM_PARAM_NOT_FOUND;
    // Bytes become fractions of full scale, so 51 is handed out as 0.2. Alpha is not passed on.
    out[0] = c.Red() / 255.0;
    out[1] = c.Green() / 255.0;
    out[2] = c.Blue() / 255.0;
    return IPM_OK;
}
int IPMHost::SetColor(const char* name, const double in[3]) {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    // Components outside 0..1 would wrap in the byte: held to its ends.
    auto byte = [](double v) { return static_cast<unsigned char>(v <= 0 ? 0 : v >= 1 ? 255 : static_cast<int>(v * 255)); };
    // Fractions are cut, not rounded: 0.5 times 255 is 127.5 and is stored as 127. Alpha is fixed
    // at 255.
    parameters_->SetColour(QualifyName(name), wxColour(byte(in[0]), byte(in[1]), byte(in[2]), 255), true);
    return IPM_OK;
}
int IPMHost::GetPoint(const char* name, int out[2]) const {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    wxPoint p;
    const bool found = parameters_->ReadPoint(QualifyName(name), &p);
    // Unlike the other getters, a point that is not found is still written, as (0, 0).
    out[0] = found ? p.x : 0;
    out[1] = found ? p.y : 0;
    return found ? IPM_OK : IPM_PARAM_NOT_FOUND;
}
int IPMHost::SetPoint(const char* name, const int in[2]) {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    parameters_->SetPoint(QualifyName(name), wxPoint(in[0], in[1]), true);
    return IPM_OK;
}
int IPMHost::SetHistogram(const char* name, const HistogramData* h) {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    parameters_->SetHistogram(QualifyName(name), h);
    return IPM_OK;
}
int IPMHost::GetLut(const char* name, LookupTable* out) const {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    return parameters_->ReadLUT(QualifyName(name), out) ? IPM_OK : IPM_PARAM_NOT_FOUND;
}
int IPMHost::SetLut(const char* name, const LookupTable* table) {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    parameters_->SetLUT(QualifyName(name), table);
    return IPM_OK;
}
// Hands back the HBITMAP the filter once set, not the handle in the parameter set, which serves
// only to show that the value is still there. Both records must know the name, so a bitmap that
// did not come through this host's SetBitmap is not found.
int IPMHost::GetBitmap(const char* name, HBITMAP* out) const {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    const wxString q = QualifyName(name);
    BitmapHandle handle = nullptr;
    const auto it = bitmaps_.find(q);
    if (!parameters_->ReadBmpHandle(q, &handle) || it == bitmaps_.end()) return IPM_PARAM_NOT_FOUND;
    *out = it->second;
    return IPM_OK;
}
int IPMHost::SetBitmap(const char* name, HBITMAP bitmap) {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    const wxString q = QualifyName(name);
    // Loaded once, so that the null test and the call use the same converter even if another is
    // set in between.
    const ResourceBitmapConverter convert = gBitmapConverter.load();
    // The set gets the converted handle, while the original is kept in bitmaps_ for GetBitmap. It
    // is recorded only if the set accepted the handle; otherwise an earlier entry stays, and the
    // answer is IPM_OK either way.
    if (parameters_->SetBmpHandle(q, convert != nullptr && bitmap != nullptr ? convert(bitmap) : nullptr))
        bitmaps_[q] = bitmap;
    return IPM_OK;
}
int IPMHost::SetString(const char* name, const char* text) {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    // Null text is stored as an empty string.
    parameters_->SetString(QualifyName(name), FromMultibyte(text), true);
    return IPM_OK;
}
// Without a parameter set both kinds fail alike; with one, a getter finds nothing and a setter
// succeeds without effect.
int IPMHost::Reserved(bool getter) const {
    if (parameters_ == nullptr) return IPM_NO_HOST;
    return getter ? IPM_PARAM_NOT_FOUND : IPM_OK;
}

void IPMHost::ReportProgress(int done, int total) {
    // Progress is optional: without a sink or its function the report is dropped.
    if (progressSink_ == nullptr || progressSink_->progress == nullptr) return;
    // done scaled into the progress range; the application's function ignores it.
    const int span = progressHigh_ - progressLow_;
    // With a range of 20 to 80, done 1 of 4 gives 20 + 60 / 4 = 35. The product is formed in long
    // long because done times span can exceed an int, and a total of 0 or less reports the low end
    // instead of dividing.
    const int value = total > 0 ? progressLow_ + static_cast<int>(static_cast<long long>(done) * span / total) : progressLow_;
    progressSink_->progress(value, progressUser_);
}
