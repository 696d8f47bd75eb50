#include <map>

#include "filter_host/ImageServices.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::ClassicalSoftFocus";

// What the host's box blur was last asked for; the stand-in blurs below note it.
double gAskedRadius = -1;

// A box blur that returns its source, as the worked values of the soft layer assume.
int IdentityBoxBlur(ImageBuffer* s, ImageBuffer* d, double radius, const TileRect* r) {
    gAskedRadius = radius;
    return HostImageServices()->boxblur(s, d, 0.0, r);  // radius 0 copies
}
int FailingBoxBlur(ImageBuffer*, ImageBuffer*, double, const TileRect*) { return IPM_OUT_OF_BOUNDS; }
ImageBuffer* NoWorkBuffer(ImageBuffer*, const TileRect*) { return nullptr; }

// The filter on an IPMHost whose image services are the real ones but for the entries a
// test replaces.
class SoftFocusOnHost {
public:
    explicit SoftFocusOnHost(decltype(ImageServicesTable::boxblur) blur = IdentityBoxBlur,
                             const char* hostId = kHostId)
        : host_(nullptr, kId, &params_) {
        HostInterface* h = host_.GetInterface();
        services_ = *h->images;
        services_.boxblur = blur;
        h->images = &services_;
        h->hostId = hostId;
        record_ = GetModuleTable()->createfilter(h, kId);
    }
    ~SoftFocusOnHost() {
        if (record_ != nullptr) record_->destroy(record_, nullptr);
    }
    void SetInt(const char* name, int v) { params_.SetInt(wxString(kId) + "." + name, v, false); }
    int GetInt(const char* name) const {
        int v = -99999;
        params_.ReadInt(wxString(kId) + "." + name, &v);
        return v;
    }
    ImageServicesTable& Services() { return services_; }
    int Render(const FrameTestImage& src, FrameTestImage& dst, TileRect rect, ImplementationLevel level,
               double scale = 1.0) {
        PrepareRequest prq{src.Buffer(), 0, scale, 1, 0, 1, 0, 0};
        if (const int st = record_->prepare(record_, &prq); st != IPM_OK) return st;
        ScopedKernelLevel use(level);
        ProcessRequest rq{src.Buffer(), dst.Buffer(), rect, scale, scale == 1.0 ? 4 : 2, 0};
        return record_->process(record_, &rq);
    }

private:
    DynamicParameters params_;
    IPMHost host_;
    ImageServicesTable services_{};
    FilterInterface* record_ = nullptr;
};

struct Sliders {
    int strength = 50, detail = 50, brightness = 0, popup = 1, shadows = 0, highlights = 0;
    void Apply(SoftFocusOnHost& f) const {
        const char* names[] = {"slider1val", "slider2val", "slider3val", "popup", "slider1adv", "slider2adv"};
        const int values[] = {strength, detail, brightness, popup, shadows, highlights};
        for (int i = 0; i < 6; ++i) f.SetInt(names[i], values[i]);
    }
};

