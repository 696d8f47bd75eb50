// Point-filter cases on the row-split fixture: one working-scale colour in, one out.
#pragma once

#include <tuple>

#include "filters/FilterHarness.h"

using LevelAndDepth = std::tuple<ImplementationLevel, int>;  // bytes per sample: 1 or 2

inline const auto kAllKernels =
    testing::Combine(testing::Values(kImplAnsiC, kImplSse, kImplSse2), testing::Values(1, 2));

// Renders the fixture filled with `in` and expects every requested pixel to be `out`.
inline void ExpectSolidRender(FilterUnderTest& f, LevelAndDepth kernel, Rgb in, Rgb out) {
    const auto [level, bps] = kernel;
    RowSplitFixture fx(bps);
    fx.source.FillWorking(in);
    fx.ExpectSolid(out);
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
    EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
}

inline void SetColour(FilterUnderTest& f, const char* name, int r, int g, int b) {
    f.Params().SetColour(f.Qualified(name), wxColour(r, g, b), false);
}
