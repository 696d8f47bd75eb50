#include <functional>
#include <memory>
#include <vector>

#include "filter_host/ImageServices.h"
#include "filters/SolidRender.h"

namespace {

constexpr const char* kId = "tlv3::PolaroidTransfer";

// What the stand-in Gaussian blur does with its three calls (noise field, edge field,
// source, in that order): fill the destination from a function of position, or blur for
// real; it keeps each call's sigma and a copy of the two fields as the first pass made them.
struct BlurPlan {
    std::function<Rgb(int, int)> fill[3];
    double sigma[3] = {-1, -1, -1};
    int calls = 0;
    std::unique_ptr<FrameTestImage> field[2];
};
BlurPlan* gPlan = nullptr;  // the running test's plan; the tests run one at a time

int StandInBlur(ImageBuffer* s, ImageBuffer* d, double sigma, const TileRect* r) {
    BlurPlan& plan = *gPlan;
    const int call = plan.calls++;
    const int bps = BytesPerSample(d);
    const int origin[2] = {r->x, r->y};
    if (call < 2) {
        const TileRect& made = s->tileRects[0];
        const int at[2] = {made.x, made.y};
        plan.field[call] = std::make_unique<FrameTestImage>(s->width, s->height, bps);
        HostImageServices()->copyrect(s, plan.field[call]->Buffer(), &made, at, 7);
    }
    if (call < 3) {
        plan.sigma[call] = sigma;
        if (plan.fill[call]) {
            FrameTestImage fill(d->width, d->height, bps);
            for (int y = r->y; y < r->y + r->h; ++y)
                for (int x = r->x; x < r->x + r->w; ++x) fill.SetWorking(x, y, plan.fill[call](x, y));
            return HostImageServices()->copyrect(fill.Buffer(), d, r, origin, 7);
        }
    }
    return HostImageServices()->gaussianblur(s, d, sigma, r);
}

int FailingBlur(ImageBuffer*, ImageBuffer*, double, const TileRect*) { return IPM_OUT_OF_BOUNDS; }
ImageBuffer* NoWorkBuffer(ImageBuffer*, const TileRect*) { return nullptr; }
std::uint8_t AnswerStop(HostInterface*) { return 1; }
// Counts the abort queries and answers yes to one of them only.
int gAbortCalls = 0, gAbortAt = 0;
std::uint8_t AnswerStopOnce(HostInterface*) { return ++gAbortCalls == gAbortAt; }
// Records the work buffers as the host makes and takes them back.
std::vector<ImageBuffer*> gMade, gReleased;
ImageBuffer* RecordedBuffer(ImageBuffer* like, const TileRect* r) {
    ImageBuffer* b = HostImageServices()->createbuffer(like, r);
    gMade.push_back(b);
    return b;
}
int RecordedRelease(ImageBuffer* b) {
    gReleased.push_back(b);
    return HostImageServices()->releasebuffer(b);
}

// The filter on an IPMHost whose image services are the real ones but for the blur, which
// follows the plan (or, without one, blurs for real).
class TransferOnHost {
public:
    explicit TransferOnHost(BlurPlan* plan = nullptr) : host_(nullptr, kId, &params_) {
        gPlan = plan;
        HostInterface* h = host_.GetInterface();
        services_ = *h->images;
        if (plan != nullptr) services_.gaussianblur = StandInBlur;
        h->images = &services_;
        record_ = GetModuleTable()->createfilter(h, kId);
    }
    ~TransferOnHost() {
        if (record_ != nullptr) record_->destroy(record_, nullptr);
        gPlan = nullptr;
    }
    TransferOnHost(const TransferOnHost&) = delete;
    TransferOnHost& operator=(const TransferOnHost&) = delete;

    void SetInt(const char* name, int v) { params_.SetInt(wxString(kId) + "." + name, v, false); }
    ImageServicesTable& Services() { return services_; }
    HostInterface* Host() { return host_.GetInterface(); }
    FilterInterface* Record() { return record_; }

