// Checks shared by the filters whose kernels read work buffers the host makes (blurred
// copies, tone maps): their margins, tiny images and scales, and hosts that fail them.
#include <cstdint>

#include "filters/FilterHarness.h"

namespace {

const struct {
    const char* id;
    int margin;  // at full size
} kFilters[] = {{"tlv3::BleachBypass", 150}, {"tlv3::GlamourGlow", 150}, {"tlv3::HighKey", 100},
                {"tlv3::ClassicalSoftFocus", 150}, {"tlv3::Fog", 150}};

// A filter on a host whose image services or abort query misbehave.
class HookedFilter {
public:
    HookedFilter(const char* id, bool abort, bool noWorkBuffers) : host_(nullptr, id, &params_) {
        HostInterface* hi = host_.GetInterface();
        images_ = *hi->images;
        if (noWorkBuffers) images_.createbuffer = [](ImageBuffer*, const TileRect*) -> ImageBuffer* { return nullptr; };
        hi->images = &images_;
        if (abort) hi->checkabort = [](HostInterface*) -> std::uint8_t { return 1; };
        record_ = GetModuleTable()->createfilter(hi, id);
    }
    ~HookedFilter() {
        if (record_ != nullptr) record_->destroy(record_, nullptr);
    }
    HookedFilter(const HookedFilter&) = delete;
    HookedFilter& operator=(const HookedFilter&) = delete;

    int Render(RowSplitFixture& fx, ImplementationLevel level) {
        PrepareRequest prep{fx.source.Buffer(), 0, 1.0, 1, 0, 1, 0, 0};
        if (const int st = record_->prepare(record_, &prep); st != IPM_OK) return st;
        ScopedKernelLevel use(level);
        ProcessRequest rq{fx.source.Buffer(), fx.result.Buffer(), fx.kRect, 1.0, 4, 0};
        return record_->process(record_, &rq);
    }

private:
    DynamicParameters params_;
    IPMHost host_;
    ImageServicesTable images_{};
    FilterInterface* record_ = nullptr;
};

TEST(WorkCopyFiltersTest, MarginsGrowWithTheScale) {
    for (const auto& f : kFilters) {
        SCOPED_TRACE(f.id);
        FilterUnderTest filter(f.id);
        for (double scale : {1.0, 0.125})  // 150 -> 18 and 100 -> 12 at 1/8
            EXPECT_EQ(MarginAt(filter, scale), static_cast<int>(f.margin * scale));
    }
}

TEST(WorkCopyFiltersTest, WithoutWorkBuffersNothingIsWrittenAndTheFailureIsReported) {
    for (const auto& f : kFilters)
        for (ImplementationLevel level : {kImplAnsiC, kImplSse2}) {
            SCOPED_TRACE(f.id);
            HookedFilter filter(f.id, /*abort=*/false, /*noWorkBuffers=*/true);
            RowSplitFixture fx(2);
            fx.source.FillWorking({1024, 512, 256});
            EXPECT_EQ(filter.Render(fx, level), IPM_NO_MEMORY);
            EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
        }
}

TEST(WorkCopyFiltersTest, AnAbortBeforeTheFirstRowLeavesTheDestination) {
    for (const auto& f : kFilters) {
        SCOPED_TRACE(f.id);
        HookedFilter filter(f.id, /*abort=*/true, /*noWorkBuffers=*/false);
        RowSplitFixture fx(1);
        fx.source.FillWorking({1024, 512, 256});
        EXPECT_EQ(filter.Render(fx, kImplAnsiC), IPM_OK);
        EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
    }
}

// One- and two-pixel images, at full size and at preview scales far below 1/64: every pixel
// is rendered (16-bit outputs are multiples of 32, never the raw 7 left there).
TEST(WorkCopyFiltersTest, TinyImagesAndScalesRenderEveryPixel) {
    for (const auto& f : kFilters)
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}, std::pair{2, 2}})
            for (double scale : {1.0, 0.01, 0.0001}) {
                SCOPED_TRACE(testing::Message() << f.id << " " << w << "x" << h << " at " << scale);
                FilterUnderTest filter(f.id);
                FrameTestImage src(w, h, 2), dst(w, h, 2);
                src.FillWorking({1600, 800, 400});
                dst.FillRaw(7);
                ASSERT_EQ(filter.Prepare(), IPM_OK);
                ASSERT_EQ(filter.Process(src.Buffer(), dst.Buffer(), {0, 0, w, h}, scale), IPM_OK);
                for (int v : dst.Samples()) ASSERT_EQ(v % 32, 0);
            }
}

}  // namespace