// A flat grey through the filter: every pixel's grain n is the sum of two draws of the
// generator (seeded with the request's x + y) modulo M, less 2h. The output is a function
// of n alone, the same in all three channels, between its least and greatest over the grain.
struct GrainCase {
    const char* name;
    Sliders sliders;
    double scale;
    int in;
    int modulus, offset;   // M and h
    int atZero, lo, hi;    // output at n = 0, least and greatest output over -2h..2(M - 1) - 2h
};
// Flat grey 1024, blur = source: a = B(1024) = 1048 (the brightness curve lifts mid-grey
// even at 0), b = 1024. Soft Focus at n = 0: P[(1032 + 1048) / 2] = P(1040) = 950, blended
// 47:33 with 1048 -> 1007, T at slope 120 % -> 1208.
const GrainCase kGrainCases[] = {
    {"defaults: Soft Focus 1", {}, 1.0, 1024, 150, 75, 1208, 1133, 1280},
    {"Soft Focus 2: grain 250, gain step 2", {50, 50, 0, 2}, 1.0, 1024, 250, 125, 1108, 992, 1218},
    {"Soft Focus 3: grain 120, gain step 1", {50, 50, 0, 3}, 1.0, 1024, 120, 60, 1057, 1005, 1108},
    {"Diffusion 1 (value 5 after the group header)", {50, 50, 0, 5}, 1.0, 1024, 150, 75, 1094, 1074, 1115},
    {"Diffusion 3", {50, 50, 0, 7}, 1.0, 1024, 120, 60, 958, 944, 971},
    {"header value 0 counts as Soft Focus with the third constants", {50, 50, 0, 0}, 1.0, 1024, 120, 60, 1057,
     1005, 1108},
    {"header value 4 counts as Diffusion 1", {50, 50, 0, 4}, 1.0, 1024, 150, 75, 1094, 1074, 1115},
    {"strength 100: blend 66 / 80, slope 140 %", {100}, 1.0, 1024, 150, 75, 1354, 1177, 1522},
    {"detail 0 still gives grain: M 6, h 3", {50, 0}, 1.0, 1024, 6, 3, 1208, 1206, 1211},
    {"protect shadows 100: slope 67 %, +620", {50, 50, 0, 1, 100}, 1.0, 1024, 150, 75, 1320, 1271, 1372},
    {"protect highlights 100: slope 67 %", {50, 50, 0, 1, 0, 100}, 1.0, 1024, 150, 75, 1122, 1070, 1168},
    {"1/8 preview: M 18, h 9", {}, 0.125, 1024, 18, 9, 1208, 1200, 1217},
    // Past scale 1 the grain outgrows the curve's inputs; the lookups are held at its ends.
    {"scale 32: grain -4800..4798", {}, 32.0, 1024, 4800, 2400, 1208, 738, 1663},
    {"scale 32, Diffusion", {50, 50, 0, 5}, 32.0, 1024, 4800, 2400, 1094, 991, 1454},
    {"saved values beyond the range: strength 100, the last item (Diffusion 3)", {300, 50, 0, 12}, 1.0, 1024,
     120, 60, 855, 825, 883},
};

void ExpectGrainFunction(const FrameTestImage& out, TileRect rect, int bps, int modulus, int offset, int atZero,
                         int lo, int hi) {
    KernelRandom random;
    random.Seed(static_cast<std::uint32_t>(rect.x + rect.y));
    std::map<int, int> byGrain;
    for (int y = rect.y; y < rect.y + rect.h; ++y)
        for (int x = rect.x; x < rect.x + rect.w; ++x) {
            const int r1 = random.Next(), r2 = random.Next();
            const int n = r1 % modulus + r2 % modulus - 2 * offset;
            const Rgb v = out.GetWorking(x, y);
            ASSERT_TRUE(v.r == v.g && v.g == v.b) << x << "," << y;
            ASSERT_GE(v.r, AtDepth(lo, bps)) << x << "," << y;
            ASSERT_LE(v.r, AtDepth(hi, bps)) << x << "," << y;
            const auto [it, fresh] = byGrain.emplace(n, v.r);
            ASSERT_EQ(it->second, v.r) << "n " << n << " gave two values";
        }
    ASSERT_TRUE(byGrain.count(0)) << "no pixel with n = 0";
    EXPECT_EQ(byGrain[0], AtDepth(atZero, bps));
}

class ClassicalSoftFocusTest : public testing::TestWithParam<LevelAndDepth> {};

TEST_P(ClassicalSoftFocusTest, GrainCasesOnAnIdentityBlur) {
    const auto [level, bps] = GetParam();
    for (const GrainCase& c : kGrainCases) {
        SCOPED_TRACE(c.name);
        SoftFocusOnHost f;
        c.sliders.Apply(f);
        RowSplitFixture fx(bps);
        fx.source.FillWorking({c.in, c.in, c.in});
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level, c.scale), IPM_OK);
        ExpectGrainFunction(fx.result, fx.kRect, bps, c.modulus, c.offset, c.atZero, c.lo, c.hi);
    }
}

// At strength 0 only the brightness curve acts: no grain, no blend, T the identity.
TEST_P(ClassicalSoftFocusTest, StrengthZeroLeavesTheBrightnessCurve) {
    const struct {
        const char* name;
        int brightness, in, out;
    } kCases[] = {
        {"brightness 0 still lifts mid-grey", 0, 1024, 1048}, {"and black", 0, 0, 49},
        {"brightness 100, mid-grey", 100, 1024, 1465},       {"brightness 100, black", 100, 0, 316},
        {"brightness -100, mid-grey", -100, 1024, 750},      {"brightness -100, black", -100, 0, 8},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        SoftFocusOnHost f;
        Sliders{0, 50, c.brightness}.Apply(f);
        ExpectSolidRender(f, GetParam(), {c.in, c.in, c.in}, {c.out, c.out, c.out});
    }
}

