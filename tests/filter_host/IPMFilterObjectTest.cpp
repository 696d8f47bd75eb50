// The filter adapter and its buffers, driven with a counting fake filter and with the real
// ContrastOnly through the module manager.
#include "filter_host/IPMFilterObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <wx/image.h>

#include "core/DynamicControlInterface.h"
#include "core/DynamicParameters.h"
#include "core/NotificationEvent.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_host/IPMFilterBuffer.h"
#include "preview/FilterThreadManager.h"
#include "preview/PreviewBufferPS.h"
#include "preview/PreviewTestSupport.h"
#include "support/PumpUntil.h"
#include "support/RefuseAllocations.h"

namespace {

using tlv::test::PlaneHost;
using tlv::test::PumpUntil;

// Rig joins this id and a dot to a part name when it writes a parameter, and gives the same id to
// the adapter. The two have to match, or the adapter would look up names that no test has set.
const wxString kId = "tlv3::Fake";

// Inverts every sample; counts every callback and remembers the last requests.
struct CountingFilter {
    FilterInterface record{};
    int sourceRects = 0, prepares = 0, processes = 0, histograms = 0;
    int prepareStatus = IPM_OK, processStatus = IPM_OK;  // answered once, then OK again
    ProcessRequest lastProcess{};
    PrepareRequest lastPrepare{};

    CountingFilter() {
        record.version = 3;
        // The callbacks are lambdas without captures, because the record holds plain function
        // pointers. They find their counters through this pointer, so the object must stay where
        // it was built: a copy's record would still count into the original.
        record.instance = this;
        // The comma operator counts the call and then returns IPM_OK. The request is left as it
        // came, so the margins the tests see come from the adapter and not from the filter.
        record.getsourcerect = [](FilterInterface* r, void*) { return ++Self(r).sourceRects, IPM_OK; };
        record.prepare = [](FilterInterface* r, void* q) {
            CountingFilter& f = Self(r);
            ++f.prepares;
            // The request is copied because tests read its rectangle, mode and scale after the
            // callback has returned.
            f.lastPrepare = *static_cast<PrepareRequest*>(q);
            // The exchange hands out the planned status and puts IPM_OK back in one step, so a
            // planned failure hits one call and the retry succeeds.
            return std::exchange(f.prepareStatus, IPM_OK);
        };
        record.process = [](FilterInterface* r, void* q) {
            CountingFilter& f = Self(r);
            ++f.processes;
            f.lastProcess = *static_cast<ProcessRequest*>(q);
            // The call is counted before the planned failure is answered, so a failed process and
            // its retry add two to the counter. On a failure the destination is left unwritten.
            if (const int st = std::exchange(f.processStatus, IPM_OK); st != IPM_OK) return st;
            return Invert(f.lastProcess);
        };
        record.updatehistogram = [](FilterInterface* r, void*) { return ++Self(r).histograms, IPM_OK; };
    }
    static CountingFilter& Self(FilterInterface* r) { return *static_cast<CountingFilter*>(r->instance); }

    // Inverts the three planes of the requested rectangle from source to destination. It reads
    // tile 0 on both sides only, so that tile has to cover the whole rectangle.
    static int Invert(const ProcessRequest& q) {
        RegionDescriptor a, b;
        q.source->access->acquire(q.source, &q.rect, kAccessRead, &a);
        q.destination->access->acquire(q.destination, &q.rect, kAccessWrite, &b);
        const int bytes = BytesPerSample(q.source);
        int status = IPM_OK;
        // An acquire that yields no tiles is found here rather than by returning early, so both
        // regions still reach their release calls below.
        if (a.tiles == nullptr || b.tiles == nullptr) status = IPM_OUT_OF_BOUNDS;
        for (int c = 0; status == IPM_OK && c < 3; ++c)
            for (int y = q.rect.y; y < q.rect.y + q.rect.h; ++y)
                for (int x = q.rect.x; x < q.rect.x + q.rect.w; ++x) {
                    const TileInfo& s = a.tiles[0];
                    const TileInfo& d = b.tiles[0];
                    // Request coordinates belong to the image, while a tile's data starts at its
                    // own x and y. With a tile that starts at y = 12, row 12 of the request is row
                    // 0 of the memory, which is why the tile's origin is subtracted.
                    const std::uint8_t* sp = s.data + c * s.planeStride + (y - s.y) * s.rowStride + (x - s.x) * bytes;
                    std::uint8_t* dp = d.data + c * d.planeStride + (y - d.y) * d.rowStride + (x - d.x) * bytes;
                    if (bytes == 1) *dp = std::uint8_t(255 - *sp);
                    else {
                        std::uint16_t v;
                        // The 16-bit sample goes through memcpy because a byte pointer need not be
                        // aligned for a direct 16-bit access.
                        std::memcpy(&v, sp, 2);
                        v = std::uint16_t(65535 - v);
                        std::memcpy(dp, &v, 2);
                    }
                }
        q.source->access->release(q.source, &a);
        q.destination->access->release(q.destination, &b);
        return status;
    }
};

// A control a parameter can be bound to; it takes nothing in.
struct NullControl : DynamicControlInterface {
    void SetValue(const wxString&, int, const void*) override {}
    // Returning false with the output untouched means a bound parameter gets no value from here;
    // its value is the one the test sets.
    bool GetValue(const wxString&, int, void*) override { return false; }
    void Enable(bool) override {}
};

// One image, its source buffer at one scale, and the adapter over the fake filter.
struct Rig {
    // Without an instance the adapter runs the counting fake; with one it runs that filter. The
    // source is prepared and filled here, so a test can call PrepareImage straight away.
    Rig(int width, int height, int mode, int scale, FilterInterface* instance = nullptr)
        : host(width, height, mode),
          adapter(instance != nullptr ? instance : &filter.record, &parameters, wxSize(width, height),
                  wxRect(0, 0, width, height), SupportedPixelType(mode), kId),
          mode_(mode),
          scale_(scale) {
        const unsigned full = mode == kModeRGB16 ? 65535 : 255;
        // The planes differ by 50 so that swapped planes show up. At x = 1, y = 1, plane 1 the
        // pattern is 7 + 13 + 50 = 70; in 16 bits that becomes 70 * 65535 / 255 = 17990, the same
        // tone at full range.
        for (int c = 0; c < 3; ++c)
            host.Fill(c, [=](int x, int y) { return unsigned((x * 7 + y * 13 + c * 50) % 256) * full / 255; });
        source = std::make_unique<PreviewBufferPS>(wxRect(0, 0, width, height), scale, IPMFilterObject::kKind, mode,
                                                   &host.record, true);
        source->Prepare();
        source->Fill();
        data.reset(adapter.CreateFilterData(scale));
    }
    // Makes a buffer over the rig's source and filter data without filling it. The caller owns the
    // buffer, but the source and the data stay with the rig, so the buffer should go before the
    // rig does. The cast relies on this adapter creating IPMFilterBuffer objects.
    std::unique_ptr<IPMFilterBuffer> Buffer(const wxRect& rect) {
        auto* b = adapter.CreateFilteredBuffer(rect, scale_, mode_, source->GetRect(), source.get(), data.get(), nullptr);
        return std::unique_ptr<IPMFilterBuffer>(static_cast<IPMFilterBuffer*>(b));
    }
    // Binding is what makes a parameter count as a reason for a new prepare. Values set under an
    // unbound name are stored, but HaveParametersChanged passes over them.
    void Bind(const char* part) { parameters.BindControl(kId + "." + part, &control, false); }
    void SetInt(const wxString& part, int v) { parameters.SetInt(kId + "." + part, v, false); }
    // Writes one point's position, size and opacity, the last in percent: 38 is read back as 0.38.
    // The number of points is not touched, so a test also has to set ControlPointCount.
    void SetPoint(int i, wxPoint pos, double size, int opacity) {
        const wxString p = wxString::Format("ControlPoint[%d].", i);
        parameters.SetPoint(kId + "." + p + "pos", pos, false);
        parameters.SetDouble(kId + "." + p + "size", size, false);
        parameters.SetInt(kId + "." + p + "opacity", opacity, false);
    }

