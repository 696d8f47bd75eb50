// The case tables of the filter tests: a row is a uniform image, the settings it is rendered
// with and the colour it must come out as; the loops below run a table at one level and depth.
#pragma once

#include <array>
#include <cstddef>

#include "filters/SolidRender.h"

// `base` with the value at `index` changed: most rows differ from the defaults in one place.
template <std::size_t N>
constexpr std::array<int, N> Changed(std::array<int, N> base, std::size_t index, int value) {
    base[index] = value;
    return base;
}

// One row: `settings` (slider values in the order of the test's names, or named changes from
// the defaults) render the working-scale colour `in` as `out`. A row whose `only16` is set
// holds values an 8-bit image cannot (2047) and is skipped there.
template <class Settings>
struct UniformCase {
    const char* name;
    Settings settings;
    Rgb in, out;
    bool only16 = false;
};

// A table whose settings are slider values, each set by the name at its place in `names`.
template <std::size_t N, std::size_t M>
void ExpectSliderCases(const char* classId, LevelAndDepth kernel, const char* const (&names)[N],
                       const UniformCase<std::array<int, N>> (&cases)[M], double scale = 1.0) {
    ExpectUniformCases(
        classId, kernel, cases,
        [&](FilterUnderTest& f, const UniformCase<std::array<int, N>>& c) { f.SetInts(names, c.settings); }, scale);
}

// A table whose settings are named changes from the defaults.
template <std::size_t M>
void ExpectChangedCases(const char* classId, LevelAndDepth kernel, const UniformCase<IntSettings> (&cases)[M],
                        double scale = 1.0) {
    ExpectUniformCases(
        classId, kernel, cases, [](FilterUnderTest& f, const UniformCase<IntSettings>& c) { f.SetInts(c.settings); },
        scale);
}

// A row of the filters whose panel holds two values, one colour and the protect pair.
struct ColourCase {
    const char* name;
    int first, second;          // the values the test names, in its order
    std::array<int, 3> colour;  // bytes
    int shadows, highlights;
    Rgb in, out;  // working scale
};

// A table of colour rows: `values` names first and second, `colour` the colour parameter.
template <std::size_t M>
void ExpectColourCases(const char* classId, LevelAndDepth kernel, const char* const (&values)[2], const char* colour,
                       const ColourCase (&cases)[M]) {
    ExpectUniformCases(classId, kernel, cases, [&](FilterUnderTest& f, const ColourCase& c) {
        f.SetInts({{values[0], c.first}, {values[1], c.second}, {"slider1adv", c.shadows}, {"slider2adv", c.highlights}});
        SetColour(f, colour, c.colour[0], c.colour[1], c.colour[2]);
    });
}
