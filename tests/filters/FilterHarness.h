// A registered filter as the host holds it: created through the module table on an
// IPMHost over a parameter set, driven through its callback record.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/DynamicParameters.h"
#include "filter_host/IPMHost.h"
#include "filter_interface/FilterRegistry.h"
#include "filter_interface/FrameTestImage.h"
#include "filter_interface/KernelFrame.h"

// Failure messages show a pixel as its three working values.
inline void PrintTo(const Rgb& v, std::ostream* os) { *os << "{" << v.r << ", " << v.g << ", " << v.b << "}"; }

// Integer parameters as a case states them: name and value, set in this order.
using IntSettings = std::vector<std::pair<const char*, int>>;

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
    void SetInts(const IntSettings& settings) {
        for (const auto& [name, value] : settings) SetInt(name, value);
    }
    // A table's named sliders, each to the value at its place.
    template <std::size_t N>
    void SetInts(const char* const (&names)[N], const std::array<int, N>& values) {
        for (std::size_t i = 0; i < N; ++i) SetInt(names[i], values[i]);
    }
    void SetColour(const char* name, const wxColour& c) { params_.SetColour(Qualified(name), c, false); }
    wxColour GetColour(const char* name) const {  // an invalid colour when there is none
        wxColour c;
        params_.ReadColour(Qualified(name), &c);
        return c;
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
    int Render(const FrameTestImage& src, FrameTestImage& dst, TileRect rect, ImplementationLevel level,
               double scale = 1.0) {
        if (const int st = Prepare(src.Buffer(), scale); st != IPM_OK) return st;
        ScopedKernelLevel use(level);
        return Process(src.Buffer(), dst.Buffer(), rect, scale);
    }

private:
    const char* classId_;
    DynamicParameters params_;
    IPMHost host_;
    FilterInterface* record_ = nullptr;
};

// Notifications as the host sends them: a control's new value, or a command such as "Reset".
inline int NotifyInt(FilterUnderTest& f, const char* name, int value) {
    const NotifyRequest n{name, nullptr, &value};
    return f.Record()->notify(f.Record(), const_cast<NotifyRequest*>(&n));
}
inline int NotifyCommand(FilterUnderTest& f, const char* command) {
    const NotifyRequest n{command, nullptr, nullptr};
    return f.Record()->notify(f.Record(), const_cast<NotifyRequest*>(&n));
}

// The kernels a pixel test runs on: every implementation level at both sample depths.
using LevelAndDepth = std::tuple<ImplementationLevel, int>;  // bytes per sample: 1 or 2
inline const auto kAllLevels = testing::Values(kImplAnsiC, kImplSse, kImplSse2);
inline const auto kBothDepths = testing::Values(1, 2);
inline const auto kAllKernels = testing::Combine(kAllLevels, kBothDepths);

// A working value as an image of that depth holds it: 8-bit keeps multiples of 8.
inline int AtDepth(int v, int bytesPerSample) { return bytesPerSample == 1 ? v >> 3 << 3 : v; }
inline Rgb AtDepth(Rgb v, int bytesPerSample) {
    return {AtDepth(v.r, bytesPerSample), AtDepth(v.g, bytesPerSample), AtDepth(v.b, bytesPerSample)};
}

// The class ids of every registered filter, in the module's order.
inline std::vector<std::string> RegisteredFilters() {
    std::vector<std::string> ids;
    for (const FilterRegistryNode* n = GetModuleTable()->getinfo()->head; n != nullptr; n = n->next)
        ids.push_back(n->classId);
    return ids;
}

// The registry's node of a class id (its parameter table among others), or null.
inline const FilterRegistryNode* NodeOf(const std::string& id) {
    for (const FilterRegistryNode* n = GetModuleTable()->getinfo()->head; n != nullptr; n = n->next)
        if (id == n->classId) return n;
    return nullptr;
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
    // The plain kernel first; the SSE2 level also with its chunk loops held to 8 lanes (AVX2)
    // and 4 (SSE2 alone), which a processor with AVX-512 would not run otherwise.
    const struct {
        ImplementationLevel level;
        int lanes;
        const char* name;
    } kRuns[] = {{kImplAnsiC, 16, "plain"}, {kImplSse, 16, "SSE"}, {kImplSse2, 16, "SSE2"},
                 {kImplSse2, 8, "SSE2 at 8 lanes"}, {kImplSse2, 4, "SSE2 at 4 lanes"}};
    std::vector<int> plain;
    for (const auto& run : kRuns) {
        FilterUnderTest f(classId);
        configure(f);
        RowSplitFixture fx(bytesPerSample);
        FillRamps(fx.source, fx.kWidth, fx.kHeight);
        ScopedKernelLanes lanes(run.lanes);
        ASSERT_EQ(f.Render(fx.source, fx.result, fx.kRect, run.level), IPM_OK);
        if (run.level == kImplAnsiC) plain = fx.result.Samples();
        else EXPECT_EQ(fx.result.Samples(), plain) << run.name << " differs from the plain kernel";
    }
}

// ---- checks that many filters share ----