    // The order of these members matters. The adapter is built from the addresses of filter and
    // parameters, and source from the host's record, so those come first. Destruction runs
    // backwards and releases data and source before the things they were made from.
    CountingFilter filter;
    NullControl control;
    DynamicParametersHostIPM parameters;
    PlaneHost host;
    IPMFilterObject adapter;
    std::unique_ptr<PreviewBufferPS> source;
    std::unique_ptr<FilterData> data;
    int mode_, scale_;
};

// Every sample of a buffer's own pixels (planar, 3 planes), as ints.
std::vector<int> Samples(PreviewBuffer* b) {
    unsigned char* p = nullptr;
    int pixel = 0, row = 0, plane = 0;
    std::vector<int> out;
    // A buffer without pixels gives an empty vector, and two empty vectors compare equal. Tests
    // therefore make sure a buffer is filled before they compare its samples.
    if (!b->GetDataNoFill(b->GetRect(), b->GetScale(), &p, &pixel, &row, &plane)) return out;
    const wxRect& r = b->GetScaledRect();
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                // The buffer's own strides are used for reading, but the output is packed: sample
                // (x, y) of plane c lands at c * width * height + y * width + x, whatever padding
                // the rows have.
                const unsigned char* s = p + c * plane + y * row + x * pixel;
                if (b->GetBytesPerSample() == 1) out.push_back(*s);
                else {
                    std::uint16_t v;
                    std::memcpy(&v, s, 2);
                    out.push_back(v);
                }
            }
    return out;
}

// Takes x and y in the mask's own coordinates, not relative to its tile: for a tile that starts at
// 8, x = 8 is the first sample of a row. The point has to lie inside tile 0, as no range is
// checked.
int MaskSample(const ImageBuffer* mask, int x, int y) {
    const std::uint8_t* p = mask->tileData[0] + (y - mask->tileRects[0].y) * mask->rowStrides[0] +
                            (x - mask->tileRects[0].x) * BytesPerSample(mask);
    if (BytesPerSample(mask) == 1) return *p;
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Fills the three planes with a fixed byte, so that a later Fill can only restore the expected
// samples by writing them again. The ASSERT leaves this helper alone on failure, not the test that
// called it.
void Scribble(PreviewBuffer* b) {
    unsigned char* p = nullptr;
    int plane = 0;
    ASSERT_TRUE(b->GetDataNoFill(b->GetRect(), b->GetScale(), &p, nullptr, nullptr, &plane));
    std::memset(p, 0x5A, std::size_t(plane) * 3);
}

}  // namespace

