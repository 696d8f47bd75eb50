// Reading a filter's parameter table: clamping to each row's range, the rows kept as
// stored, and the first failed read ending the read.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "filter_interface/FilterBase.h"

namespace {

// A row is name, lowest, highest and default value; the tests address rows by index, so popup is
// row 1.
constexpr ParamInfo kTable[] = {{"slider1val", 0, 100, 50}, {"popup", 0, 4, 0}, {"slider2val", -100, 100, 0}};

// A parameter set of ints; a name in gFailures answers its status instead of a value.
std::map<std::string, int> gValues, gFailures;
std::vector<std::string> gAsked;
// Logs the name before anything can fail, and looks in gFailures first, so a name in both maps
// fails. It writes out only on success; the check for an untouched row depends on that.
int GiveInt(HostInterface*, const char* name, int* out) {
    gAsked.emplace_back(name);
    if (const auto f = gFailures.find(name); f != gFailures.end()) return f->second;
    const auto it = gValues.find(name);
    if (it == gValues.end()) return IPM_PARAM_NOT_FOUND;
    *out = it->second;
    return IPM_OK;
}

// h holds the address of table, so a copied TableHost would still read through the original's
// table. Constructing one also empties gAsked.
struct TableHost {
    TableHost() {
        table.getintpar = GiveInt;
        gAsked.clear();
    }
    ParameterTable table{};
    HostInterface h{1, nullptr, kHostId, nullptr, nullptr, &table, nullptr, nullptr, nullptr, nullptr};
    HostProxy proxy{&h};
};

TEST(ReadParamsTest, ClampsEveryRowButTheOnesKeptAsStored) {
    const struct {
        const char* name;
        int stored[3];
        int clamped[3];   // ReadParams
        int keptPopup[3];  // ReadParams keeping row 1 as stored
    } kCases[] = {
        {"values in range pass unchanged", {0, 4, -100}, {0, 4, -100}, {0, 4, -100}},
        {"above the range: the top, or the popup as stored", {101, 5, 250}, {100, 4, 100}, {100, 5, 100}},
        {"below the range: the bottom, or the popup as stored", {-1, -7, INT_MIN}, {0, 0, -100}, {0, -7, -100}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        gValues = {{"slider1val", c.stored[0]}, {"popup", c.stored[1]}, {"slider2val", c.stored[2]}};
        gFailures.clear();
        TableHost host;
        int out[3] = {};
        ASSERT_EQ(ReadParams(host.proxy, kTable, out), IPM_OK);
        EXPECT_EQ(std::vector<int>(out, out + 3), std::vector<int>(c.clamped, c.clamped + 3));
        // The list holds row indexes: with {1} a stored popup of 5 stays 5, while a slider1val of
        // 101 still becomes 100.
        ASSERT_EQ(ReadParams(host.proxy, kTable, out, {1}), IPM_OK);
        EXPECT_EQ(std::vector<int>(out, out + 3), std::vector<int>(c.keptPopup, c.keptPopup + 3));
        ASSERT_EQ(ReadParams(host.proxy, kTable, out, {0, 1, 2}), IPM_OK);
        EXPECT_EQ(std::vector<int>(out, out + 3), std::vector<int>(c.stored, c.stored + 3));
    }
}

TEST(ReadParamsTest, TheFirstFailedReadIsTheAnswerAndEndsTheRead) {
    gValues = {{"slider1val", 20}, {"popup", 3}};  // slider2val missing
    gFailures = {{"popup", IPM_NO_HOST}};
    TableHost host;
    int out[3] = {-1, -1, -1};
    // Reading on would reach the missing slider2val and IPM_PARAM_NOT_FOUND, so IPM_NO_HOST shows
    // that the first failure is returned. Keeping row 1 as stored does not excuse its failed read.
    EXPECT_EQ(ReadParams(host.proxy, kTable, out, {1}), IPM_NO_HOST);
    EXPECT_EQ(gAsked, (std::vector<std::string>{"slider1val", "popup"}));  // in table order, then no further
    EXPECT_EQ(out[0], 20);
    EXPECT_EQ(out[1], -1);  // a failed row is left as it was

    gFailures.clear();
    gValues.erase("popup");
    // The host is reused here, so no constructor empties the log.
    gAsked.clear();
    EXPECT_EQ(ReadParams(host.proxy, kTable, out), IPM_PARAM_NOT_FOUND);
    EXPECT_EQ(gAsked.size(), 2u);
}

TEST(ReadParamsTest, DefaultsOfFollowsTheTableOrder) {
    EXPECT_EQ(DefaultsOf(kTable), (std::array<int, 3>{50, 0, 0}));
    constexpr ParamInfo kShuffled[] = {{"b", -5, 5, -5}, {"a", 0, 9, 9}};
    // The names are out of alphabetical order, which tells table order from sorted order; the
    // static_assert also requires DefaultsOf to work at compile time.
    static_assert(DefaultsOf(kShuffled) == std::array<int, 2>{-5, 9});
}

TEST(ReadParamsTest, InRangeOrFallsBackOutsideTheRangeOnly) {
    const ParamInfo popup{"popup", 0, 4, 0};
    // Both ends count as inside. Outside, the fallback is used rather than the nearest end: 5
    // becomes 3, not 4, and -1 becomes 3, not 0.
    const struct {
        int stored, fallback, expected;
    } kCases[] = {{0, 3, 0}, {4, 3, 4}, {2, 3, 2}, {5, 3, 3}, {-1, 3, 3}, {INT_MIN, 0, 0}, {INT_MAX, 4, 4}};
    for (const auto& c : kCases)
        EXPECT_EQ(popup.InRangeOr(c.stored, c.fallback), c.expected) << c.stored << " fallback " << c.fallback;
}

}  // namespace