    int Prepare() {
        PrepareRequest rq{nullptr, 0, 1.0, 1, 0, 1, 0, 0};
        return record_->prepare(record_, &rq);
    }
    int Render(const FrameTestImage& src, FrameTestImage& dst, TileRect rect, ImplementationLevel level,
               double scale = 1.0) {
        if (const int st = Prepare(); st != IPM_OK) return st;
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

class PolaroidTransferTest : public testing::TestWithParam<LevelAndDepth> {};

// The second pass on stand-in fields: blurred noise flat (no relief), blurred edge E and
// smeared source U uniform. All values on the working scale.
struct MixCase {
    const char* name;
    IntSettings settings;  // on top of the defaults
    Rgb source, edge, smear, out;
};
const MixCase kMixCases[] = {
    {"inside at the defaults: identity protect curve, no relief", {}, {1024, 1024, 1024}, {2047, 1024, 0},
     {1024, 1024, 1024}, {972, 1024, 819}},
    {"zone at the defaults: crossed zone colours (oR, oB, oG) from R1, G1, B1 = 1323, 954, 553", {},
     {1600, 1024, 400}, {0, 0, 0}, {1024, 1024, 1024}, {1816, 1951, 1881}},
    {"border of the zone: inside weight 48", {}, {1600, 1024, 400}, {1040, 1024, 1024}, {1024, 1024, 1024},
     {1547, 1472, 1190}},
    {"zone darkened by the edge's third plane: J = 160", {}, {1600, 1024, 400}, {0, 1024, 1040},
     {1024, 1024, 1024}, {1336, 1471, 1401}},
    {"tear off 50 lifts a dark area: lift 1000, rim 50", {{"slider6val", 50}}, {800, 400, 200}, {2047, 400, 0},
     {808, 400, 200}, {1008, 626, 295}},
    {"tear off 0: a rim where the edge's second plane is below 250", {}, {800, 400, 200}, {2047, 200, 0},
     {800, 400, 200}, {671, 193, 0}},
    {"tear off 100 above the limit: neither lift nor rim", {{"slider2val", 0}, {"slider6val", 100}},
     {1200, 1200, 1200}, {2047, 1600, 0}, {1200, 1200, 1200}, {1140, 1200, 960}},
    {"protect shadows 100 lifts the source before the mix (P(512) = 793)", {{"slider1adv", 100}},
     {512, 512, 512}, {2047, 1024, 0}, {512, 512, 512}, {592, 624, 499}},
    {"protect 50, 50 in the zone", {{"slider1adv", 50}, {"slider2adv", 50}}, {1600, 1024, 400}, {0, 0, 0},
     {1024, 1024, 1024}, {1842, 1927, 1880}},
    {"saturation 0, smear 100: mix 200 pulls away from the smear", {{"slider4val", 0}, {"slider5val", 100}},
     {1600, 1024, 400}, {2047, 1024, 0}, {800, 800, 800}, {1146, 1125, 828}},
    {"outer colour 100", {{"slider3val", 100}}, {1600, 1024, 400}, {0, 0, 0}, {1024, 1024, 1024},
     {1386, 1771, 1570}},
    {"saved values beyond the ranges: outer colour 400 renders as 100", {{"slider3val", 400}, {"slider1val", -9}},
     {1600, 1024, 400}, {0, 0, 0}, {1024, 1024, 1024}, {1386, 1771, 1570}},
};

TEST_P(PolaroidTransferTest, MixOfZoneInsideAndTearOff) {
    for (const MixCase& c : kMixCases) {
        SCOPED_TRACE(c.name);
        BlurPlan plan;
        plan.fill[0] = [](int, int) { return Rgb{1024, 1024, 1024}; };
        plan.fill[1] = [&](int, int) { return c.edge; };
        plan.fill[2] = [&](int, int) { return c.smear; };
        TransferOnHost f(&plan);
        for (const auto& [name, value] : c.settings) f.SetInt(name, value);
        ExpectSolidRender(f, GetParam(), c.source, c.out);
        EXPECT_EQ(plan.calls, 3);
    }
}

TEST_P(PolaroidTransferTest, ReliefComparesTheNoiseWithTwoColumnsLeftAndOneRowUp) {
    // Blurred noise 512 + 8x + 64y under an inside pixel worth (972, 1024, 819); texture 100.
    // The second noise reader repeats the request's first row and column where it would
    // leave the request.
    const auto [level, bps] = GetParam();
    BlurPlan plan;
    auto noise = [](int x, int y) { return 512 + 8 * x + 64 * y; };
    plan.fill[0] = [&](int x, int y) { return Rgb{noise(x, y), noise(x, y), noise(x, y)}; };
    plan.fill[1] = [](int, int) { return Rgb{2047, 1024, 0}; };
    plan.fill[2] = [](int, int) { return Rgb{1024, 1024, 1024}; };
    TransferOnHost f(&plan);
    f.SetInt("slider2val", 100);
    FrameTestImage src(40, 6, bps, 16), dst(40, 6, bps);
    src.FillWorking({1024, 1024, 1024});
    const TileRect r{5, 1, 30, 4};
    ASSERT_EQ(f.Render(src, dst, r, level), IPM_OK);
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const int z = (noise(x, y) - noise(std::max(x - 2, r.x), std::max(y - 1, r.y))) * 100 / 150;
            ASSERT_EQ(dst.GetWorking(x, y), AtDepth(Rgb{972 + z, 1024 + z, 819 + z}, bps)) << x << "," << y;
        }
}

// The first pass, seen in the fields handed to the blurs: the noise field of each pixel
// depends only on its position; the edge field on the distance to the image's edges.
// Source (400, 1600, 800) on the 300 x 4 fixture; the grown rectangle is the whole image.
struct FieldCase {
    int border;
    double scale;
    int x, y;
    int noise;
    Rgb edge;
};
const FieldCase kFieldCases[] = {
    // noise: table entries at k + 1..3, k = 214013 y^2 + 3x; 1024 + trunc(n x scale)
    // edge at the defaults: b = -20, d = 1, F = 170; row 0 and column 0 have m = d
    {70, 1.0, 0, 0, 578, {486, 1600, 351}},     {70, 1.0, 1, 0, 988, {486, 1600, 351}},
    {70, 1.0, 5, 1, 955, {532, 1600, 368}},     {70, 1.0, 150, 2, 807, {572, 1600, 385}},
    {70, 1.0, 299, 3, 603, {532, 1600, 368}},  // H - y = 1, not 0
    {70, 0.5, 0, 0, 801, {532, 1600, 368}},     {70, 0.5, 1, 0, 1006, {532, 1600, 368}},
    {70, 0.5, 5, 1, 990, {601, 1600, 402}},     {70, 0.5, 150, 2, 916, {627, 1600, 436}},
    {70, 0.5, 299, 3, 814, {601, 1600, 402}},
    // border 0: b = -300, d = 5, F = 450; border 100: b = 100, d = 0 (-50 / 60 truncates)
    {0, 1.0, 0, 0, 578, {1404, 1600, 1399}},    {0, 1.0, 150, 2, 807, {1592, 1600, 1489}},
    {100, 1.0, 0, 0, 578, {76, 1600, 0}},       {100, 1.0, 150, 2, 807, {105, 1600, 0}},
};

TEST_P(PolaroidTransferTest, NoiseAndEdgeFields) {
    const auto [level, bps] = GetParam();
    for (const FieldCase& c : kFieldCases) {
        SCOPED_TRACE(testing::Message() << "border " << c.border << ", scale " << c.scale << " at " << c.x << ", "
                                        << c.y);
        BlurPlan plan;
        for (auto& fill : plan.fill) fill = [](int, int) { return Rgb{1024, 1024, 1024}; };
        TransferOnHost f(&plan);
        f.SetInt("slider1val", c.border);
        RowSplitFixture fx(bps);
        fx.source.FillWorking({400, 1600, 800});
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level, c.scale), IPM_OK);
        ASSERT_EQ(plan.calls, 3);
        EXPECT_EQ(plan.field[0]->GetWorking(c.x, c.y), AtDepth(Rgb{c.noise, c.noise, c.noise}, bps));
        EXPECT_EQ(plan.field[1]->GetWorking(c.x, c.y), AtDepth(c.edge, bps));
    }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, PolaroidTransferTest, kAllKernels);

