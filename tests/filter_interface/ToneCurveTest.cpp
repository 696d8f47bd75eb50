/*
 * Checks ToneCurve, a table of integers indexed by input tone, against listed values and simpler
 * formulas. A worked case shapes a new curve through its build function and then looks up single
 * inputs. The other tests sweep whole input ranges: a direct formula for a clamped line, the
 * TruncatedRatio division, and the one-sided smoothing calls.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "filter_interface/ToneCurve.h"

namespace {

struct Point {
    int x, entry;
};
struct Case {
    const char* name;
    std::function<void(ToneCurve&)> build;
    std::vector<Point> points;
};

// A new curve starts as the identity, so AddArch(100) gives 512 + 75 = 587 and -1024 - 300 =
// -1324: the arch is a parabola, 100 * (1 - ((x - 1024) / 1024)^2). In the protect recipe the line
// gives 512 at 1024, +200 makes 712 and the arch adds 312. At -100 the line is already held at 0,
// so the entry is 0 + 200 - 64 = 136.
const Case kCases[] = {
    {"SetLine(0, 100) is the identity on 0..2048 and clamps the rest",
     [](ToneCurve& c) { c.SetLine(0, 100); },
     {{-5, 0}, {0, 0}, {1000, 1000}, {2048, 2048}, {3000, 2048}}},
    {"SetLine(1024, 50): half slope through mid-grey, truncating toward zero",
     [](ToneCurve& c) { c.SetLine(1024, 50); },
     {{0, 513}, {1, 513}, {1024, 1024}, {2047, 1536}, {-2048, 0}}},
    {"ScaleAround(1024, 0) flattens to the pivot", [](ToneCurve& c) { c.ScaleAround(1024, 0); },
     {{-2048, 1024}, {0, 1024}, {4094, 1024}}},
    {"ScaleAround(1024, 100) lifts tones below the pivot one step and clamps at 2048",
     [](ToneCurve& c) { c.ScaleAround(1024, 100); },
     {{0, 1}, {1023, 1024}, {1024, 1024}, {2048, 2048}, {3000, 2048}}},
    {"AddArch(100): +100 at mid-grey, 0 at the ends, negative outside",
     [](ToneCurve& c) { c.AddArch(100); },
     {{1024, 1124}, {0, 0}, {512, 587}, {2048, 2048}, {-1024, -1324}}},
    {"Offset(3000) then Clamp saturates from -953 on",
     [](ToneCurve& c) {
         // -953 + 3000 is 2047, the top that Clamp allows, one below the 2048 where SetLine stops;
         // input 0 would hold 3000 without the Clamp.
         c.Offset(3000);
         c.Clamp();
     },
     {{-954, 2046}, {-953, 2047}, {0, 2047}, {4094, 2047}}},
    {"Smooth(10) keeps a straight line except near the table's ends",
     [](ToneCurve& c) { c.Smooth(10); },
     {{0, 0}, {1000, 1000}, {4083, 4083}, {4094, 4090}, {-1, 0}}},
    {"Smooth(0) keeps 0.. and mixes the right-hand neighbour in below 0: (-12 - 12 - 15 + 4) / 9",
     [](ToneCurve& c) { c.Smooth(0); },
     {{-5, -3}, {0, 0}, {7, 7}}},
    {"ApplyGamma(100) maps (x + 50) / 2098 onto 0..2048",
     [](ToneCurve& c) { c.ApplyGamma(100); },
     {{-50, 0}, {2048, 2048}, {1000, 1025}}},
    {"ApplyGamma with a fractional exponent: a negative base gives the most negative int",
     [](ToneCurve& c) { c.ApplyGamma(150); },
     {{-60, INT_MIN}}},
    {"... which Clamp turns into 0",
     [](ToneCurve& c) {
         // (-60 + 50) / 2098 is negative and has no real power for a fractional exponent, so Clamp
         // has to follow to bring the entry into range.
         c.ApplyGamma(150);
         c.Clamp();
     },
     {{-60, 0}}},
    {"protect recipe: slope 50 %, +200, the full arch brings mid-grey back to 1024",
     [](ToneCurve& c) { BuildProtectCurve(c, 50, 200, false); },
     {{0, 200}, {512, 690}, {1024, 1024}, {-100, 136}}},
    {"protect recipe with half the arch: 712 + 156",
     [](ToneCurve& c) { BuildProtectCurve(c, 50, 200, true); },
     {{1024, 868}}},
    {"AddSCurve(100, 1024) lowers the shadows' middle and raises the highlights' middle",
     [](ToneCurve& c) { c.AddSCurve(100, 1024); },
     {{512, 412}, {1536, 1636}, {1024, 1024}, {0, 0}, {2048, 2048}}},
};

TEST(ToneCurveTest, WorkedValues) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ToneCurve curve;
        c.build(curve);
        for (const Point& p : c.points) EXPECT_EQ(curve[p.x], p.entry) << "input " << p.x;
    }
}

TEST(ToneCurveTest, ClampedLineThroughZeroIsTheClampedLineCurve) {
    for (int b = 0; b <= 200; ++b) {
        ToneCurve line;
        line.SetLine(0, b);
        // SetLine can leave 2048, which Clamp lowers to 2047; without this step slope 100 would
        // already differ at input 2048.
        line.Clamp();
        // Counts the mismatches but remembers only the first input, so a bad slope gives one
        // message instead of thousands.
        int wrong = 0, first = 0;
        for (int x = ToneCurve::kMinInput; x <= ToneCurve::kMaxInput; ++x)
            if (ClampedLineThroughZero(x, b) != line[x] && wrong++ == 0) first = x;
        EXPECT_EQ(wrong, 0) << "slope " << b << ", first at input " << first;
    }
}

// The multiply-and-shift ratio against the plain truncating expression, over its whole
// stated domain: the saturation steps' denominators with every slider value, and the
// extremes of denominator and numerator.
TEST(ToneCurveTest, TruncatedRatioIsTheTruncatingDivision) {
    const struct {
        int den, maxNum;
    } kRatios[] = {{50, 100}, {80, 100}, {140, 100}, {1, 2}, {3, 6}, {256, 512}};
    for (const auto& r : kRatios)
        for (int num = 0; num <= r.maxNum; ++num) {
            const TruncatedRatio ratio(num, r.den);
            int wrong = 0, first = 0;
            // Both signs matter: -1 * 1 / 2 truncates to 0, where a bare right shift would give
            // -1.
            for (int v = -2047; v <= 2047; ++v)
                if (ratio(v) != v * num / r.den && wrong++ == 0) first = v;
            EXPECT_EQ(wrong, 0) << num << " / " << r.den << ", first at " << first;
        }
}

TEST(ToneCurveTest, SmoothUpNeverLowersAndSmoothDownNeverRaises) {
    ToneCurve bumpy, up, down;
    // All three start out equal; bumpy stays unsmoothed as the reference.
    for (ToneCurve* c : {&bumpy, &up, &down}) {
        c->AddSCurve(300, 700);
        c->Clamp();
    }
    up.SmoothUp(40);
    down.SmoothDown(40);
    // An unchanged curve would pass both comparisons below, so these flags show that the smoothing
    // did something.
    bool upChanged = false, downChanged = false;
    for (int x = ToneCurve::kMinInput; x <= ToneCurve::kMaxInput; ++x) {
        ASSERT_GE(up[x], bumpy[x]) << x;
        ASSERT_LE(down[x], bumpy[x]) << x;
        upChanged |= up[x] != bumpy[x];
        downChanged |= down[x] != bumpy[x];
    }
    EXPECT_TRUE(upChanged);
    EXPECT_TRUE(downChanged);
}

}  // namespace
