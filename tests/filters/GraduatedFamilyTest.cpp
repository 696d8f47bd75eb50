// What holds for all four graduated filters: tiny images, margins, and every level giving
// the same bytes away from the defaults.
#include "filters/GraduatedSupport.h"

namespace {

// Images of 2 x 2 pixels or less have no gradient length; they render as the centre.
TEST(GraduatedFamilyTest, TinyImagesRenderEveryPixel) {
    const struct {
        int w, h;
    } kSizes[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 1}};
    for (const char* id : kGraduatedFilters)
        for (const auto& s : kSizes)
            for (int bps : {1, 2}) {
                SCOPED_TRACE(testing::Message() << id << " " << s.w << "x" << s.h << " " << 8 * bps << " bit");
                std::vector<int> results[2];
                for (int fill : {7, 200}) {  // the same bytes whatever the destination held
                    FilterUnderTest f(id);
                    FrameTestImage src(s.w, s.h, bps), dst(s.w, s.h, bps);
                    src.FillWorking({1024, 512, 1600});
                    dst.FillRaw(fill);
                    ASSERT_EQ(f.Render(src, dst, {0, 0, s.w, s.h}, kImplSse2), IPM_OK);
                    results[fill == 7 ? 0 : 1] = dst.Samples();
                }
                EXPECT_EQ(results[0], results[1]);
            }
}

// A request without rows or columns succeeds and writes nothing; the fog makes no work copy
// for it (a buffer of no pixels is not one the host can blur).
TEST(GraduatedFamilyTest, EmptyRequestsSucceedAndWriteNothing) {
    for (const char* id : kGraduatedFilters)
        for (const TileRect& r : {TileRect{3, 1, 0, 2}, TileRect{3, 1, 4, 0}})
            for (ImplementationLevel level : {kImplAnsiC, kImplSse, kImplSse2}) {
                SCOPED_TRACE(testing::Message() << id << " " << r.w << "x" << r.h << " level " << level);
                FilterUnderTest f(id);
                FrameTestImage src(40, 4, 1), dst(40, 4, 1);
                src.FillWorking({1024, 512, 1600});
                dst.FillRaw(7);
                const std::vector<int> before = dst.Samples();
                EXPECT_EQ(f.Render(src, dst, r, level), IPM_OK);
                EXPECT_EQ(dst.Samples(), before);
            }
}

// A host that asks to stop before the first row: 0, and the destination keeps every sample.
TEST(GraduatedFamilyTest, AnAbortBeforeTheFirstRowLeavesTheDestination) {
    for (const char* id : kGraduatedFilters)
        for (ImplementationLevel level : {kImplAnsiC, kImplSse, kImplSse2}) {
            SCOPED_TRACE(testing::Message() << id << " level " << level);
            FilterUnderTest f(id);
            f.SetInt("slider2val", 100);  // an effect on every pixel, had a row run
            f.Host()->checkabort = [](HostInterface*) -> std::uint8_t { return 1; };
            RowSplitFixture fx(1);
            fx.source.FillWorking({1024, 512, 1600});
            EXPECT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
            EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
        }
}

TEST(GraduatedFamilyTest, MarginsCoverTheFogBlur) {
    const struct {
        const char* id;
        int full, eighth;  // margin at scale 1 and at 1/8
    } kCases[] = {{"tlv3::GraduatedFilters", 150, 18},
                  {"tlv3::GraduatedFog", 150, 18},
                  {"tlv3::GraduatedNeutralDensity", 0, 0},
                  {"tlv3::GraduatedUserDefined", 0, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        FilterUnderTest f(c.id);
        EXPECT_EQ(MarginAt(f, 1.0), c.full);
        EXPECT_EQ(MarginAt(f, 0.125), c.eighth);
    }
}

// Away from the defaults: the transition runs across the row-split fixture (rotation 270
// turns it left to right), through both paths of the colour presets and the flat fog.
TEST(GraduatedFamilyTest, EveryLevelGivesTheSameBytes) {
    const struct {
        const char* id;
        IntSettings settings;
    } kCases[] = {
        {"tlv3::GraduatedFilters", {{"slider1val", 270}, {"popup", 8}, {"slider1adv", 40}, {"slider2adv", 20}}},
        {"tlv3::GraduatedFilters", {{"slider1val", 270}, {"popup", 18}, {"slider4val", 100}, {"slider1adv", 30}}},
        {"tlv3::GraduatedFog", {{"slider1val", 270}, {"popup", 1}, {"slider1adv", 60}}},
        {"tlv3::GraduatedFog", {{"slider1val", 270}, {"popup", 3}, {"slider2adv", 70}}},
        {"tlv3::GraduatedNeutralDensity", {{"slider1val", 270}, {"slider3val", -60}, {"slider4val", 80}, {"slider5val", 0}}},
        {"tlv3::GraduatedUserDefined", {{"slider1val", 270}, {"slider4val", 100}, {"slider2adv", 50}}},
    };
    for (const auto& c : kCases)
        for (int bps : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.id << " case " << (&c - kCases) << " " << 8 * bps << " bit");
            ExpectLevelsAgree(c.id, bps, [&](FilterUnderTest& f) {
                f.SetInts(c.settings);
                f.SetColour("advancedColor1", wxColour(30, 200, 90));
            });
        }
}

}  // namespace
