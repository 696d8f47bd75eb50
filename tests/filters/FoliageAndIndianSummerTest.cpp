// Foliage and IndianSummer share their shift of vegetation; one table covers both.
#include "filters/PopupPictures.h"
#include "filters/SolidRender.h"

namespace {

// Checks two filters that shift colour by how far green stands above the pixel's mean, using one
// table of hand-worked pixels for both. Each row names its filter, writes strength and method into
// the parameters, and gives the uniform colour expected, for every kernel level and depth in the
// suite. The remaining tests run both filters through their defaults, pictures, notifications and
// parameter reads. Every loop pass builds its own filter instance, so no setting carries over from
// one row or filter to the next.
constexpr const char* kFoliage = "tlv3::Foliage";
constexpr const char* kIndianSummer = "tlv3::IndianSummer";

struct Case {
    const char* name;
    const char* filter;
    // Both go to the filter as stored, with no clamping here, so a row can hold values a panel
    // might not offer: strength 500 must give the result of 100, and methods -1 and 3 must leave
    // Foliage's input unchanged.
    int strength, method;
    // Fractions of the shift drop toward zero, also when it is negative: with d = -50, green 1000
    // gains d/4 = -12.5 and is expected at 988, not 987.
    Rgb in, out;  // working scale
};
// mean = (R + G + B) / 3; f = threshold + G - mean, at least 0 (threshold: Foliage s - 30,
// IndianSummer (3s - 90) / 2); d = ((G - B) f / 100) s / 120, at most 6 s.
// Green (400, 1200, 304) has mean 634: Foliage at 50 gives f = 586, d = 2187 -> 300.
const Case kCases[] = {
    {"foliage strength 0 changes nothing", kFoliage, 0, 0, {400, 1200, 304}, {400, 1200, 304}},
    {"indian summer strength 0 changes nothing", kIndianSummer, 0, 0, {400, 1200, 304}, {400, 1200, 304}},
    {"foliage leaves grey alone", kFoliage, 100, 0, {800, 800, 800}, {800, 800, 800}},
    {"indian summer leaves grey alone", kIndianSummer, 100, 3, {800, 800, 800}, {800, 800, 800}},
    {"foliage: green not above its mean stays", kFoliage, 20, 0, {1200, 800, 400}, {1200, 800, 400}},
    {"indian summer: green not above its mean stays", kIndianSummer, 20, 2, {1200, 800, 400}, {1200, 800, 400}},
    {"foliage 50 method 0: shift capped at 300; +d/2, +d/4, -d", kFoliage, 50, 0, {400, 1200, 304},
     {550, 1275, 4}},
    {"foliage 100 method 0: cap 600; blue clamps at 0", kFoliage, 100, 0, {400, 1200, 304}, {700, 1350, 0}},
    {"foliage method 1: +2d/3, +d/2", kFoliage, 50, 1, {400, 1200, 304}, {600, 1350, 304}},
    {"foliage method 2: +d/4, +d/2, -d/4", kFoliage, 50, 2, {400, 1200, 304}, {475, 1350, 229}},
    {"foliage below the cap: f = 80, d = 96 x 30 / 120 = 24", kFoliage, 30, 0, {600, 720, 600}, {612, 726, 576}},
    {"foliage: blue over green shifts the other way, d = -50", kFoliage, 50, 0, {400, 1000, 1600},
     {375, 988, 1650}},
    {"foliage: a method past the list changes nothing", kFoliage, 100, 3, {400, 1200, 304}, {400, 1200, 304}},
    {"foliage: a negative method changes nothing", kFoliage, 100, -1, {400, 1200, 304}, {400, 1200, 304}},
    {"indian summer 50 method 0: +d, -d/2", kIndianSummer, 50, 0, {400, 1200, 304}, {700, 1050, 304}},
    {"indian summer 100 method 1: cap 600; +d, -d, -d/2", kIndianSummer, 100, 1, {400, 1200, 304},
     {1000, 600, 4}},
    {"indian summer method 2: red only, at most 600", kIndianSummer, 100, 2, {400, 1200, 304}, {1000, 1200, 304}},
    {"indian summer method 3: red gains 3d/2, at most 900", kIndianSummer, 100, 3, {400, 1200, 304},
     {1300, 1200, 304}},
    {"indian summer method 3 clamps red at the top", kIndianSummer, 100, 3, {1600, 2040, 0}, {2047, 2040, 0}},
    {"indian summer: threshold (60 - 90) / 2 = -15; f = 119, d = 47", kIndianSummer, 20, 2, {640, 800, 560},
     {687, 800, 560}},
    {"indian summer: blue over green loses red, d = -75", kIndianSummer, 50, 0, {400, 1000, 1600},
     {325, 1037, 1600}},
    {"indian summer: a method past the list changes nothing", kIndianSummer, 100, 4, {400, 1200, 304},
     {400, 1200, 304}},
    {"saved strengths past the range render as its end", kFoliage, 500, 0, {400, 1200, 304}, {700, 1350, 0}},
};

class VegetationTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(VegetationTest, Cases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f(c.filter);
        // A failed ASSERT leaves the whole test body, so the rows after this one do not run
        // either.
        ASSERT_NE(f.Record(), nullptr);
        f.SetInts({{"slider1val", c.strength}, {"popup", c.method}});
        ExpectSolidRender(f, GetParam(), c.in, c.out);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, VegetationTest, kAllKernels);

TEST(VegetationModuleTest, DefaultsAndComboboxPictures) {
    const struct {
        const char* filter;
        // The count is also the highest number in use: with 3 pictures popupa3 is the last name,
        // and popupa4 must not exist.
        int pictures, firstId;
    } kFilters[] = {{kFoliage, 3, kFoliagePopupBitmaps}, {kIndianSummer, 4, kIndianSummerPopupBitmaps}};
    for (const auto& d : kFilters) {
        SCOPED_TRACE(d.filter);
        FilterUnderTest f(d.filter);
        ASSERT_NE(f.Record(), nullptr);
        ExpectInts(f, {{"slider1val", 50}, {"popup", 0}});
        ExpectPopupPictures(d.filter, NumberedNames("popupa", d.pictures), d.firstId);
        EXPECT_FALSE(f.Params().Has(f.Qualified(("popupa" + std::to_string(d.pictures + 1)).c_str())));
        EXPECT_FALSE(f.Params().Has(f.Qualified("RedIntegral"))) << "no advanced histogram";
    }
}

// IndianSummer keeps the protect twins equal though its panel shows none; Foliage has the
// base Notify, which mirrors nothing. Both write their defaults again on "Reset".
TEST(VegetationModuleTest, NotifyMirrorsTwinsOnlyInIndianSummerAndResetRestoresDefaults) {
    // The flag is itself the expected answer to whether the partner parameter exists after a
    // notification.
    for (const auto& [filter, mirrors] : {std::pair{kFoliage, false}, std::pair{kIndianSummer, true}}) {
        SCOPED_TRACE(filter);
        FilterUnderTest f(filter);
        // One twin is written from each side, with different values, so a one-way copy or a mix-up
        // between the two pairs would show.
        NotifyInt(f, "slider1adv", 30);
        NotifyInt(f, "slider2adv_2", 40);
        EXPECT_EQ(f.Params().Has(f.Qualified("slider1adv_2")), mirrors);
        EXPECT_EQ(f.Params().Has(f.Qualified("slider2adv")), mirrors);
        // The values are compared only where the partners should exist; for Foliage their absence
        // is the whole check.
        if (mirrors) {
            EXPECT_EQ(f.GetInt("slider1adv_2"), 30);
            EXPECT_EQ(f.GetInt("slider2adv"), 40);
        }
        // Both values must differ from the defaults first, or a Reset that did nothing would pass.
        f.SetInts({{"slider1val", 80}, {"popup", 2}});
        EXPECT_EQ(NotifyCommand(f, "Reset"), IPM_OK);
        ExpectInts(f, {{"slider1val", 50}, {"popup", 0}});
    }
}

TEST(VegetationPrepareTest, EveryReadIsChecked) {
    for (const char* filter : {kFoliage, kIndianSummer}) {
        SCOPED_TRACE(filter);
        ExpectEveryReadChecked(filter, {"slider1val", "popup"});
    }
}

}  // namespace