TEST(PolaroidTransferFieldsTest, BlursAskedForTheirSigmas) {
    const struct {
        int border;
        double scale, noise, edge, smear;
    } kCases[] = {{70, 1.0, 1.0, 1.9f, 40.0}, {70, 0.25, 0.25, 1.9f * 0.25, 10.0}, {0, 1.0, 1.0, 0.5, 40.0},
                  {100, 0.5, 0.5, 2.5 * 0.5, 20.0}};
    for (const auto& c : kCases) {
        BlurPlan plan;
        TransferOnHost f(&plan);
        f.SetInt("slider1val", c.border);
        FrameTestImage src(20, 4, 1), dst(20, 4, 1);
        ASSERT_EQ(f.Render(src, dst, {0, 0, 20, 4}, kImplAnsiC, c.scale), IPM_OK);
        EXPECT_EQ(plan.sigma[0], c.noise);
        EXPECT_EQ(plan.sigma[1], c.edge) << "border / 50 + 0.5, held in single precision, times the scale";
        EXPECT_EQ(plan.sigma[2], c.smear);
    }
}

TEST(PolaroidTransferFieldsTest, NoiseFieldDependsOnlyOnPosition) {
    auto field = [](TileRect r) {
        BlurPlan plan;
        TransferOnHost f(&plan);
        FrameTestImage src(300, 120, 2), dst(300, 120, 2);
        EXPECT_EQ(f.Render(src, dst, r, kImplAnsiC), IPM_OK);
        return std::move(plan.field[0]);
    };
    const auto a = field({10, 20, 100, 50}), b = field({60, 40, 200, 70});
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool inA = x < 10 + 100 + 45 && y < 20 + 50 + 45;          // a's grown rectangle
            const bool inB = x >= 60 - 45 && y >= 40 - 45 && x < 60 + 200 + 45;  // b's
            if (inA && inB) {
                EXPECT_EQ(a->GetWorking(x, y), b->GetWorking(x, y)) << x << "," << y;
            }
            differing += a->GetWorking(x, y).r != a->GetWorking(std::min(x + 1, 299), y).r;
        }
    EXPECT_GT(differing, 10000) << "the field is noise, not flat";
}