TEST(IPMFilterObject, SourceRectangles) {
    // Neither side is a multiple of 8 (643 = 80 * 8 + 3, 477 = 59 * 8 + 5), so rectangles clipped
    // at the right and bottom edges end off the grid.
    Rig rig(643, 477, kModeRGB, 1);
    wxRect out;
    rig.adapter.GetSourceRect(out, wxRect(100, 100, 50, 50), 1);
    // At scale 1 the margin is 24 pixels on each side: 100 - 24 = 76, and 50 + 2 * 24 = 98.
    EXPECT_EQ(out, wxRect(76, 76, 98, 98));
    EXPECT_EQ(rig.filter.sourceRects, 1);
    struct Case {
        wxRect in;
        wxRect expected;
    };
    // At scale 8 the margin is 3 scaled pixels; everything lands on multiples of 8 but the
    // image's right and bottom edges.
    const Case cases[] = {
        {wxRect(100, 100, 50, 50), wxRect(72, 72, 104, 104)},
        {wxRect(0, 0, 20, 20), wxRect(0, 0, 48, 48)},
        {wxRect(600, 440, 43, 37), wxRect(576, 416, 67, 61)},
        {wxRect(3, 5, 1, 1), wxRect(0, 0, 32, 32)},
    };
    // In the first case, 100 to 150 is widened by 24 to 76 to 174 and then rounded outwards to 72
    // to 176, a width of 104. In the third, the left edge is 600 - 24 = 576, and the right edge is
    // cut at 643, which leaves 67.
    for (const Case& c : cases) {
        rig.adapter.GetSourceRect(out, c.in, 8);
        EXPECT_EQ(out, c.expected) << c.in.x << "," << c.in.y;
        EXPECT_EQ(out.x % 8, 0);
        EXPECT_EQ(out.y % 8, 0);
        // GetRight is inclusive, so 642 is the last column of an image 643 wide. Only a rectangle
        // that stops short of it must have a width divisible by 8.
        if (out.GetRight() != 642) {
            EXPECT_EQ(out.width % 8, 0);
        }
        if (out.GetBottom() != 476) {
            EXPECT_EQ(out.height % 8, 0);
        }
    }
}

TEST(IPMFilterObject, GenerationsDecideWhatAFillRuns) {
    Rig rig(64, 48, kModeRGB, 2);
    // The slider is bound before the first prepare, so its value of 10 is part of what later
    // values are compared with.
    rig.Bind("slider");
    rig.SetInt("slider", 10);
    ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
    EXPECT_EQ(rig.filter.prepares, 1);
    EXPECT_EQ(rig.filter.lastPrepare.scale, 0.5);
    // Both counters start at 0, so 1 stands for the first successful prepare and the first mask
    // state.
    EXPECT_EQ(rig.adapter.GetPrepareGeneration(), 1);
    EXPECT_EQ(rig.adapter.GetMaskGeneration(), 1);
    auto top = rig.Buffer(wxRect(0, 0, 64, 24)), bottom = rig.Buffer(wxRect(0, 24, 64, 24));
    for (auto* b : {top.get(), bottom.get()}) ASSERT_TRUE(b->Fill());
    EXPECT_EQ(rig.filter.processes, 2);
    EXPECT_EQ(rig.filter.lastProcess.mode, 2);
    EXPECT_EQ(rig.filter.lastProcess.scale, 0.5);
    // The bottom buffer was filled last. Its rectangle (0, 24, 64, 24) halved for scale 2 gives
    // (0, 12, 32, 12), so the filter works in scaled coordinates.
    EXPECT_EQ(rig.filter.lastProcess.rect, (TileRect{0, 12, 32, 12}));
    EXPECT_EQ(top->GetMaskGeneration(), 1);
    const std::vector<int> first = Samples(top.get());

    // Nothing changed: only the blend runs, and it rewrites the pixels.
    ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
    EXPECT_EQ(rig.filter.prepares, 1);
    // Without the scribble, a Fill that did nothing would leave the old, correct pixels and pass
    // the comparison below.
    Scribble(top.get());
    ASSERT_TRUE(top->Fill());
    EXPECT_EQ(rig.filter.processes, 2);
    EXPECT_EQ(Samples(top.get()), first);

    // A point moved: the mask and the blend, no process.
    rig.SetInt("ControlPointCount", 1);
    rig.SetPoint(0, wxPoint(10, 10), 0.3, 100);
    ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
    EXPECT_EQ(rig.filter.prepares, 1);
    EXPECT_EQ(rig.adapter.GetMaskGeneration(), 2);
    for (auto* b : {top.get(), bottom.get()}) ASSERT_TRUE(b->Fill());
    // The count stays at 2 although the pixels change: the filtered result of the earlier fill is
    // kept and blended again through the new mask.
    EXPECT_EQ(rig.filter.processes, 2);
    EXPECT_EQ(top->GetMaskGeneration(), 2);
    EXPECT_NE(Samples(top.get()), first);

    // A bound parameter changed: one prepare, then one process per buffer.
    rig.SetInt("slider", 11);
    ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
    EXPECT_EQ(rig.filter.prepares, 2);
    // The slider has no part in the mask, so the mask generation stays at 2 while the prepare
    // count goes up.
    EXPECT_EQ(rig.adapter.GetMaskGeneration(), 2);
    for (auto* b : {top.get(), bottom.get()}) ASSERT_TRUE(b->Fill());
    // Two processes came from the first fills and two from these, one for each half.
    EXPECT_EQ(rig.filter.processes, 4);
    EXPECT_EQ(top->GetProcessGeneration(), 2);
}

TEST(IPMFilterObject, NamesThatNeverAskForAPrepare) {
    Rig rig(32, 16, kModeRGB, 1);
    // These names are bound, so their prefix is the only thing that can keep them from asking for
    // a prepare. They get the value 0 before the first PrepareImage, which makes the later 5 a
    // real change.
    for (const char* part : {"ControlPointCount", "ControlPointWhatever", "AdvancedHistogram", "AdvancedHistogramX"}) {
        rig.Bind(part);
        rig.SetInt(part, 0);
    }
    rig.SetInt("unbound", 0);
    ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
    for (const char* part : {"ControlPointWhatever", "AdvancedHistogram", "AdvancedHistogramX", "unbound"}) {
        SCOPED_TRACE(part);
        rig.SetInt(part, 5);
        EXPECT_FALSE(rig.adapter.HaveParametersChanged(nullptr));
        ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
        EXPECT_EQ(rig.filter.prepares, 1);
    }
    // No value is set here. Binding the name is enough to make its parameter count, which shows
    // that the loop above passed over it for want of a control.
    rig.Bind("unbound");
    EXPECT_TRUE(rig.adapter.HaveParametersChanged(nullptr));
}

