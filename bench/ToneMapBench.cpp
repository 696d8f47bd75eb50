// The histogram-blur filters as a filter switch meets them: the whole 1/8 preview of a
// 24-megapixel image (750 x 500) processed on the GUI thread, where work memory is fresh on
// every call, and a full-size 512 x 512 tile as a render worker processes it from its pool.
// A first switch to either filter must stay under 150 ms with room to spare:
//   build/bench/tonemap_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/DynamicParameters.h"
#include "core/WorkMemoryPool.h"
#include "filter_host/IPMHost.h"
#include "filter_interface/FilterRegistry.h"

namespace {

// A photo-like picture: blocks of tone, ramps, hard edges and a little grain.
ImageBuffer* MakeImage(int width, int height, int bytesPerSample) {
    const int rowStride = (width * bytesPerSample + 63) / 64 * 64;
    const int planeStride = rowStride * height;
    std::uint8_t* data = AllocateTileMemory(static_cast<std::size_t>(planeStride) * 3 + 16);
    ImageBuffer* b = NewImageBufferTile(width, height, 0, 0, width, height, kColourRgb, bytesPerSample, rowStride,
                                        planeStride, data, false);
    std::uint32_t grain = 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            grain = grain * 1664525u + 1013904223u;
            const int base = ((x / 37 + y / 23) % 5) * 300 + (x * 3 + y * 2) % 600 + static_cast<int>(grain >> 27);
            const int v[3] = {base % 2048, (base * 7 / 10 + y % 200) % 2048, (2047 - base % 2048)};
            for (int k = 0; k < 3; ++k) {
                std::uint8_t* p = b->tileData[0] + k * planeStride + y * rowStride + x * bytesPerSample;
                if (bytesPerSample == 1) *p = static_cast<std::uint8_t>(v[k] >> 3);
                else *reinterpret_cast<std::uint16_t*>(p) = static_cast<std::uint16_t>(v[k] << 5);
            }
        }
    return b;
}

struct Images {
    ImageBuffer* source;
    ImageBuffer* destination;
    ~Images() {
        FreeImageBuffer(source);
        FreeImageBuffer(destination);
    }
};

void Run(benchmark::State& state, std::string classId, int bytesPerSample, bool fullSizeTile) {
    const int width = fullSizeTile ? 2048 : 750, height = fullSizeTile ? 1536 : 500;
    const double scale = fullSizeTile ? 1.0 : 0.125;
    const TileRect rect = fullSizeTile ? TileRect{768, 512, 512, 512} : TileRect{0, 0, width, height};
    const Images images{MakeImage(width, height, bytesPerSample), MakeImage(width, height, bytesPerSample)};
    WorkMemoryPool pool(std::size_t{1} << 30);
    const WorkMemoryPool::Scope bound(fullSizeTile ? &pool : nullptr);
    DynamicParameters params;
    IPMHost host(nullptr, wxString::FromUTF8(classId), &params);
    FilterInterface* f = GetModuleTable()->createfilter(host.GetInterface(), classId.c_str());
    PrepareRequest prep{images.source, 0, scale, 1, 0, 1, 0, 0};
    ProcessRequest rq{images.source, images.destination, rect, scale, fullSizeTile ? 4 : 2, 0};
    int status = f->prepare(f, &prep);
    for (auto _ : state) status |= f->process(f, &rq);
    if (status != IPM_OK) state.SkipWithError("filter failed");
    f->destroy(f, nullptr);
}

void Register() {
    for (const char* id : {"BleachBypass", "TonalContrast"})
        for (int bps : {1, 2})
            for (bool tile : {false, true}) {
                const std::string name = std::string(id) + (tile ? "/FullSizeTile512/" : "/Preview1of8/") +
                                         (bps == 1 ? "8bit" : "16bit");
                benchmark::RegisterBenchmark(name.c_str(), Run, "tlv3::" + std::string(id), bps, tile)
                    ->Unit(benchmark::kMillisecond);
            }
}

}  // namespace

int main(int argc, char** argv) {
    Register();  // after static initialization has filled the filter registry
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