TEST(PolaroidTransferEndToEndTest, APictureRenderedInTwoPiecesMatchesTheWholeButForTheRelief) {
    // With the host's real blurs, the halves agree with the whole picture everywhere but on
    // the right half's first two columns, where the relief's second reader repeats the edge.
    FrameTestImage src(200, 60, 1, 64);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) src.SetWorking(x, y, {(x * 37 + y * 11) % 2048, (x * 5 + y * 29) % 2048, 1024});
    auto render = [&](std::initializer_list<TileRect> pieces) {
        TransferOnHost f;
        auto out = std::make_unique<FrameTestImage>(200, 60, 1);
        for (const TileRect& r : pieces) EXPECT_EQ(f.Render(src, *out, r, kImplSse2), IPM_OK);
        return out;
    };
    const auto whole = render({{0, 0, 200, 60}}), halves = render({{0, 0, 100, 60}, {100, 0, 100, 60}});
    int reliefDiffers = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            if (x == 100 || x == 101) {
                reliefDiffers += whole->GetWorking(x, y) != halves->GetWorking(x, y);
                continue;
            }
            ASSERT_EQ(whole->GetWorking(x, y), halves->GetWorking(x, y)) << x << "," << y;
        }
    EXPECT_GT(reliefDiffers, 0);
}

TEST(PolaroidTransferEndToEndTest, TinyImagesAndScalesRender) {
    for (const auto& [w, h] : {std::pair{1, 1}, {2, 1}, {1, 2}, {3, 3}})
        for (double scale : {1.0, 0.125, 0.001}) {
            for (int bps : {1, 2}) {
                SCOPED_TRACE(testing::Message() << w << " x " << h << " at " << scale << ", " << bps);
                TransferOnHost f;
                FrameTestImage src(w, h, bps), dst(w, h, bps);
                src.FillWorking({1600, 800, 400});
                EXPECT_EQ(f.Render(src, dst, {0, 0, w, h}, kImplAnsiC, scale), IPM_OK);
            }
        }
}

