// A registered filter as the host holds it: created through the module table on an
// IPMHost over a parameter set, driven through its callback record.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/DynamicParameters.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/FrameTestImage.h"
#include "filter_interface/IPMHost.h"
#include "filter_interface/KernelFrame.h"

class FilterUnderTest {
public:
    explicit FilterUnderTest(const char* classId) : classId_(classId), host_(nullptr, classId, &params_) {
        record_ = GetModuleTable()->createfilter(host_.GetInterface(), classId);
    }
    ~FilterUnderTest() {
        if (record_ != nullptr) record_->destroy(record_, nullptr);
    }
    FilterUnderTest(const FilterUnderTest&) = delete;
    FilterUnderTest& operator=(const FilterUnderTest&) = delete;

    FilterInterface* Record() const { return record_; }
    HostInterface* Host() { return host_.GetInterface(); }  // to stand in for a host service
    DynamicParameters& Params() { return params_; }
    wxString Qualified(const char* name) const { return wxString::FromUTF8(classId_) + "." + name; }

    void SetInt(const char* name, int value) { params_.SetInt(Qualified(name), value, false); }
    int GetInt(const char* name) const {
        int v = -99999;
        params_.ReadInt(Qualified(name), &v);
        return v;
    }

    int Prepare(ImageBuffer* source = nullptr, double scale = 1.0) {
        PrepareRequest rq{source, 0, scale, 1, 0, 1, 0, 0};
        return record_->prepare(record_, &rq);
    }
    int Process(ImageBuffer* src, ImageBuffer* dst, TileRect rect, double scale = 1.0) {
        ProcessRequest rq{src, dst, rect, scale, scale == 1.0 ? 4 : 2, 0};
        return record_->process(record_, &rq);
    }
    // Prepare, then process at one level, as the host would after a parameter change.
    int Render(const FrameTestImage& src, FrameTestImage& dst, TileRect rect, ImplementationLevel level) {
        if (const int st = Prepare(src.Buffer()); st != IPM_OK) return st;
        ScopedKernelLevel use(level);
        return Process(src.Buffer(), dst.Buffer(), rect);
    }

private:
    const char* classId_;
    DynamicParameters params_;
    IPMHost host_;
    FilterInterface* record_ = nullptr;
};

// The class ids of every registered filter, in the module's order.
inline std::vector<std::string> RegisteredFilters() {
    std::vector<std::string> ids;
    for (const FilterRegistryNode* n = GetModuleTable()->getinfo()->head; n != nullptr; n = n->next)
        ids.push_back(n->classId);
    return ids;
}

// The fixture of the filter tests: 300 x 4 with 64-pixel source tiles and requests from
// x = 5, so rows cross tiles and the 128-byte lines get a partial flush, whole ones and a tail.
struct RowSplitFixture {
    static constexpr int kWidth = 300, kHeight = 4, kTileW = 64;
    static constexpr TileRect kRect{5, 0, kWidth - 5, kHeight};
    static constexpr int kUntouched = 7;  // raw sample left of the request

    explicit RowSplitFixture(int bytesPerSample)
        : source(kWidth, kHeight, bytesPerSample, kTileW), result(kWidth, kHeight, bytesPerSample),
          expected(kWidth, kHeight, bytesPerSample) {
        result.FillRaw(kUntouched);
        expected.FillRaw(kUntouched);
    }
    // The expected image: every pixel of the request `out`, the rest untouched.
    void ExpectSolid(Rgb out) {
        for (int y = kRect.y; y < kRect.y + kRect.h; ++y)
            for (int x = kRect.x; x < kRect.x + kRect.w; ++x) expected.SetWorking(x, y, out);
    }
    FrameTestImage source, result, expected;
};

// A source with a different ramp in every channel and row, so no level can agree by accident.
inline void FillRamps(FrameTestImage& image, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetWorking(x, y, {(x * 7) % 2048, (x * 13 + y * 300) % 2048, (2040 - x * 5) & 2047});
}

// Renders the ramps on the split-tile fixture at each level, a fresh filter each time with
// configure(filter) applied; the SSE and SSE2 images must equal the plain one.
template <class Configure>
void ExpectLevelsAgree(const char* classId, int bytesPerSample, Configure configure) {
    std::vector<int> images[3];
    const ImplementationLevel levels[3] = {kImplAnsiC, kImplSse, kImplSse2};  // the plain kernel first
    for (int i = 0; i < 3; ++i) {
        FilterUnderTest f(classId);
        configure(f);
        RowSplitFixture fx(bytesPerSample);
        FillRamps(fx.source, fx.kWidth, fx.kHeight);
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, levels[i]), IPM_OK);
        images[i] = fx.result.Samples();
    }
    EXPECT_EQ(images[1], images[0]) << "SSE differs from the plain kernel";
    EXPECT_EQ(images[2], images[0]) << "SSE2 differs from the plain kernel";
}