TEST(IPMFilterObject, FailedStepsAreTriedAgain) {
    Rig rig(32, 16, kModeRGB, 1);
    rig.filter.prepareStatus = IPM_PARAM_NOT_FOUND;
    EXPECT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_PARAM_NOT_FOUND);
    // A failed prepare moves neither counter, so a retry is not mistaken for a state that is
    // already prepared.
    EXPECT_EQ(rig.adapter.GetPrepareGeneration(), 0);
    EXPECT_EQ(rig.adapter.GetMaskGeneration(), 0);
    ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
    EXPECT_EQ(rig.filter.prepares, 2);

    // A failed prepare after a parameter change keeps the snapshot: the change still counts.
    rig.Bind("slider");
    rig.SetInt("slider", 3);
    rig.filter.prepareStatus = IPM_PARAM_NOT_FOUND;
    EXPECT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_PARAM_NOT_FOUND);
    EXPECT_TRUE(rig.adapter.HaveParametersChanged(nullptr));
    ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
    // Two calls came from the first failure and its retry, and two more from the failure and retry
    // after the slider changed.
    EXPECT_EQ(rig.filter.prepares, 4);
    EXPECT_FALSE(rig.adapter.HaveParametersChanged(nullptr));

    auto b = rig.Buffer(wxRect(0, 0, 32, 16));
    rig.filter.processStatus = IPM_NO_MEMORY;
    EXPECT_FALSE(b->Fill());
    // The buffer records a process generation only on success. It still differs from the adapter's
    // here, so the next Fill runs the process again instead of blending an unfinished result.
    EXPECT_EQ(b->GetProcessGeneration(), 0);
    EXPECT_TRUE(b->Fill());
    EXPECT_EQ(rig.filter.processes, 2);
    EXPECT_EQ(b->GetProcessGeneration(), rig.adapter.GetPrepareGeneration());
}

// The memory a fill, a prepare or a tile takes (the work buffer and the mask are sized by the
// buffer or the tile; the filter's own by the image) that cannot be had fails that step with
// IPM_NO_MEMORY, and a buffer's fill says so: no exception reaches the preview's threads or
// the OK run's workers. With the memory there again, the same step works.
TEST(IPMFilterObject, MemoryAStepCannotHaveFailsThatStepWithNoMemory) {
    // At 600 x 400 in 8 bits the work buffer takes 600 * 400 * 3 = 720,000 bytes and the mask
    // 240,000. Both lie above the limit of 100,000 used below, while small records still fit under
    // it.
    Rig rig(600, 400, kModeRGB, 1);
    rig.SetInt("ControlPointCount", 1);
    rig.SetPoint(0, wxPoint(300, 200), 0.3, 100);
    ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
    // What `step` answers while allocations above `bytes` are refused.
    const auto refused = [](std::size_t bytes, const std::function<int()>& step) {
        // The refusal lasts as long as this object, which covers the step and ends when the lambda
        // returns. The checks on the answer therefore run with memory available again.
        const tlv::test::RefuseAllocationsAbove refuse(bytes);
        return step();
    };

    // A fill whose storage is had but not its work buffer of 720,000 bytes, or whose filter
    // answers that it had no memory.
    auto buffer = rig.Buffer(wxRect(0, 0, 600, 400));
    // The pixel storage is allocated beforehand. Otherwise the refused Fill could fail on that
    // storage and would not show what happens when the work buffer is missing.
    ASSERT_TRUE(buffer->AllocateStorage());
    EXPECT_EQ(refused(100000, [&] { return int(buffer->Fill()); }), 0);
    EXPECT_TRUE(buffer->LackedMemory());
    EXPECT_EQ(buffer->GetProcessGeneration(), 0);
    rig.filter.processStatus = IPM_NO_MEMORY;
    EXPECT_FALSE(buffer->Fill());
    EXPECT_TRUE(buffer->LackedMemory());
    EXPECT_TRUE(buffer->Fill());
    // A successful fill clears the flag, so it describes the latest fill and not an earlier one.
    EXPECT_FALSE(buffer->LackedMemory());

    // A tile of the OK run whose mask of 240,000 bytes cannot be had.
    unsigned char* src = nullptr;
    int pixel = 0, row = 0, plane = 0;
    ASSERT_TRUE(rig.source->GetData(rig.source->GetRect(), 1, &src, &pixel, &row, &plane));
    std::vector<unsigned char> dest(std::size_t(plane) * 3 + 16);
    const wxRect all(0, 0, 600, 400);
    // Source and destination share one rectangle and the same strides, so dest needs the layout of
    // the source's three planes.
    const auto tile = [&] {
        return rig.adapter.ProcessRect(1, all, pixel, row, plane, src, all, pixel, row, plane, dest.data(), nullptr);
    };
    EXPECT_EQ(refused(100000, tile), IPM_NO_MEMORY);
    EXPECT_EQ(tile(), IPM_OK);

    // A prepare that cannot have even its small records.
    const auto prepare = [&] { return rig.adapter.PrepareImage(rig.source.get(), 0); };
    // A limit of 0 refuses any allocation larger than zero bytes, so the prepare fails at its
    // first real one.
    EXPECT_EQ(refused(0, prepare), IPM_NO_MEMORY);
    EXPECT_EQ(rig.adapter.LastPrepareStatus(), IPM_NO_MEMORY);
    EXPECT_EQ(prepare(), IPM_OK);
    EXPECT_EQ(rig.adapter.LastPrepareStatus(), IPM_OK);
}

