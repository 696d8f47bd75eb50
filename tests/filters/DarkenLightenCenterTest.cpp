#include <climits>
#include <vector>

#include "filters/SolidRender.h"

namespace {

// Rectangles of the 300 x 4 fixture (inclusive) whose pixels all get one working value.
struct Zone {
    int x0, x1, y0, y1, value;
};
// The image middle is (149, 1) and the circle radius (300 + 4 - 2) / 2 = 151 pixels, so:
// columns within 8 of the centre have distance values below 173 (below the transition at
// size 100, where A is 0 up to 182), and columns 129 or more away reach the 2547 clamp.
constexpr Zone kNear{141, 157, 0, 3, 0}, kFarLeft{5, 20, 0, 3, 0}, kFarRight{278, 299, 0, 3, 0};
Zone With(Zone z, int v) { return {z.x0, z.x1, z.y0, z.y1, v}; }

struct Sliders {
    int size = 50, border = -25, centre = 0, shape = 0;
};

struct Case {
    const char* name;
    Sliders sliders;
    int in;
    std::vector<Zone> zones;
};
// f = ((2048 - U) (Cb - 50) + U (Bb - 50)) 26 / 2048 with U = A[d + dither]; each tone moves
// by (arch height x f) >> 8, the arch height being 100 at 1024, 2 at 2040 and 0 at 0 and 2047.
const Case kCases[] = {
    {"defaults: the border darkens mid-grey to 1024 - 132", {}, 1024, {With(kFarLeft, 892), With(kFarRight, 892)}},
    {"centre luminosity 100 at size 100: the centre lifts mid-grey by 507", {100, -25, 100, 0}, 1024,
     {With(kNear, 1531), With(kFarLeft, 899), With(kFarRight, 899)}},
    {"both luminosities 0: f = 0 everywhere", {50, 0, 0, 0}, 1024, {{5, 299, 0, 3, 1024}}},
    {"black is never changed", {100, -100, 100, 0}, 0, {{5, 299, 0, 3, 0}}},
    {"8-bit white can drop to 254", {}, 2040, {With(kFarLeft, 2037), With(kFarRight, 2037)}},
    {"elliptical: two rows from the centre is 2000 of 3000, past the transition at size 0", {0, -25, 0, 1},
     1024, {{5, 299, 3, 3, 892}}},
    {"circular at size 0: the same row is near, the far columns dark", {0, -25, 0, 0}, 1024,
     {With(kFarLeft, 892), With(kFarRight, 892)}},
    {"saved values beyond the range: size 100, centre 100, elliptical", {400, -25, 300, 7}, 1024,
     {{141, 157, 1, 1, 1531}}},
};

void SetSliders(FilterUnderTest& f, const Sliders& s) {
    f.SetInts({{"slider1val", s.size}, {"slider2val", s.border}, {"slider3val", s.centre}, {"popup", s.shape}});
}
void SetCentre(FilterUnderTest& f, int x, int y) { f.Params().SetPoint(f.Qualified("positionPicker"), wxPoint(x, y), false); }

void ExpectZones(const FrameTestImage& img, const std::vector<Zone>& zones) {
    for (const Zone& z : zones)
        for (int y = z.y0; y <= z.y1; ++y)
            for (int x = z.x0; x <= z.x1; ++x) {
                const int stored = img.Buffer()->bitsPerPixel == 24 ? z.value >> 3 : z.value << 5;
                ASSERT_EQ(img.Get(x, y, 1), stored) << "at " << x << "," << y;
            }
}

class DarkenLightenCenterTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(DarkenLightenCenterTest, Cases) {
    const auto [level, bps] = GetParam();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FilterUnderTest f("tlv3::DarkenLightenCenter");
        ASSERT_NE(f.Record(), nullptr);
        SetSliders(f, c.sliders);
        RowSplitFixture fx(bps);
        fx.source.FillWorking({c.in, c.in, c.in});
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        ExpectZones(fx.result, c.zones);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(fx.result.Get(0, 0, k), fx.kUntouched);
    }
}

