// The filter adapter's cost over the filter itself: ProcessRect of a 6000 x 4000 photo with
// ContrastOnly at 0 and 8 control points against the filter's own process, and FillBuffer
// of that photo's 1/8 preview buffer. Goals: ProcessRect without points within 1.1 x the
// filter alone; the 1/8 fill under 30 ms.
//   build/bench/filter_adapter_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <wx/init.h>

#include "../tests/preview/PreviewTestSupport.h"
#include "core/DynamicParameters.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_host/IPMFilterBuffer.h"
#include "filter_host/IPMFilterObject.h"
#include "preview/PreviewBufferPS.h"

namespace {

using tlv::test::PlaneHost;

constexpr int kWidth = 6000, kHeight = 4000;
// Serves both as the key for the adapter lookup and as the prefix of parameter names, as in
// "tlv3::ContrastOnly.ControlPointCount".
const wxString kId = "tlv3::ContrastOnly";

// One photo and ContrastOnly's adapter over it, made once per depth.
struct Photo {
    explicit Photo(int mode)
        : host(kWidth, kHeight, mode),
          manager(nullptr, &parameters, wxSize(kWidth, kHeight), wxRect(0, 0, kWidth, kHeight), mode),
          mode_(mode) {
        // The pattern yields 0 to 255 and is stretched to the depth's full range: at 16 bits 255 *
        // 65535 / 255 gives 65535, and 1 gives 257.
        const unsigned full = mode == kModeRGB16 ? 65535 : 255;
        for (int c = 0; c < 3; ++c)
            host.Fill(c, [=](int x, int y) { return unsigned((x * 7 + y * 13 + c * 91) % 256) * full / 255; });
        // The module is loaded before the adapter is looked up by its id.
        manager.LoadFilterModule("", true);
        adapter = manager.GetFilterObject(kId);
        source = std::make_unique<PreviewBufferPS>(wxRect(0, 0, kWidth, kHeight), 8, IPMFilterObject::kKind, mode,
                                                   &host.record, true);
        source->Prepare();
        source->Fill();
        // Full-size planar memory, as the batch renderer hands it over.
        bytes = mode == kModeRGB16 ? 2 : 1;
        // At 16 bits a row is 12000 bytes and a plane 48000000, so the three planes take 144000000
        // bytes in each vector.
        row = kWidth * bytes;
        plane = row * kHeight;
        in.resize(std::size_t(plane) * 3);
        out.resize(std::size_t(plane) * 3);
        for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::uint8_t(i * 31 % 251);
    }
    // Photos are shared between benchmarks, so each one sets its own count before timing. With 8
    // points the last lies at (5400, 3200), still inside the picture, and opacity alternates
    // between 100 and 0. PrepareImage comes last so that it runs with the new parameters in place.
    void SetPoints(int count) {
        parameters.SetInt(kId + ".ControlPointCount", count, false);
        for (int i = 0; i < count; ++i) {
            const wxString p = kId + wxString::Format(".ControlPoint[%d].", i);
            parameters.SetPoint(p + "pos", wxPoint(500 + 700 * i, 400 + 400 * (i % 8)), false);
            parameters.SetDouble(p + "size", 0.15, false);
            parameters.SetInt(p + "opacity", i % 2 ? 0 : 100, false);
        }
        adapter->PrepareImage(source.get(), 0);
    }