TEST(IPMFilterObject, ControlPointEdgeCases) {
    Rig rig(32, 16, kModeRGB, 1);
    rig.SetInt("ControlPointCount", -1);
    // A negative count makes the call fail, yet the adapter is left in a usable state: no points
    // and a base opacity of 1.
    EXPECT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), 2);
    EXPECT_EQ(rig.adapter.GetControlPointCount(), 0);
    EXPECT_EQ(rig.adapter.GetBaseOpacity(), 1.0f);
    EXPECT_EQ(rig.filter.prepares, 1);  // the prepare ran before the points were read

    // Points are region-relative with their colour sampled from the source.
    rig.SetInt("ControlPointCount", 2);
    rig.SetPoint(0, wxPoint(4, 5), 0.25, 38);
    rig.SetInt("SliderBaseEffect", 50);
    ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
    ASSERT_EQ(rig.adapter.GetControlPointCount(), 2);
    const MaskControlPoint& p = rig.adapter.GetControlPoints()[0];
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 5);
    EXPECT_FLOAT_EQ(p.size, 0.25f);
    EXPECT_FLOAT_EQ(p.opacity, 0.38f);
    // At (4, 5) the source holds 4 * 7 + 5 * 13 = 93 in plane 0, then 143 and 193. A sum of zero
    // would mean that no colour was sampled.
    EXPECT_GT(p.r + p.g + p.b, 0.0);
    EXPECT_EQ(rig.adapter.GetControlPoints()[1].opacity, 0.0f);  // missing values read as 0
    EXPECT_FLOAT_EQ(rig.adapter.GetBaseOpacity(), 0.5f);
    const int generation = rig.adapter.GetMaskGeneration();
    // A new colour under a point alone does not make a new mask.
    rig.host.Fill(0, [](int, int) { return 255u; });
    // The host's change reaches the source only when it is read again: the buffer is invalidated,
    // prepared and filled before the adapter samples it.
    rig.source->Invalidate(false);
    rig.source->Prepare();
    rig.source->Fill();
    ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
    EXPECT_EQ(rig.adapter.GetMaskGeneration(), generation);
}

TEST(IPMFilterObject, BaseEffectFiftyBlendsHalf) {
    for (int mode : {kModeRGB, kModeRGB16}) {
        SCOPED_TRACE(mode);
        Rig rig(32, 16, mode, 1);
        rig.SetInt("SliderBaseEffect", 50);
        ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
        auto b = rig.Buffer(wxRect(0, 0, 32, 16));
        ASSERT_TRUE(b->Fill());
        const int V = mode == kModeRGB ? 255 : 65535;
        const std::vector<int> source = Samples(rig.source.get()), out = Samples(b.get());
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const int m = MaskSample(b->GetMaskImage(), x, y);
                // Half of 255 or 65535 is not a whole number, so the mask may be one off. The
                // blend below is checked against the mask value actually stored, which keeps that
                // rounding out of the comparison.
                ASSERT_NEAR(m, V / 2, 1);
                for (int c = 0; c < 3; ++c) {
                    // Samples packs the planes, and one plane of 32 x 16 holds 512 entries.
                    const std::size_t i = std::size_t(c) * 512 + y * 32 + x;
                    // In 16 bits the products come close to 65535 * 65535, which does not fit in a
                    // 32-bit int, hence long long.
                    const long long s = source[i], f = V - source[i];
                    // The division truncates. With V = 255, m = 127 and s = 100 the filtered value
                    // is 155, and (128 * 100 + 127 * 155) / 255 = 32485 / 255 gives 127.
                    ASSERT_EQ(out[i], int(((V - m) * s + m * f) / V)) << x << "," << y;
                }
            }
    }
}

TEST(IPMFilterObject, FullEffectSkipsMaskAndBlendWithIdenticalBytes) {
    for (int mode : {kModeRGB, kModeRGB16}) {
        SCOPED_TRACE(mode);
        Rig rig(40, 24, mode, 1);
        ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
        // The buffer starts at x = 8 rather than 0, so a mix-up between image and tile coordinates
        // would change the bytes.
        auto b = rig.Buffer(wxRect(8, 0, 32, 24));
        ASSERT_TRUE(b->Fill());

        // The engine's way: the mask of no points at base 1, then the blend.
        ImageBuffer* S = WrapPreviewBufferRect(rig.adapter.GetRegion(), rig.source.get(), false);
        ImageBuffer* work = b->GetWorkImage();
        const TileRect R{8, 0, 32, 24};
        ImageBuffer* mask = NewWorkBuffer(work, R);
        // A single-plane grey view over the first plane of mask. It borrows that memory, so mask
        // has to stay alive for as long as grey is read or written.
        ImageBuffer* grey = NewImageBufferTile(40, 24, R.x, R.y, R.w, R.h, kColourGrey, BytesPerSample(work),
                                               mask->rowStrides[0], mask->planeStrides[0], mask->tileData[0], true);
        ImageBuffer* expected = NewWorkBuffer(work, R);
        const RegionSize region{40, 24};
        ASSERT_EQ(ControlPointMask(0, nullptr, 1.0f, 1.0, &region, &R, S, work, grey), IPM_OK);
        ASSERT_EQ(BlendByMask(&R, S, work, grey, expected), IPM_OK);
        ImageBuffer* D = WrapPreviewBufferRect(rig.adapter.GetRegion(), b.get(), false);
        const int bytes = BytesPerSample(work);
        // Rows are compared one by one over R.w pixels only, because the buffers may have
        // different strides and their padding carries no meaning.
        for (int y = 0; y < R.h; ++y) {
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(std::memcmp(D->tileData[0] + c * D->planeStrides[0] + y * D->rowStrides[0],
                                      expected->tileData[0] + c * expected->planeStrides[0] + y * expected->rowStrides[0],
                                      std::size_t(R.w) * bytes),
                          0)
                    << "row " << y;
            // Although the mask step is skipped, the buffer's mask image must still hold full
            // values, since the mask views read from it.
            for (int x = 0; x < R.w; ++x) ASSERT_EQ(MaskSample(b->GetMaskImage(), R.x + x, y), mode == kModeRGB ? 255 : 65535);
            ASSERT_EQ(std::memcmp(grey->tileData[0] + y * grey->rowStrides[0],
                                  b->GetMaskImage()->tileData[0] + y * b->GetMaskImage()->rowStrides[0],
                                  std::size_t(R.w) * bytes),
                      0);
        }
        for (ImageBuffer* i : {S, mask, grey, expected, D}) FreeImageBuffer(i);
    }
}

