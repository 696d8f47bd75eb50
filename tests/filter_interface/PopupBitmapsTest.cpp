// The published names of a combobox's pictures: default stem, another stem, padded numbers.
#include <gtest/gtest.h>

#include <utility>

#include "core/DynamicParameters.h"
#include "filter_interface/IPMHost.h"
#include "filter_interface/PopupBitmaps.h"

namespace {

TEST(PopupBitmapsTest, PublishesEachPictureUnderItsStemAndNumber) {
    DynamicParameters params;
    IPMHost host(nullptr, "tlv3::Ink", &params);
    const HostProxy proxy(host.GetInterface());
    const int firstId = kInkColorSetBitmaps;  // any run of eleven registered ids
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
    EXPECT_EQ(host.GetBitmap("popupa19", &none), IPM_PARAM_NOT_FOUND);
}

}  // namespace
