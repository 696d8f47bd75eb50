/*
 * Checks the number work beneath the blurs without images: rounding, a single box-sum pass, the
 * shifts and norm chosen for a box width, and the Gaussian weights. A shape supplies the
 * half-width r, the width a = 2r + 1 and the shifts that go into the passes; its norm then scales
 * the last sum back to a sample. The image tests build their references from these same helpers,
 * so an error here would shift both sides there.
 */
#include "core/BlurArithmetic.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// RoundToInt sends halves to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2.
TEST(BlurArithmetic, RoundingHelpers) {
    struct Case { double x; int round, floor; };
    const Case cases[] = {
        {0.5, 0, 0}, {1.5, 2, 1}, {2.5, 2, 2}, {-0.5, 0, -1}, {-1.5, -2, -2}, {2.49, 2, 2},
        {0.99999999, 1, 1},   // a fraction above 0.999999985 rounds up when flooring
        {0.9999999, 1, 0}, {-2.25, -2, -3}, {7.0, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RoundToInt(c.x), c.round);
        EXPECT_EQ(FloorToInt(c.x), c.floor);
    }
}

TEST(BlurArithmetic, BoxSumPassRunsInPlace) {
    std::vector<std::int32_t> v = {1, 2, 3, 4, 5, 6, 7};
    BoxSumPass(v.data(), 7, 1, 0, 1);  // five sums of three
    // Seven inputs with r = 1 leave 7 - 2 = 5 sums, packed at the front; the two values behind
    // them are not compared.
    EXPECT_EQ(std::vector<std::int32_t>(v.begin(), v.begin() + 5), (std::vector<std::int32_t>{6, 9, 12, 15, 18}));
    std::vector<std::int32_t> column = {4, -1, 8, -1, 12, -1, 16, -1};  // every other value, stride 2
    BoxSumPass(column.data(), 4, 1, 1, 2);
    EXPECT_EQ(column[0], 12);  // (4 + 8 + 12) >> 1
    EXPECT_EQ(column[2], 18);
    EXPECT_EQ(column[1], -1);  // values between the strided ones stay
}

TEST(BlurArithmetic, BoxSumPassKeepsSumsBeyond32Bits) {
    // 51 samples of 16-bit white, three passes with the grey family's shift of 1 at r = 25:
    // the third pass sums 51 values of 65535 * 51 * 51 / 4 = 2.17e9, past 2^31.
    const GreyBoxShape s = MakeGreyBoxShape(25);
    ASSERT_EQ(s.c, 1);
    // Each pass shortens the row by 2r = 50, so 151 samples become 101, then 51, then the single
    // value in v[0].
    std::vector<std::int32_t> v(6 * 25 + 1, 65535);
    BoxSumPass(v.data(), 151, 25, s.c, 1);
    BoxSumPass(v.data(), 101, 25, s.c, 1);
    BoxSumPass(v.data(), 51, 25, s.c, 1);
    // The last stored value is 1086660085; times 8 / 51^3 that is about 65534.98, which rounds
    // back to white.
    EXPECT_EQ(RoundToInt(v[0] * s.norm), 65535);
}

TEST(BlurArithmetic, GreyShiftGrowsWithTheBoxWidth) {
    struct Case { double radius; int r, c; };
    // The shift in these cases is r / 16 rounded down, so it steps from 6 to 7 between 111 and
    // 112.
    const Case cases[] = {{0.9, 0, 0}, {0.99999999, 0, 0}, {15, 15, 0}, {16, 16, 1}, {31, 31, 1},
                          {32, 32, 2}, {111, 111, 6}, {112, 112, 7}, {128, 128, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const GreyBoxShape s = MakeGreyBoxShape(c.radius);
        EXPECT_EQ(s.r, c.r);
        EXPECT_EQ(s.a, 2 * c.r + 1);
        EXPECT_EQ(s.c, c.c);
        EXPECT_DOUBLE_EQ(s.norm, static_cast<double>(1LL << (3 * c.c)) / (double(s.a) * s.a * s.a));
    }
}

TEST(BlurArithmetic, ColorShiftsKeepEverySumIn32Bits) {
    struct Case { const char* name; double radius; int maxSample, r; std::array<int, 6> shifts; };
    const Case cases[] = {
        {"8-bit r 20", 20, 255, 20, {0, 0, 0, 4, 6, 0}},
        {"16-bit r 20", 20, 65535, 20, {0, 2, 5, 5, 6, 0}},
        {"8-bit r 5 takes no shift", 5, 255, 5, {0, 0, 0, 0, 0, 0}},
        {"a fraction above 0.999999985 rounds up", 0.99999999, 255, 1, {0, 0, 0, 0, 0, 0}},
        {"radius 0.3 is the identity", 0.3, 65535, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColorBoxShape s = MakeColorBoxShape(c.radius, c.maxSample);
        EXPECT_EQ(s.r, c.r);
        EXPECT_EQ(std::to_array(s.shift), c.shifts);
        // The bound of every pass's sum, shifted as the passes shift it.
        double bound = double(c.maxSample) * s.a;
        int total = 0;
        for (int k = 0; k < 6; ++k) {
            EXPECT_LE(bound, 2147483647.0) << "pass " << k + 1;
            // At 8 bits and r 20 the third sum is at most 255 * 41^3 = 17574855. The fourth
            // reaches 720569055 and would overflow in the fifth without its shift of 4.
            bound = bound / double(1LL << s.shift[k]) * s.a;
            total += s.shift[k];
        }
        double a6 = 1;
        for (int k = 0; k < 6; ++k) a6 *= s.a;
        EXPECT_EQ(s.norm, static_cast<float>(double(1LL << total) / a6));
    }
}

TEST(BlurArithmetic, GaussianKernelRadiusAndWeights) {
    struct Case { double sigma; int radius; std::vector<float> weights; };  // empty: radius only
    const Case cases[] = {
        {0.0, 0, {}}, {0.3, 0, {}}, {0.30028, 0, {}}, {0.30029, 1, {}},
        {0.5, 1, {0.786986f, 0.106507f}},
        {1.0, 3, {0.39905f, 0.242036f, 0.054006f, 0.004433f}},
        {-1.0, 3, {0.39905f, 0.242036f, 0.054006f, 0.004433f}},
        {2.0, 6, {}}, {10.0, 33, {}}, {179.0, 596, {}}, {200.0, 599, {}}, {5000.0, 599, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sigma);
        GaussianKernel k;
        MakeGaussianKernel(c.sigma, k);
        EXPECT_EQ(k.radius, c.radius);
        for (std::size_t i = 0; i < c.weights.size(); ++i) EXPECT_NEAR(k.weights[i], c.weights[i], 1e-6) << i;
        double sum = k.weights[0];
        // Only half the symmetric kernel is stored, so every weight but the centre counts twice:
        // 0.786986 + 2 * 0.106507 = 1.
        for (int i = 1; i <= k.radius; ++i) sum += 2.0 * k.weights[i];
        EXPECT_NEAR(sum, 1.0, 1e-5);
    }
}

}  // namespace