    // Declaration order matters: the manager is built with the address of the parameters, and the
    // source with the host's record, so both must be constructed earlier and destroyed later.
    DynamicParametersHostIPM parameters;
    PlaneHost host;
    FilterModuleManager manager;
    IPMFilterObject* adapter = nullptr;
    std::unique_ptr<PreviewBufferPS> source;
    std::vector<std::uint8_t> in, out;
    int bytes = 1, row = 0, plane = 0;
    int mode_;
};

Photo& PhotoOf(int mode) {
    static std::unique_ptr<Photo> photos[2];
    // Every mode other than kModeRGB16 lands in slot 0, so a further mode needs a slot of its own
    // or it would get the photo already made there.
    auto& p = photos[mode == kModeRGB16 ? 1 : 0];
    if (!p) p = std::make_unique<Photo>(mode);
    return *p;
}

// Calls process directly on the filter instance. It issues no prepare request itself; SetPoints
// has the adapter prepare the image first.
void BM_FilterAlone(benchmark::State& state) {
    Photo& photo = PhotoOf(int(state.range(0)));
    photo.SetPoints(0);
    // Both tiles are built over the photo's own vectors, the same memory BM_ProcessRect passes, so
    // the two timings compare like with like.
    ImageBuffer* S = NewImageBufferTile(kWidth, kHeight, 0, 0, kWidth, kHeight, kColourRgb, photo.bytes, photo.row,
                                        photo.plane, photo.in.data(), true);
    ImageBuffer* D = NewImageBufferTile(kWidth, kHeight, 0, 0, kWidth, kHeight, kColourRgb, photo.bytes, photo.row,
                                        photo.plane, photo.out.data(), true);
    FilterInterface* instance = photo.adapter->GetInstance();
    ProcessRequest request{S, D, TileRect{0, 0, kWidth, kHeight}, 1.0, 4, 0};
    for (auto _ : state) benchmark::DoNotOptimize(instance->process(instance, &request));
    FreeImageBuffer(S);
    FreeImageBuffer(D);
}

void BM_ProcessRect(benchmark::State& state) {
    Photo& photo = PhotoOf(int(state.range(0)));
    photo.SetPoints(int(state.range(1)));
    const wxRect all(0, 0, kWidth, kHeight);
    for (auto _ : state)
        benchmark::DoNotOptimize(photo.adapter->ProcessRect(1, all, photo.bytes, photo.row, photo.plane, photo.in.data(),
                                                            all, photo.bytes, photo.row, photo.plane,
                                                            photo.out.data(), nullptr));
}

// The whole 1/8 buffer: process, mask and blend every time.
void BM_FillBuffer8(benchmark::State& state) {
    Photo& photo = PhotoOf(int(state.range(0)));
    photo.SetPoints(int(state.range(1)));
    // Declared before the buffer that receives its raw pointer, so it is destroyed after that
    // buffer.
    std::unique_ptr<FilterData> data(photo.adapter->CreateFilterData(8));
    std::unique_ptr<PreviewBuffer> made(photo.adapter->CreateFilteredBuffer(
        wxRect(0, 0, kWidth, kHeight), 8, photo.mode_, photo.source->GetRect(), photo.source.get(), data.get(), nullptr));
    auto* buffer = static_cast<IPMFilterBuffer*>(made.get());
    // Storage is allocated once, outside the timed loop.
    buffer->AllocateStorage();
    for (auto _ : state) {
        // Both generations go back to 0 before each fill, so that no iteration can count the
        // previous one's result as current.
        buffer->SetProcessGeneration(0);
        buffer->SetMaskGeneration(0);
        benchmark::DoNotOptimize(photo.adapter->FillBuffer(buffer, data.get()));
    }
}

}  // namespace

BENCHMARK(BM_FilterAlone)->Arg(kModeRGB)->Arg(kModeRGB16)->Unit(benchmark::kMillisecond);
// The first argument is the depth, the second the number of control points.
BENCHMARK(BM_ProcessRect)->Args({kModeRGB, 0})->Args({kModeRGB, 8})->Args({kModeRGB16, 0})->Args({kModeRGB16, 8})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBuffer8)->Args({kModeRGB, 0})->Args({kModeRGB, 8})->Args({kModeRGB16, 0})->Args({kModeRGB16, 8})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Stays alive until main returns, so it is there when the benchmarks build their photos on
    // first use.
    wxInitializer wx;  // the preview buffers ask which thread they run on
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
