// Helpers of the film-type filter tests: the designer behind a registered film-type filter,
// and the curve points as parameters.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "filters/FilmTypeDesigner.h"
#include "filters/FilterHarness.h"

// The down-cast is dereferenced at once, so f must hold a created filter whose class derives from
// FilmTypeDesigner. The reference lasts no longer than f.
inline FilmTypeDesigner& Designer(FilterUnderTest& f) {
    return *dynamic_cast<FilmTypeDesigner*>(static_cast<ipmFilter*>(f.Record()->instance));
}

// Callers count i from 1, while the Points vector counts from 0: ("red", 1) gives
// curves.red.curvePoint[1].
inline std::string PointName(const char* channel, int i) {
    return std::string("curves.") + channel + ".curvePoint[" + std::to_string(i) + "]";
}
inline std::string CountName(const char* channel) { return std::string("curves.") + channel + ".curvePointCount"; }

using Points = std::vector<std::array<int, 2>>;

// Nothing here removes points: after a longer curve, its extra ones stay stored beyond the new
// count.
inline void SetCurve(FilterUnderTest& f, const char* channel, const Points& points) {
    f.SetInt(CountName(channel).c_str(), static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        f.Params().SetPoint(f.Qualified(PointName(channel, static_cast<int>(i) + 1).c_str()),
                            wxPoint(points[i][0], points[i][1]), false);
}

// The stored count alone sets how many points are read. GetInt starts from -99999, so a count that
// ReadInt leaves unset gives an empty list.
inline Points GetCurve(FilterUnderTest& f, const char* channel) {
    Points out;
    const int n = f.GetInt(CountName(channel).c_str());
    for (int i = 1; i <= n; ++i) {
        // A point that the read leaves unset shows as (-1, -1), outside the 0 to 160 the curve
        // tests use.
        wxPoint p(-1, -1);
        f.Params().ReadPoint(f.Qualified(PointName(channel, i).c_str()), &p);
        out.push_back({p.x, p.y});
    }
    return out;
}

// The preset values every film-type filter writes, in the presets' hue order.
inline std::vector<int> PresetInts(FilterUnderTest& f) {
    std::vector<int> v;
    for (const char* name :
         {"sensitivityred", "sensitivityyellow", "sensitivitygreen", "sensitivitycyan", "sensitivityblue",
          "sensitivitymagenta", "saturationred", "saturationyellow", "saturationgreen", "saturationcyan",
          "saturationblue", "saturationmagenta", "graintype", "opacityhilights", "opacitymidtones", "opacityshadows",
          "grainsaturation", "asymmetricgrain"})
        v.push_back(f.GetInt(name));
    return v;
}