// The centre is kept in full-size pixels and the distances use source coordinates: the same
// spot at every preview scale, and tiles rendered apart fit together.
TEST_P(DarkenLightenCenterTest, CentreFollowsTheImageNotTheRequest) {
    const auto [level, bps] = GetParam();
    ScopedKernelLevel use(level);
    const Sliders lift{100, -25, 100, 0};
    // Centre column 200: near zone 192..208, far columns up to 71.
    const std::vector<Zone> zones{{192, 208, 0, 3, 1531}, {5, 71, 0, 3, 899}};
    struct Run {
        const char* name;
        int px, py;
        double scale;
        std::vector<TileRect> requests;
    } kRuns[] = {
        {"one request", 200, 1, 1.0, {{5, 0, 295, 4}}},
        {"two requests side by side", 200, 1, 1.0, {{5, 0, 145, 4}, {150, 0, 150, 4}}},
        {"two requests one above the other", 200, 1, 1.0, {{5, 0, 295, 2}, {5, 2, 295, 2}}},
        {"quarter scale: the point (800, 4) lands on (200, 1)", 800, 4, 0.25, {{5, 0, 295, 4}}},
    };
    for (const Run& r : kRuns) {
        SCOPED_TRACE(r.name);
        FilterUnderTest f("tlv3::DarkenLightenCenter");
        SetSliders(f, lift);
        SetCentre(f, r.px, r.py);
        RowSplitFixture fx(bps);
        fx.source.FillWorking({1024, 1024, 1024});
        ASSERT_EQ(f.Prepare(fx.source.Buffer(), r.scale), IPM_OK);
        for (const TileRect& rect : r.requests)
            ASSERT_EQ(f.Process(fx.source.Buffer(), fx.result.Buffer(), rect, r.scale), IPM_OK);
        ExpectZones(fx.result, zones);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, DarkenLightenCenterTest, kAllKernels);

TEST(DarkenLightenCenterDitherTest, SeededByTheRequestRectangle) {
    auto render = [](TileRect rect) {
        FilterUnderTest f("tlv3::DarkenLightenCenter");
        RowSplitFixture fx(2);
        fx.source.FillWorking({1024, 1024, 1024});
        EXPECT_EQ(f.Render(fx.source, fx.result, rect, kImplAnsiC), IPM_OK);
        std::vector<int> row;
        for (int x = 10; x < 300; ++x) row.push_back(fx.result.Get(x, 2, 0));
        return row;
    };
    EXPECT_EQ(render({5, 0, 295, 4}), render({5, 0, 295, 4}));
    EXPECT_NE(render({5, 0, 295, 4}), render({6, 0, 294, 4}));  // x + y differs: another sequence
}

TEST(DarkenLightenCenterEdgeTest, SixteenBitWhiteIsNeverChanged) {
    FilterUnderTest f("tlv3::DarkenLightenCenter");
    FrameTestImage src(40, 3, 2), dst(40, 3, 2);
    src.FillWorking({2047, 2047, 2047});
    ASSERT_EQ(f.Render(src, dst, {0, 0, 40, 3}, kImplAnsiC), IPM_OK);
    EXPECT_EQ(dst.Samples(), std::vector<int>(3 * 40 * 3, 2047 << 5));
}

// One-pixel sides made the circle radius or the ellipse's half-axes 0; far-away centres
// overflowed the squared distances. Now they render: the centre pixel of a tiny image is
// lifted in full, and a centre far outside gives the whole image the border effect.
TEST(DarkenLightenCenterEdgeTest, TinyImagesAndFarAwayCentres) {
    for (int shape : {0, 1})
        for (auto [w, h] : {std::pair{1, 1}, {1, 2}, {2, 1}, {1, 3}, {3, 1}, {2, 2}}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " shape " << shape);
            FilterUnderTest f("tlv3::DarkenLightenCenter");
            SetSliders(f, {100, -25, 100, shape});
            FrameTestImage src(w, h, 1), dst(w, h, 1);
            src.FillWorking({1024, 1024, 1024});
            ASSERT_EQ(f.Render(src, dst, {0, 0, w, h}, kImplAnsiC), IPM_OK);
            EXPECT_EQ(dst.GetWorking((w - 1) / 2, (h - 1) / 2), (Rgb{1528, 1528, 1528}));  // 1531 in 8 bits
        }
    for (auto [x, y] : {std::pair{INT_MAX, INT_MAX}, {INT_MIN, 5}, {-1, INT_MAX}, {2000000000, -2000000000}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        FilterUnderTest f("tlv3::DarkenLightenCenter");
        SetCentre(f, x, y);
        FrameTestImage src(20, 2, 2), dst(20, 2, 2);
        src.FillWorking({1024, 1024, 1024});
        ASSERT_EQ(f.Render(src, dst, {0, 0, 20, 2}, kImplAnsiC), IPM_OK);
        EXPECT_EQ(dst.Samples(), std::vector<int>(3 * 20 * 2, 892 << 5));
    }
}

TEST(DarkenLightenCenterModuleTest, DefaultsAndEveryReadChecked) {
    FilterUnderTest f("tlv3::DarkenLightenCenter");
    ASSERT_NE(f.Record(), nullptr);
    EXPECT_EQ(f.Params().GetPoint(f.Qualified("positionPicker")), wxPoint(-1, -1));
    EXPECT_NE(LoadBitmapResource(kDarkenLightenCenterPopupBitmaps), nullptr);
    EXPECT_NE(LoadBitmapResource(kDarkenLightenCenterPopupBitmaps + 1), nullptr);
    ExpectEveryReadChecked("tlv3::DarkenLightenCenter",
                           {"positionPicker", "slider1val", "slider2val", "slider3val", "popup"});
}

}  // namespace
