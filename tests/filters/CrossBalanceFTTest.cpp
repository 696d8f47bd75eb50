#include "filters/FilmTestSupport.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::CrossBalanceFT";

void ExpectOption0(FilterUnderTest& f) {
    EXPECT_EQ(f.GetInt("filmtypecombobox"), 0);
    EXPECT_EQ(f.GetInt("strength"), 80);
    EXPECT_EQ(PresetInts(f), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(GetCurve(f, "luminance"), (Points{{0, 160}, {22, 143}, {131, 22}, {160, 0}}));
    EXPECT_EQ(GetCurve(f, "blue"), (Points{{0, 160}, {81, 106}, {160, 0}}));
}

TEST(CrossBalanceFTTest, NewResetAndValuesOutsideTheSixOptionsShowOption0AtStrength80) {
    FilterUnderTest f(kId);
    ASSERT_NE(f.Record(), nullptr);
    ExpectOption0(f);
    for (int bad : {-1, 6}) {
        SCOPED_TRACE(bad);
        NotifyInt(f, "filmtypecombobox", 3);
        f.SetInt("strength", 25);
        NotifyInt(f, "filmtypecombobox", bad);
        ExpectOption0(f);
    }
    NotifyInt(f, "filmtypecombobox", 3);
    NotifyCommand(f, "Reset");
    ExpectOption0(f);
}

TEST(CrossBalanceFTTest, OptionsWriteTheirRowsAndKeepTheStrength) {
    FilterUnderTest f(kId);
    f.SetInt("strength", 55);
    f.SetInt("gammaslider", 30);
    NotifyInt(f, "filmtypecombobox", 2);
    EXPECT_EQ(PresetInts(f), (std::vector<int>{0, 0, 0, 0, 0, 0, -5, -5, -5, -5, -5, -5, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(GetCurve(f, "green"), (Points{{0, 160}, {48, 135}, {80, 105}, {160, 4}}));
    EXPECT_EQ(f.GetInt("gammaslider"), 0);  // the options write brightness, saturation, contrast
    EXPECT_EQ(f.GetInt("strength"), 55);
    NotifyInt(f, "filmtypecombobox", 5);  // the last of six
    EXPECT_EQ(PresetInts(f), (std::vector<int>{0, 0, 0, 0, 0, 0, -6, -6, -8, -10, -8, -6, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(GetCurve(f, "luminance"), (Points{{0, 155}, {34, 126}, {130, 29}, {160, 6}}));
    EXPECT_EQ(f.GetInt("strength"), 55);
}

// Option 5's luminance curve starts at (0, 155): black comes out dark grey on every channel.
TEST(CrossBalanceFTTest, Option5LiftsBlack) {
    FilterUnderTest f(kId);
    NotifyInt(f, "filmtypecombobox", 5);
    f.SetInt("strength", 100);
    FrameTestImage src(4, 1, 1), dst(4, 1, 1);
    ASSERT_EQ(f.Render(src, dst, {0, 0, 4, 1}, kImplAnsiC), IPM_OK);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(dst.Get(0, 0, k), 0) << k;
        EXPECT_LT(dst.Get(0, 0, k), 32) << k;
    }
}

// The same pixel exactly, through real splines: black takes the tone 49 (the brightness
// curve at 0), each channel's natural spline gives the index round(2047 x c(49)) = 12, 92
// and 112, and the luminance spline through (0, 155) (34, 126) (130, 29) (160, 6) turns them
// into 73.75, 139.09 and 155.51.
TEST(CrossBalanceFTTest, Option5BlackThroughTheChannelAndLuminanceSplines) {
    for (int bps : {1, 2}) {
        SCOPED_TRACE(bps);
        FilterUnderTest f(kId);
        NotifyInt(f, "filmtypecombobox", 5);
        f.SetInt("strength", 100);
        ExpectSolidRender(f, {kImplAnsiC, bps}, {0, 0, 0}, {73, 139, 155});
    }
}

}  // namespace
