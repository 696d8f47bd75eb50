// Helpers of the graduated filters' tests: a host block that differs from the test host in
// one field, and the family's class ids.
#pragma once

#include <functional>

#include "filters/FilterHarness.h"

// A filter created on a copy of the test host's block, so a test can change its id or one
// of its image services; parameters still reach the harness's parameter set.
class AlteredHost {
public:
    AlteredHost(const char* classId, const std::function<void(HostInterface&, ImageServicesTable&)>& alter)
        : host_(nullptr, classId, &params_), block_(*host_.GetInterface()), images_(*block_.images) {
        block_.images = &images_;
        alter(block_, images_);
        record_ = GetModuleTable()->createfilter(&block_, classId);
    }
    ~AlteredHost() {
        if (record_ != nullptr) record_->destroy(record_, nullptr);
    }
    AlteredHost(const AlteredHost&) = delete;
    AlteredHost& operator=(const AlteredHost&) = delete;

    FilterInterface* Record() const { return record_; }
    IPMHost& Host() { return host_; }
    int Prepare() {
        PrepareRequest rq{nullptr, 0, 1.0, 1, 0, 1, 0, 0};
        return record_->prepare(record_, &rq);
    }
    int Process(ImageBuffer* src, ImageBuffer* dst, TileRect rect, double scale = 1.0) {
        ProcessRequest rq{src, dst, rect, scale, scale == 1.0 ? 4 : 2, 0};
        return record_->process(record_, &rq);
    }
    int Render(const FrameTestImage& src, FrameTestImage& dst, TileRect rect, ImplementationLevel level) {
        if (const int st = Prepare(); st != IPM_OK) return st;
        ScopedKernelLevel use(level);
        return Process(src.Buffer(), dst.Buffer(), rect);
    }

private:
    DynamicParameters params_;
    IPMHost host_;
    HostInterface block_;
    ImageServicesTable images_;
    FilterInterface* record_ = nullptr;
};

// The pixel at the centre ((w - 1) / 2, (h - 1) / 2) of a mid-grey w x h image rendered as a
// one-pixel request, so its dither draws from the seed cx + cy. Filter: a FilterUnderTest or
// an AlteredHost.
template <class Filter>
Rgb CentreRenderedAlone(Filter& f, int w, int h, ImplementationLevel level, int bytesPerSample) {
    FrameTestImage src(w, h, bytesPerSample), dst(w, h, bytesPerSample);
    src.FillWorking({1024, 1024, 1024});
    const int cx = (w - 1) / 2, cy = (h - 1) / 2;
    EXPECT_EQ(f.Render(src, dst, {cx, cy, 1, 1}, level), IPM_OK);
    return dst.GetWorking(cx, cy);
}

// The four filters of the family, for checks that hold for all of them.
inline const char* const kGraduatedFilters[] = {"tlv3::GraduatedFilters", "tlv3::GraduatedFog",
                                                "tlv3::GraduatedNeutralDensity", "tlv3::GraduatedUserDefined"};