TEST(IPMFilterObject, ModesZeroWidthAndOtherKinds) {
    Rig rig(32, 16, kModeRGB, 1);
    ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
    auto b = rig.Buffer(wxRect(0, 0, 32, 16));
    ASSERT_TRUE(b->Fill());
    EXPECT_EQ(rig.filter.lastProcess.mode, 2);  // a fill at scale 1 is still the preview
    EXPECT_EQ(rig.filter.lastProcess.scale, 1.0);

    auto empty = rig.Buffer(wxRect(0, 0, 0, 16));
    // An empty rectangle counts as done: the answer is IPM_OK and the filter is not called, so
    // processes stays at the 1 of the fill above.
    EXPECT_EQ(rig.adapter.FillBuffer(empty.get(), rig.data.get()), IPM_OK);
    EXPECT_EQ(rig.filter.processes, 1);

    // A filtered buffer of the base class has no work image or mask of its own. The adapter has to
    // refuse it by its type, even though source, data and sizes fit.
    PreviewBufferFiltered plain(wxRect(0, 0, 32, 16), 1, 5, kModeRGB, wxRect(0, 0, 32, 16), rig.source.get(),
                                &rig.adapter, rig.data.get(), wxSize(32, 16));
    EXPECT_EQ(rig.adapter.FillBuffer(&plain, rig.data.get()), IPM_NOT_SUPPORTED);
    // Here the buffer is right but the data is a plain FilterData that CreateFilterData did not
    // make, and it is refused before the filter runs.
    FilterData otherData;
    EXPECT_EQ(rig.adapter.FillBuffer(b.get(), &otherData), IPM_NOT_SUPPORTED);
    EXPECT_EQ(rig.filter.processes, 1);

    // ProcessRect at scale 1 is the full-size run.
    unsigned char* src = nullptr;
    int pixel = 0, row = 0, plane = 0;
    ASSERT_TRUE(rig.source->GetData(rig.source->GetRect(), 1, &src, &pixel, &row, &plane));
    std::vector<unsigned char> dest(std::size_t(plane) * 3 + 16);
    const wxRect all(0, 0, 32, 16);
    EXPECT_EQ(rig.adapter.ProcessRect(1, all, pixel, row, plane, src, all, pixel, row, plane, dest.data(), nullptr),
              IPM_OK);
    EXPECT_EQ(rig.filter.lastProcess.mode, 4);
    EXPECT_EQ(rig.filter.lastProcess.scale, 1.0);
    // No points and no base effect are set, so the output is the filter's alone: sample 0 of the
    // source is 0 and comes out as 255.
    EXPECT_EQ(dest[0], 255 - src[0]);

    EXPECT_EQ(rig.adapter.UpdateHistogram(b.get()), IPM_OK);
    EXPECT_EQ(rig.filter.histograms, 1);
    EXPECT_TRUE(rig.adapter.IsPixelTypeSupported(kModeRGB16));
    EXPECT_FALSE(rig.adapter.IsPixelTypeSupported(kModeGrey));
    // Asking for 16-bit Lab selects 16-bit RGB: the sample depth is kept and the colour model is
    // not, so a sample then takes two bytes.
    rig.adapter.SelectPixelType(kModeLab16);
    EXPECT_EQ(rig.adapter.GetPixelType(), kModeRGB16);
    EXPECT_EQ(rig.adapter.GetBytesPerSample(), 2);
}