// Each named integer parameter holds its value: what SetDefaults wrote, or a reset.
inline void ExpectInts(const FilterUnderTest& f, const IntSettings& want) {
    for (const auto& [name, value] : want) EXPECT_EQ(f.GetInt(name), value) << name;
}

// The margin a filter asks around a request at a scale, through the source-rectangle
// callback far from the image's edges; the request must be grown alike on every side.
inline int MarginAt(FilterUnderTest& f, double scale) {
    const TileRect request{50000, 50000, 10, 10};
    RegionRequest r{100000, 100000, request, request, scale};
    EXPECT_EQ(f.Record()->getsourcerect(f.Record(), &r), IPM_OK);
    const int m = request.x - r.source.x;
    EXPECT_EQ(r.source, (TileRect{request.x - m, request.y - m, request.w + 2 * m, request.h + 2 * m}))
        << "margins differ by side at scale " << scale;
    return m;
}

// A request with no width or no height succeeds and leaves the destination as it was.
inline void ExpectEmptyRequestsWriteNothing(FilterUnderTest& f, int bytesPerSample = 1) {
    FrameTestImage src(16, 2, bytesPerSample), dst(16, 2, bytesPerSample);
    src.FillWorking({1200, 800, 400});
    dst.FillRaw(7);
    const std::vector<int> before = dst.Samples();
    ASSERT_EQ(f.Prepare(src.Buffer()), IPM_OK);
    for (const TileRect r : {TileRect{4, 0, 0, 2}, TileRect{4, 1, 5, 0}}) {
        EXPECT_EQ(f.Process(src.Buffer(), dst.Buffer(), r), IPM_OK) << r.w << "x" << r.h << " at " << r.x << "," << r.y;
        EXPECT_EQ(dst.Samples(), before);
    }
}

// Parameter names as a braced list; the checks below take an array of names as well.
using NameList = std::initializer_list<const char*>;

// Every read is checked: without any one of these parameters Prepare answers its status.
template <class Names = NameList>
void ExpectEveryReadChecked(const char* classId, const Names& names) {
    for (const char* missing : names) {
        FilterUnderTest f(classId);
        f.Params().Remove(f.Qualified(missing));
        EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND) << missing;
    }
}

// Parameters written for the panel's sake (a protect slider's twin, an unused popup) are
// never read: without one Prepare still succeeds.
inline void ExpectNeverRead(const char* classId, NameList names) {
    for (const char* unread : names) {
        FilterUnderTest f(classId);
        f.Params().Remove(f.Qualified(unread));
        EXPECT_EQ(f.Prepare(), IPM_OK) << unread << " is never read";
    }
}

// A failed read changes nothing: with `change` set and one parameter missing, Prepare answers
// its status and the never-prepared filter still renders `in` as its defaults do, `out`
// (16 bits, the plain kernel, the pixel at (100, 1) of the row-split fixture).
template <class Names = NameList>
void ExpectFailedReadKeepsTheDefaults(const char* classId, const Names& names, const IntSettings& change, Rgb in,
                                      Rgb out, double scale = 1.0) {
    for (const char* missing : names) {
        SCOPED_TRACE(missing);
        FilterUnderTest f(classId);
        f.SetInts(change);
        f.Params().Remove(f.Qualified(missing));
        EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND);
        RowSplitFixture fx(2);
        fx.source.FillWorking(in);
        ScopedKernelLevel use(kImplAnsiC);
        ASSERT_EQ(f.Process(fx.source.Buffer(), fx.result.Buffer(), fx.kRect, scale), IPM_OK);
        EXPECT_EQ(fx.result.GetWorking(100, 1), out) << "the defaults still hold";
    }
}

// Stands in for nothing: the host's own services serve the filter.
struct NoStandIn {
    explicit NoStandIn(FilterUnderTest&) {}
};

// A failed read keeps the last Prepare: `in` rendered once (8 x 1, plain kernel), then
// `change` set and one parameter missing; Prepare answers its status and the next Process
// writes the same bytes. StandIn (such as a planned blur) serves the filter throughout.
template <class StandIn = NoStandIn, class Names = NameList>
void ExpectFailedReadKeepsTheLastPrepare(const char* classId, const Names& names, const IntSettings& change, Rgb in,
                                         int bytesPerSample = 1) {
    for (const char* missing : names) {
        SCOPED_TRACE(missing);
        FilterUnderTest f(classId);
        [[maybe_unused]] StandIn standIn(f);
        FrameTestImage src(8, 1, bytesPerSample), before(8, 1, bytesPerSample), after(8, 1, bytesPerSample);
        src.FillWorking(in);
        ASSERT_EQ(f.Render(src, before, {0, 0, 8, 1}, kImplAnsiC), IPM_OK);
        f.SetInts(change);
        f.Params().Remove(f.Qualified(missing));
        EXPECT_EQ(f.Prepare(), IPM_PARAM_NOT_FOUND);
        ASSERT_EQ(f.Process(src.Buffer(), after.Buffer(), {0, 0, 8, 1}), IPM_OK);
        EXPECT_EQ(after.Samples(), before.Samples());
    }
}