// The whole filter with the host's real box blur: a flat 8-bit 128 blurs to 127 at radius
// 30 (16-bit 32768 to 32767), so b is 1016 or 1023 instead of 1024.
TEST_P(ClassicalSoftFocusTest, RealBlurEndToEnd) {
    const auto [level, bps] = GetParam();
    const struct {
        int popup, atZero8, lo8, hi8, atZero16, lo16, hi16;
    } kCases[] = {{1, 1207, 1132, 1279, 1208, 1133, 1280}, {5, 1092, 1072, 1111, 1094, 1074, 1114}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.popup);
        FilterUnderTest f(kId);
        f.SetInt("popup", c.popup);
        RowSplitFixture fx(bps);
        fx.source.FillWorking({1024, 1024, 1024});
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
        if (bps == 1) ExpectGrainFunction(fx.result, fx.kRect, bps, 150, 75, c.atZero8, c.lo8, c.hi8);
        else ExpectGrainFunction(fx.result, fx.kRect, bps, 150, 75, c.atZero16, c.lo16, c.hi16);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, ClassicalSoftFocusTest, kAllKernels);

TEST(ClassicalSoftFocusBlurTest, RadiusFollowsTheScaleAndTheSmallBlurFlag) {
    const struct {
        double scale;
        int smallBlur;
        double radius;
    } kCases[] = {{1.0, 0, 30}, {1.0, 1, 15}, {0.125, 0, 3.75}, {0.125, 1, 1.875}, {1.0, -3, 15}};
    for (const auto& c : kCases) {
        SoftFocusOnHost f;
        f.SetInt("popup2", c.smallBlur);
        FrameTestImage src(8, 2, 1), dst(8, 2, 1);
        gAskedRadius = -1;
        ASSERT_EQ(f.Render(src, dst, {0, 0, 8, 2}, kImplAnsiC, c.scale), IPM_OK);
        EXPECT_EQ(gAskedRadius, c.radius) << c.scale << " " << c.smallBlur;
    }
    FilterUnderTest f(kId);
    EXPECT_EQ(MarginAt(f, 0.5), 75);  // trunc(150 x scale): three box radii of 30 x scale, and room to spare
}

// A work buffer the host cannot give, or a blur that fails, is the kernel's status; the
// destination keeps what it had rather than getting a blend with an unfilled buffer.
TEST(ClassicalSoftFocusBlurTest, FailedWorkBufferOrBlurIsAStatus) {
    for (bool noBuffer : {true, false}) {
        SCOPED_TRACE(noBuffer ? "no work buffer" : "blur fails");
        SoftFocusOnHost f(FailingBoxBlur);
        if (noBuffer) f.Services().createbuffer = NoWorkBuffer;
        FrameTestImage src(16, 2, 2), dst(16, 2, 2);
        dst.FillRaw(7);
        EXPECT_EQ(f.Render(src, dst, {0, 0, 16, 2}, kImplSse2), noBuffer ? IPM_NO_MEMORY : IPM_OUT_OF_BOUNDS);
        EXPECT_EQ(dst.Samples(), std::vector<int>(3 * 16 * 2, 7));
    }
}

TEST(ClassicalSoftFocusModuleTest, DefaultMethodByHostAndEveryReadChecked) {
    SoftFocusOnHost standalone, other(IdentityBoxBlur, "another host");
    EXPECT_EQ(standalone.GetInt("popup"), 1);  // first Soft Focus item after its header
    EXPECT_EQ(other.GetInt("popup"), 0);       // without headers
    for (int i = 0; i < 3; ++i) EXPECT_NE(LoadBitmapResource(kClassicalSoftFocusPopupBitmaps + i), nullptr);
    // Without the headers, value 3 is the first Diffusion item.
    other.SetInt("popup", 3);
    RowSplitFixture fx(2);
    fx.source.FillWorking({1024, 1024, 1024});
    ASSERT_EQ(other.Render(fx.source, fx.result, fx.kRect, kImplAnsiC), IPM_OK);
    ExpectGrainFunction(fx.result, fx.kRect, 2, 150, 75, 1094, 1074, 1115);

    ExpectEveryReadChecked(kId,
                           {"slider1val", "slider2val", "slider3val", "popup", "slider1adv", "slider2adv", "popup2"});
}

}  // namespace
