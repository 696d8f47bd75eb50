// The published names of a combobox's pictures: default stem, another stem, padded numbers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/DynamicParameters.h"
#include "filter_host/IPMHost.h"
#include "filter_interface/PopupBitmaps.h"

namespace {

TEST(PopupBitmapsTest, PublishesEachPictureUnderItsStemAndNumber) {
    DynamicParameters params;
    IPMHost host(nullptr, "tlv3::Ink", &params);
    const HostProxy proxy(host.GetInterface());
    const int firstId = kInkColorSetBitmaps;  // any run of eleven registered ids
    // The three sets start at the same id and differ only in stem, count and padding. Padding
    // keeps their names apart: popupa1 belongs to the first set, popupa01 to the third.
    const PopupBitmaps<3> plain(firstId);
    const PopupBitmaps<2> stem(firstId, "popupaTE");
    const PopupBitmaps<11> padded(firstId, "popupa", 2);
    ASSERT_EQ(plain.Publish(proxy), IPM_OK);
    ASSERT_EQ(stem.Publish(proxy), IPM_OK);
    ASSERT_EQ(padded.Publish(proxy), IPM_OK);
    const struct {
        const char* name;
        HBITMAP expected;
    } cases[] = {{"popupa1", plain[0]},   {"popupa3", plain[2]},    {"popupaTE2", stem[1]},
                 {"popupa01", padded[0]}, {"popupa11", padded[10]}};
    for (const auto& c : cases) {
        HBITMAP h = nullptr;
        ASSERT_EQ(host.GetBitmap(c.name, &h), IPM_OK) << c.name;
        EXPECT_EQ(h, c.expected) << c.name;
        EXPECT_NE(h, nullptr) << c.name;
    }
    HBITMAP none = nullptr;
    // The first set ends at popupa3 and the padded one at popupa11, so the number after each must
    // not exist.
    EXPECT_EQ(host.GetBitmap("popupa4", &none), IPM_PARAM_NOT_FOUND);
    EXPECT_EQ(host.GetBitmap("popupa12", &none), IPM_PARAM_NOT_FOUND);

    IPMHost noParams(nullptr, "tlv3::Ink", nullptr);  // the first failed write is the answer
    EXPECT_EQ(plain.Publish(HostProxy(noParams.GetInterface())), IPM_NO_HOST);
}

// A panel that counts its pictures from 0: the numbers run from the first one, padded, and
// the pictures keep their order.
TEST(PopupBitmapsTest, CountsFromTheFirstNumberGiven) {
    DynamicParameters params;
    IPMHost host(nullptr, "tlv3::CrossProcessingFT", &params);
    const PopupBitmaps<19> fromZero(kCrossProcessingMethodBitmap0, "popupa", 2, 0);  // nineteen registered ids
    ASSERT_EQ(fromZero.Publish(HostProxy(host.GetInterface())), IPM_OK);
    for (const auto& [name, index] : {std::pair{"popupa00", 0}, std::pair{"popupa09", 9}, std::pair{"popupa18", 18}}) {
        HBITMAP h = nullptr;
        ASSERT_EQ(host.GetBitmap(name, &h), IPM_OK) << name;
        EXPECT_EQ(h, fromZero[index]) << name;
        EXPECT_NE(h, nullptr) << name;
    }
    HBITMAP none = nullptr;
    // Nineteen pictures counted from 0 end at popupa18; popupa19 would appear if the count still
    // began at 1.
    EXPECT_EQ(host.GetBitmap("popupa19", &none), IPM_PARAM_NOT_FOUND);
}

// A parameter set that notes every write in order and answers the names in gRefused
// with their status.
std::vector<std::string> gWritten;
// Names that aren't listed here are answered with IPM_OK.
std::map<std::string, int> gRefused;
// The name is noted before the status is looked up, so a refused write is recorded as well.
int Write(const char* name) {
    gWritten.emplace_back(name);
    const auto it = gRefused.find(name);
    return it != gRefused.end() ? it->second : IPM_OK;
}
int WriteInt(HostInterface*, const char* name, int) { return Write(name); }
int WriteBitmap(HostInterface*, const char* name, HBITMAP) { return Write(name); }

TEST(PopupBitmapsTest, DefaultsThenEveryPictureSetAndTheFirstFailureWins) {
    // Only the integer and bitmap entries are filled in; the others stay null, so publishing may
    // use no other kind of write.
    ParameterTable table{};
    table.setintpar = WriteInt;
    table.setbitmappar = WriteBitmap;
    HostInterface h{1, nullptr, kHostId, nullptr, nullptr, &table, nullptr, nullptr, nullptr, nullptr};
    const HostProxy host(&h);
    constexpr ParamInfo kTable[] = {{"slider1val", 0, 100, 50}, {"popup", 0, 1, 0}};
    const PopupBitmaps<2> first(kInkColorSetBitmaps);
    // Starts two ids further on, right after the pictures of the first set.
    const PopupBitmaps<1> second(kInkColorSetBitmaps + 2, "popupb");
    // The expected order: the default table from top to bottom, then the picture sets in argument
    // order.
    const std::vector<std::string> all = {"slider1val", "popup", "popupa1", "popupa2", "popupb1"};
    const struct {
        const char* name;
        std::map<std::string, int> refused;
        int expected;
    } kCases[] = {
        {"every write taken", {}, IPM_OK},
        {"a failed default wins over a failed picture", {{"popup", 16}, {"popupa1", 2}}, 16},
        {"the first set's failure wins over the second's", {{"popupa2", 2}, {"popupb1", 16}}, 2},
        {"a failure in the last set still counts", {{"popupb1", 16}}, 16},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both globals carry over from case to case. Without the clear, the names of the previous
        // case would still stand in front of the new ones.
        gRefused = c.refused;
        gWritten.clear();
        // The status is that of the earliest refused write, not the largest or the last: with
        // popup refused as 16 and popupa1 as 2 the answer is 16, because popup is written first.
        // The remaining writes are still made.
        EXPECT_EQ(WriteDefaults(host, kTable, first, second), c.expected);
        EXPECT_EQ(gWritten, all);  // nothing is left out after a failure
    }
}

}  // namespace