TEST(PolaroidTransferFailureTest, MissingServicesAndAbortsLeaveTheDestination) {
    FrameTestImage src(40, 4, 1), dst(40, 4, 1);
    src.FillWorking({1600, 800, 400});
    dst.FillRaw(7);
    const std::vector<int> before = dst.Samples();
    {
        TransferOnHost f;
        f.Services().createbuffer = NoWorkBuffer;
        EXPECT_EQ(f.Render(src, dst, {0, 0, 40, 4}, kImplAnsiC), IPM_NO_MEMORY);
    }
    {
        TransferOnHost f;
        f.Services().gaussianblur = FailingBlur;
        EXPECT_EQ(f.Render(src, dst, {0, 0, 40, 4}, kImplAnsiC), IPM_OUT_OF_BOUNDS);
    }
    {
        TransferOnHost f;
        EXPECT_EQ(f.Render(src, dst, {0, 0, 40, 4}, kImplAnsiC, 0.0), IPM_OUT_OF_BOUNDS) << "no scale to divide by";
    }
    {
        BlurPlan plan;
        TransferOnHost f(&plan);
        f.Host()->checkabort = AnswerStop;
        EXPECT_EQ(f.Render(src, dst, {0, 0, 40, 4}, kImplAnsiC), IPM_OK);
        EXPECT_EQ(plan.calls, 3) << "the blurs still run after an aborted first pass";
    }
    EXPECT_EQ(dst.Samples(), before);
}

TEST(PolaroidTransferFailureTest, AnAbortInTheSecondPassKeepsTheRowsDone) {
    // 40 x 4: the first pass asks four times over the grown rectangle (the whole image), the
    // second pass once per row after the blurs; a yes to its second query keeps row 0 only.
    FrameTestImage src(40, 4, 1), whole(40, 4, 1), dst(40, 4, 1);
    src.FillWorking({1600, 800, 400});
    {
        TransferOnHost f;
        ASSERT_EQ(f.Render(src, whole, {0, 0, 40, 4}, kImplAnsiC), IPM_OK);
    }
    dst.FillRaw(7);
    TransferOnHost f;
    gAbortCalls = 0;
    gAbortAt = 6;
    f.Host()->checkabort = AnswerStopOnce;
    ASSERT_EQ(f.Render(src, dst, {0, 0, 40, 4}, kImplAnsiC), IPM_OK);
    EXPECT_EQ(gAbortCalls, 6);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 40; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(dst.Get(x, y, k), y == 0 ? whole.Get(x, y, k) : 7) << x << "," << y << "," << k;
}

TEST(PolaroidTransferFailureTest, WorkBuffersGoBackInTheOrderTheyWereMade) {
    gMade.clear();
    gReleased.clear();
    {
        TransferOnHost f;
        f.Services().createbuffer = RecordedBuffer;
        f.Services().releasebuffer = RecordedRelease;
        FrameTestImage src(40, 4, 2), dst(40, 4, 2);
        ASSERT_EQ(f.Render(src, dst, {0, 0, 40, 4}, kImplAnsiC), IPM_OK);
    }
    ASSERT_EQ(gMade.size(), 4u);  // noise and edge fields (the edge blurred in place), smeared source, blurred noise
    EXPECT_EQ(gReleased, gMade);
}

TEST(PolaroidTransferPrepareTest, EveryReadIsCheckedAndTheMarginCoversTheSmear) {
    ExpectEveryReadChecked(kId, {"slider1val", "slider2val", "slider3val", "slider4val", "slider5val", "slider6val",
                                 "slider1adv", "slider2adv"});
    ExpectNeverRead(kId, {"slider2adv_2"});
    TransferOnHost f;
    const struct {
        double scale;
        TileRect source;
    } kMargins[] = {{1.0, {0, 0, 260, 260}}, {0.125, {82, 82, 46, 46}}};
    for (const auto& m : kMargins) {
        RegionRequest rq{};
        rq.imageWidth = 1000;
        rq.imageHeight = 1000;
        rq.destination = {100, 100, 10, 10};
        rq.scale = m.scale;
        ASSERT_EQ(f.Record()->getsourcerect(f.Record(), &rq), IPM_OK);
        EXPECT_EQ(rq.source, m.source) << m.scale;
    }
}

}  // namespace