TEST(IPMFilterObject, ContrastOnlyThroughProcessRectIsItsKernelBlendedByTheMask) {
    for (int mode : {kModeRGB, kModeRGB16}) {
        SCOPED_TRACE(mode);
        DynamicParametersHostIPM parameters;
        const wxSize size(96, 64);
        FilterModuleManager manager(nullptr, &parameters, size, wxRect(wxPoint(0, 0), size), mode);
        ASSERT_EQ(manager.LoadFilterModule("", true), IPM_OK);
        IPMFilterObject* adapter = manager.GetFilterObject("tlv3::ContrastOnly");
        ASSERT_NE(adapter, nullptr);
        const wxString p = "tlv3::ContrastOnly.";
        parameters.SetInt(p + "SliderBaseEffect", 30, false);
        parameters.SetInt(p + "ControlPointCount", 3, false);
        const wxPoint at[] = {{10, 12}, {70, 20}, {40, 50}};
        // The sizes are 0.2, 0.3 and 0.4. The middle point has opacity 0 and the outer two 100, so
        // the mask mixes points that add the effect with one that holds it back.
        for (int i = 0; i < 3; ++i) {
            const wxString q = p + wxString::Format("ControlPoint[%d].", i);
            parameters.SetPoint(q + "pos", at[i], false);
            parameters.SetDouble(q + "size", 0.2 + 0.1 * i, false);
            parameters.SetInt(q + "opacity", i == 1 ? 0 : 100, false);
        }
        // This rig only supplies the filled source. The adapter under test is the manager's, which
        // reads the local parameters and not the rig's.
        Rig rig(96, 64, mode, 1, manager.GetInstance("tlv3::ContrastOnly"));
        ASSERT_EQ(adapter->PrepareImage(rig.source.get(), 0), IPM_OK);
        ASSERT_EQ(adapter->GetControlPointCount(), 3);

        unsigned char* src = nullptr;
        int pixel = 0, row = 0, plane = 0;
        ASSERT_TRUE(rig.source->GetData(rig.source->GetRect(), 1, &src, &pixel, &row, &plane));
        std::vector<unsigned char> dest(std::size_t(plane) * 3 + 16);
        const wxRect all(wxPoint(0, 0), size);
        ASSERT_EQ(adapter->ProcessRect(1, all, pixel, row, plane, src, all, pixel, row, plane, dest.data(), nullptr),
                  IPM_OK);

        // The reference: the filter's own process, the engine's mask and blend.
        const int bytes = mode == kModeRGB ? 1 : 2;
        ImageBuffer* S = NewImageBufferTile(96, 64, 0, 0, 96, 64, kColourRgb, bytes, row, plane, src, true);
        const TileRect R{0, 0, 96, 64};
        ImageBuffer* F = NewWorkBuffer(S, R);
        // Scale 1.0 and mode 4 are what ProcessRect passes in a full-size run. The reference needs
        // the same values to ask the filter for the same work.
        ProcessRequest request{S, F, R, 1.0, 4, 0};
        FilterInterface* instance = adapter->GetInstance();
        ASSERT_EQ(instance->process(instance, &request), IPM_OK);
        // The mask memory is declared ahead of M, which only points into it, and holds one plane
        // laid out with the source's strides.
        std::vector<std::uint8_t> maskMemory(std::size_t(plane) + 16);
        ImageBuffer* M = NewImageBufferTile(96, 64, 0, 0, 96, 64, kColourGrey, bytes, row, plane, maskMemory.data(), true);
        const RegionSize region{96, 64};
        ASSERT_EQ(ControlPointMask(3, adapter->GetControlPoints(), 0.3f, 1.0, &region, &R, S, F, M), IPM_OK);
        // F is both the filtered input and the output. The mask is built before this call because
        // ControlPointMask still needs F unblended.
        ASSERT_EQ(BlendByMask(&R, S, F, M, F), IPM_OK);
        int differing = 0, filtered = 0;
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < 64; ++y) {
                const std::uint8_t* a = dest.data() + c * plane + y * row;
                const std::uint8_t* e = F->tileData[0] + c * F->planeStrides[0] + y * F->rowStrides[0];
                // Whole rows are counted, 3 * 64 = 192 at most. Counting instead of asserting in
                // the loop lets the clean-up below run on a mismatch.
                differing += std::memcmp(a, e, std::size_t(96) * bytes) != 0;
                filtered += std::memcmp(a, src + c * plane + y * row, std::size_t(96) * bytes) != 0;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(filtered, 0);  // the filter did change the picture
        for (ImageBuffer* i : {S, F, M}) FreeImageBuffer(i);
    }
}

// ---- The buffer's mask views ----

namespace {

// A filled 8- or 16-bit buffer of 4 x 4 at scale 1 whose pixels are white and whose mask
// holds the given samples, row by row.
struct MaskRig {
    MaskRig(int mode, const std::vector<int>& mask) : rig(4, 4, mode, 1) {
        // EXPECT is used because gtest's ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
        buffer = rig.Buffer(wxRect(0, 0, 4, 4));
        EXPECT_TRUE(buffer->Fill());
        unsigned char* p = nullptr;
        int plane = 0;
        buffer->GetDataNoFill(buffer->GetRect(), 1, &p, nullptr, nullptr, &plane);
        // Pixels and mask are overwritten after the Fill, so Render shows exactly these values.
        // Another Fill would replace them.
        std::memset(p, 0xFF, std::size_t(plane) * 3);
        ImageBuffer* m = buffer->GetMaskImage();
        for (int i = 0; i < 16; ++i) {
            // Entry i belongs to row i / 4 and column i % 4, so entry 6 is the third sample of the
            // second row. The vector has to hold 16 values.
            std::uint8_t* s = m->tileData[0] + (i / 4) * m->rowStrides[0] + (i % 4) * BytesPerSample(m);
            if (BytesPerSample(m) == 1) *s = std::uint8_t(mask[i]);
            else {
                const auto v = std::uint16_t(mask[i]);
                std::memcpy(s, &v, 2);
            }
        }
    }
    wxImage Render(int view, int zoomNum = 1, const wxRect& rect = wxRect(0, 0, 4, 4)) {
        wxImage image(rect.width * zoomNum, rect.height * zoomNum);
        // The unusual colour (1, 2, 3) marks pixels that Render did not touch.
        image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), 1, 2, 3);
        buffer->Render(image, rect, zoomNum, 1, view);
        return image;
    }
    Rig rig;
    std::unique_ptr<IPMFilterBuffer> buffer;
};

wxColour At(const wxImage& i, int x, int y) { return wxColour(i.GetRed(x, y), i.GetGreen(x, y), i.GetBlue(x, y)); }

}  // namespace

