/*
 * Checks the moving average that smooths histogram bins, first through a grid of rows and then
 * through the two functions that work on raw arrays. A grid needs its row and bin counts set
 * before Reset, which builds the rows from them, and Smooth then replaces the bins of each row.
 * The last test smooths many interleaved histograms together and demands the same bits as
 * smoothing each one alone.
 */
#include "core/HistogramGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

HistogramGrid OneRow(const std::vector<float>& bins) {
    HistogramGrid g;
    g.rowCount = 1;
    g.binCount = static_cast<int>(bins.size());
    g.Reset();
    // The bins go in after Reset, because Reset fills the rows with zeros.
    g.rows[0].bins = bins;
    return g;
}

TEST(HistogramGrid, ResetBuildsZeroRowsOfTheShape) {
    HistogramGrid g;
    g.rowCount = 3;
    g.binCount = 5;
    g.Reset();
    ASSERT_EQ(g.rows.size(), 3u);
    for (const HistogramGridRow& row : g.rows) {
        EXPECT_EQ(row.bins, std::vector<float>(5, 0.0f));
        EXPECT_EQ(row.low, 0);
        EXPECT_EQ(row.high, INT_MAX);
    }
}

TEST(HistogramGrid, SmoothRows) {
    struct Case {
        const char* name;
        std::vector<float> in;
        int n;
        std::vector<float> out;
    };
    const std::vector<float> ramp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<float> spike = {0, 0, 0, 0, 8, 0, 0, 0, 0, 0};
    // For n = 4, h is 2 and bin l averages bins l - 1 to l + 2, so the spike of 8 at bin 4 gives 8
    // / 4 = 2 in bins 2 to 5. For n = 6 the window is cut off at the start: bin 0 averages 0 to 3,
    // which is 1.5. Bin 7 averages 5 to 9, which is 7, and the last two bins repeat it.
    const Case cases[] = {
        {"width 0 leaves the row", ramp, 0, ramp},
        {"width 1 leaves the row", ramp, 1, ramp},
        {"a spike spreads over l - h + 1 .. l + h", spike, 4, {0, 0, 2, 2, 2, 2, 0, 0, 0, 0}},
        {"the tail keeps the last full window", ramp, 6, {1.5, 2, 2.5, 3.5, 4.5, 5.5, 6.5, 7, 7, 7}},
        {"equal bins stay", std::vector<float>(10, 3.0f), 7, std::vector<float>(10, 3.0f)},
        {"a window wider than the row gives the row's mean", ramp, 300, std::vector<float>(10, 4.5f)},
        {"one bin", {5}, 4, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistogramGrid g = OneRow(c.in);
        g.rows[0].low = 7;
        g.rows[0].high = 9;
        g.Smooth(c.n);
        EXPECT_EQ(g.rows[0].bins, c.out);
        EXPECT_EQ(g.rows[0].low, 7);  // smoothing carries the row's range untouched
        EXPECT_EQ(g.rows[0].high, 9);
    }
}

TEST(HistogramGrid, SmoothEveryRowOnItsOwn) {
    HistogramGrid g;
    g.rowCount = 2;
    g.binCount = 10;
    g.Reset();
    g.rows[0].bins[4] = 8.0f;
    g.Smooth(4);
    EXPECT_EQ(g.rows[0].bins, (std::vector<float>{0, 0, 2, 2, 2, 2, 0, 0, 0, 0}));
    EXPECT_EQ(g.rows[1].bins, std::vector<float>(10, 0.0f));
}

// Many histograms smoothed at once, stored bin by bin, come out bit for bit as each smoothed
// alone: sums that round, empty bins, odd counts of histograms, windows wider than the bins.
TEST(HistogramGrid, SmoothColumnsGivesEachHistogramTheBitsOfItsRowAlone) {
    for (const int count : {1, 3, 17, 40})
        for (const int bins : {1, 7, 128})
            for (const int h : {0, 1, 3, 12, 200}) {
                SCOPED_TRACE(testing::Message() << count << " histograms of " << bins << " bins, h " << h);
                // All histograms' values for one bin lie side by side, so the next bin of the same
                // histogram is count places further on.
                const auto at = [count](int bin, int j) { return static_cast<std::size_t>(bin * count + j); };
                // at(bins, 0) is bins * count, the total number of values. sum has room for one
                // number per histogram.
                std::vector<float> columns(at(bins, 0)), out(columns.size()), sum(static_cast<std::size_t>(count));
                std::uint32_t seed = 7;
                for (float& v : columns) {
                    // Unsigned arithmetic wraps, and the fixed seed gives the same data on each
                    // run.
                    seed = seed * 1664525u + 1013904223u;
                    const float fraction = 1e-3f * static_cast<float>(seed & 7);
                    // When the top four bits are zero the bin is empty. The division by 3 and the
                    // small fraction give values that are not exact in a float, so the order of
                    // additions can show in the result.
                    v = (seed >> 28) == 0 ? 0.0f : static_cast<float>(seed >> 20) / 3.0f + fraction;
                }
                SmoothHistogramColumns(columns.data(), out.data(), sum.data(), count, bins, h);
                for (int j = 0; j < count; ++j) {
                    std::vector<float> row(static_cast<std::size_t>(bins)), alone(row.size());
                    for (int l = 0; l < bins; ++l) row[static_cast<std::size_t>(l)] = columns[at(l, j)];
                    SmoothHistogramRow(row.data(), alone.data(), bins, h);
                    // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
                    for (int l = 0; l < bins; ++l)
                        ASSERT_EQ(std::memcmp(&alone[static_cast<std::size_t>(l)], &out[at(l, j)], sizeof(float)), 0)
                            << "histogram " << j << ", bin " << l;
                }
            }
}
}  // namespace
