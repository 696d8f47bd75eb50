// Helpers of the graduated filters' tests: solid-colour cases on the row-split fixture,
// and a host block that differs from the test host in one field.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "filters/FilterHarness.h"

using IntSettings = std::vector<std::pair<const char*, int>>;

// A working-scale value as an image of that depth holds it: 8-bit keeps multiples of 8.
inline int AtDepth(int v, int bytesPerSample) { return bytesPerSample == 1 ? v >> 3 << 3 : v; }

// Filters the fixture's uniform `in` with the settings; every pixel of the request must
// come out as `out`, the rest untouched.
inline void ExpectSolid(const char* classId, const IntSettings& settings, Rgb in, Rgb out, ImplementationLevel level,
                        int bps, const std::function<void(FilterUnderTest&)>& more = {}) {
    FilterUnderTest f(classId);
    ASSERT_NE(f.Record(), nullptr);
    for (const auto& [name, value] : settings) f.SetInt(name, value);
    if (more) more(f);
    RowSplitFixture fx(bps);
    fx.source.FillWorking(in);
    fx.ExpectSolid(out);
    ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, level), IPM_OK);
    EXPECT_EQ(fx.result.Samples(), fx.expected.Samples());
}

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

// The four filters of the family, for checks that hold for all of them.
inline const char* const kGraduatedFilters[] = {"tlv3::GraduatedFilters", "tlv3::GraduatedFog",
                                                "tlv3::GraduatedNeutralDensity", "tlv3::GraduatedUserDefined"};