TEST(IPMFilterBuffer, MaskViews) {
    std::vector<int> ramp(16);
    // Steps of 17 span the 8-bit range exactly, as 15 * 17 = 255, and give the 16 mask samples
    // distinct values.
    for (int i = 0; i < 16; ++i) ramp[i] = i * 17;
    {
        MaskRig m(kModeRGB, ramp);
        const wxImage grey = m.Render(15);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(At(grey, i % 4, i / 4), wxColour(i * 17, i * 17, i * 17)) << i;
        const wxImage untouched = m.Render(16);
        EXPECT_EQ(At(untouched, 2, 2), wxColour(1, 2, 3));
        const wxImage plain = m.Render(19);
        EXPECT_EQ(At(plain, 3, 3), wxColour(255, 255, 255));
        const wxImage zoomed = m.Render(15, 2);
        // At zoom 2 a mask sample covers 2 x 2 image pixels. Pixel (5, 3) falls on column 2 of row
        // 1, which is entry 6 with the value 102.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(zoomed.GetRed(x, y), ((y / 2) * 4 + x / 2) * 17) << x << "," << y;
        const wxImage outside = m.Render(15, 1, wxRect(2, 2, 4, 4));  // reaches past the buffer
        // Image pixel (0, 0) stands for buffer pixel (2, 2), which does exist. It stays untouched
        // because a rectangle reaching past the buffer is not drawn even in part.
        EXPECT_EQ(At(outside, 0, 0), wxColour(1, 2, 3));
    }
    {
        MaskRig m(kModeRGB, std::vector<int>{255, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        const wxImage red = m.Render(18);
        EXPECT_EQ(At(red, 0, 0), wxColour(255, 0, 0));
        EXPECT_EQ(At(red, 1, 0), wxColour(255, 255, 255));
        // The red view takes the mask out of green and blue: over white, 128 leaves 255 - 128 =
        // 127 in both, while red stays at 255.
        EXPECT_EQ(At(red, 2, 0), wxColour(255, 127, 127));
    }
    {
        MaskRig m(kModeRGB16, std::vector<int>(16, 0x8000));
        // The 16-bit sample 0x8000 is shown by its high byte, 0x80 or 128.
        EXPECT_EQ(At(m.Render(15), 1, 1), wxColour(128, 128, 128));
    }
}

TEST(IPMFilterBuffer, WrapperBorrowsThePixels) {
    Rig rig(16, 8, kModeRGB, 2);
    const std::vector<int> before = Samples(rig.source.get());
    ImageBuffer* w = WrapPreviewBufferRect(wxRect(0, 0, 16, 8), rig.source.get(), false);
    ASSERT_NE(w, nullptr);
    // A region of 16 x 8 at scale 2 is wrapped as 8 x 4, so the wrapper's sizes are in scaled
    // pixels.
    EXPECT_EQ(w->width, 8);
    EXPECT_EQ(w->height, 4);
    EXPECT_EQ(w->tileRects[0], (TileRect{0, 0, 8, 4}));
    EXPECT_EQ(w->colourType, kColourRgb);
    FreeImageBuffer(w);
    // Freeing the wrapper must leave the pixels with the preview buffer, which goes on using them.
    EXPECT_EQ(Samples(rig.source.get()), before);
    // A buffer without memory gives a wrapper without data.
    auto b = rig.Buffer(wxRect(0, 0, 16, 8));
    ImageBuffer* none = WrapPreviewBufferRect(wxRect(0, 0, 16, 8), b.get(), false);
    ASSERT_NE(none, nullptr);
    // The wrapper itself is not null even when the buffer was never filled, so code using it has
    // to look at tileData before it reads pixels.
    EXPECT_EQ(none->tileData[0], nullptr);
    FreeImageBuffer(none);
    EXPECT_TRUE(wxIsKindOf(b.get(), PreviewBufferFiltered));
    // Creation by name goes through wxWidgets' run-time class information, so it needs the class
    // registered there and a default constructor. The caller owns the new object.
    std::unique_ptr<wxObject> byName(wxCreateDynamicObject("IPMFilterBuffer"));
    EXPECT_NE(dynamic_cast<IPMFilterBuffer*>(byName.get()), nullptr);
}

// ---- On the preview's worker ----

using tlv::test::JobOwner;

// Fills on the worker while the GUI thread prepares between jobs; the bytes equal fills on
// the GUI thread. Run under ThreadSanitizer too.
TEST(IPMFilterObject, WorkerFillsBetweenPrepares) {
    // Both rigs get the same image and the same parameters. One is filled on the worker and the
    // other on this thread, so any difference in bytes comes from the threading.
    Rig rig(128, 96, kModeRGB, 1), reference(128, 96, kModeRGB, 1);
    JobOwner owner;
    auto manager = std::make_unique<FilterThreadManager>(kNotifyFilterJobDone, &owner);
    owner.manager = manager.get();
    std::vector<std::unique_ptr<IPMFilterBuffer>> buffers, expected;
    for (Rig* r : {&rig, &reference}) {
        r->Bind("slider");
        r->SetInt("SliderBaseEffect", 70);
        r->SetInt("ControlPointCount", 1);
    }
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        for (Rig* r : {&rig, &reference}) {
            r->SetInt("slider", round);
            r->SetPoint(0, wxPoint(20 + 20 * round, 40), 0.3, 100);
        }
        // PrepareImage changes state in the adapter that a fill on the worker reads. The job in
        // flight therefore has to be settled before this thread prepares.
        manager->SettleJobInFlight();
        ASSERT_EQ(rig.adapter.PrepareImage(rig.source.get(), 0), IPM_OK);
        ASSERT_EQ(reference.adapter.PrepareImage(reference.source.get(), 0), IPM_OK);
        // The buffers are made once, after the first prepare, and then reused. Later rounds thus
        // test refilling buffers that still hold an older generation.
        if (buffers.empty())
            for (int i = 0; i < 4; ++i) {
                buffers.push_back(rig.Buffer(wxRect(0, 24 * i, 128, 24)));
                expected.push_back(reference.Buffer(wxRect(0, 24 * i, 128, 24)));
            }
        for (auto& b : buffers) {
            b->Invalidate(false);
            manager->Enqueue(b.get());
        }
        manager->ScheduleNext();
        // Being ready is not enough, as the pixels have to belong to this round. The point moves
        // in each round (x = 20, 40, 60, 80), so the mask generation tells the rounds apart, and
        // waiting for an idle manager keeps the reads below clear of a running job.
        ASSERT_TRUE(PumpUntil([&] {
            for (auto& b : buffers)
                if (!b->IsReady() || b->GetMaskGeneration() != rig.adapter.GetMaskGeneration()) return false;
            return !manager->IsBusy();
        }));
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            ASSERT_TRUE(expected[i]->Fill());
            EXPECT_EQ(Samples(buffers[i].get()), Samples(expected[i].get())) << i;
        }
    }
    // The manager goes first, while the buffers it was given and the owner it notifies still
    // exist. Events already posted are then delivered before the owner is destroyed.
    manager.reset();
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
}
