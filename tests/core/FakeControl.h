// A parameter-driven control that records what it is told, for the parameter tests.
#pragma once

#include <optional>
#include <ostream>
#include <vector>

#include <wx/string.h>

#include "core/DynamicControlInterface.h"
#include "core/ParamObject.h"
#include "core/ParamText.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the global
// namespace, where wxString is declared.
inline void PrintTo(const wxString& text, std::ostream* os) { *os << '"' << text.utf8_string() << '"'; }

// One SetValue call, its value rendered as text so that tests compare plain triples.
struct Pushed {
    wxString name;
    int type;
    wxString value;
    // Comparing all three members lets a test compare whole vectors, which also checks the number
    // and order of the pushes.
    friend bool operator==(const Pushed&, const Pushed&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Pushed& p) {
        return os << "{\"" << p.name.utf8_string() << "\", " << p.type << ", \"" << p.value.utf8_string() << "\"}";
    }
};

// The type decides how the untyped pointer is cast, so the two must agree. An unlisted type gives
// "?" without the pointer being read.
inline wxString RenderValue(int type, const void* value) {
    switch (type) {
        case kParamInt: return wxString::Format("%d", *static_cast<const int*>(value));
        case kParamBool: return *static_cast<const bool*>(value) ? "1" : "0";
        case kParamDouble: return FormatDouble(*static_cast<const double*>(value));
        case kParamPoint: {
            const auto& p = *static_cast<const wxPoint*>(value);
            return wxString::Format("(%d,%d)", p.x, p.y);
        }
        case kParamSize: {
            const auto& s = *static_cast<const wxSize*>(value);
            return wxString::Format("(%d,%d)", s.x, s.y);
        }
        case kParamRect: {
            const auto& r = *static_cast<const wxRect*>(value);
            return wxString::Format("(%d,%d,%d,%d)", r.x, r.y, r.width, r.height);
        }
        case kParamColour: {
            const auto& c = *static_cast<const wxColour*>(value);
            return wxString::Format("(%d,%d,%d,%d)", c.Red(), c.Green(), c.Blue(), c.Alpha());
        }
        // A string arrives as UTF-8 characters ending in a zero, not as a wxString.
        case kParamString: return wxString::FromUTF8(static_cast<const char*>(value));
        case kParamColorExt: return ColorExtParam::Format(*static_cast<const ColorExt*>(value));
        case kParamHistogram: {
            const auto& h = *static_cast<const HistogramData*>(value);
            // Only the first bin is shown, as a sample. An empty histogram shows -1, so that its
            // bins are not touched.
            return wxString::Format("%d,%d,%g", h.channelCount, h.binCount,
                                    h.channelCount > 0 && h.binCount > 0 ? h.bins[0][0] : -1.0);
        }
        case kParamLUT: {
            const auto& t = *static_cast<const LookupTable*>(value);
            return wxString::Format("%d,%d", t.entryCount, t.bytesPerEntry);
        }
        default: return "?";
    }
}

class FakeControl : public DynamicControlInterface {
public:
    void SetValue(const wxString& name, int type, const void* value) override {
        // The value is turned into text during the call, so the record does not depend on the
        // pointer afterwards.
        pushes.push_back({name, type, RenderValue(type, value)});
    }
    bool GetValue(const wxString&, int type, void* out) override {
        // Anything but an int request with an answer set returns false and leaves the output
        // unwritten, which the caller must treat as no value.
        if (type != kParamInt || !answer) return false;
        *static_cast<int*>(out) = *answer;
        return true;
    }
    void Enable(bool enable) override { enabled = enable; }

    std::vector<Pushed> pushes;
    std::optional<int> answer;  // what GetValue delivers for type 1
    bool enabled = true;
};
