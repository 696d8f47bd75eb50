// Point-filter cases on the row-split fixture: one working-scale colour in, one out.
#pragma once

#include <cstddef>
#include <tuple>

#include "filters/FilterHarness.h"

// Renders the fixture filled with `in` and expects every requested pixel to be `out`. The
// filter is a FilterUnderTest or a test's own host wrapper with the same Render.
template <class Filter>
void ExpectSolidRender(Filter& f, LevelAndDepth kernel, Rgb in, Rgb out, double scale = 1.0) {
    const auto [level, bps] = kernel;
    RowSplitFixture fx(bps);
    fx.source.FillWorking(in);
    fx.ExpectSolid(out);
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level, scale), IPM_OK);
    EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
}

// The loop of a table of uniform cases at one level and depth: each case, named in the
// failure, gets a fresh filter that setUp(f, c) configures, and renders c.in as c.out. A case
// whose `only16` is set holds values an 8-bit image cannot and is skipped there.
template <class Case, std::size_t N, class SetUp>
void ExpectUniformCases(const char* classId, LevelAndDepth kernel, const Case (&cases)[N], SetUp setUp,
                        double scale = 1.0) {
    for (const Case& c : cases) {
        if constexpr (requires { c.only16; })
            if (c.only16 && std::get<1>(kernel) == 1) continue;
        SCOPED_TRACE(c.name);
        FilterUnderTest f(classId);
        ASSERT_NE(f.Record(), nullptr);
        setUp(f, c);
        ExpectSolidRender(f, kernel, c.in, c.out, scale);
    }
}

inline void SetColour(FilterUnderTest& f, const char* name, int r, int g, int b) {
    f.SetColour(name, wxColour(r, g, b));
}
