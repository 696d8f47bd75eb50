// Adding 100 camera-size JPEGs (6000 x 4000) to the image list: each add reserves a
// working copy and reads the header only. Peer: `identify -ping` over the same 100 files.
// Loading one: within 1.2 times a plain copy plus decode.
#include "IPMHost/HostImages.h"
#include "platform/SafeFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 6000, kH = 4000, kFiles = 100;

// The files are made once per run in a private folder: one photograph, then copies, so
// each is its own file (the list refuses the same file twice).
const std::vector<std::string>& Files() {
    static std::vector<std::string> files = [] {
        char tmpl[] = "/tmp/tlv-addbench-XXXXXX";
        const std::string dir = ::mkdtemp(tmpl);
        const std::string first = dir + "/photo000.jpg";
        std::vector<uint8_t> row(size_t(kW) * 3);
        imaging::FrameToEncode f;
        f.width = kW;
        f.height = kH;
        f.format = imaging::PixelFormat::Rgb24;
        f.row = [&](int y) -> const uint8_t* {
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + size_t(c)] = uint8_t(60 + x * 120 / kW + y * 50 / kH + c * 15);
            return row.data();
        };
        const int fd = ::open(first.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        imaging::ImagingFactory().Encode(imaging::Container::Jpeg, fd, f, {});
        ::close(fd);
        std::vector<std::string> out{first};
        for (int i = 1; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/photo%03d.jpg", i);
            out.push_back(dir + name);
            const std::string cmd = "cp '" + first + "' '" + out.back() + "'";
            if (std::system(cmd.c_str()) != 0) std::abort();
        }
        static const struct Cleanup {
            std::string dir;
            ~Cleanup() { std::system(("rm -rf '" + dir + "'").c_str()); }
        } cleanup{dir};
        return out;
    }();
    return files;
}

void BM_AddHundredCameraJpegs(benchmark::State& state) {
    const auto& files = Files();
    imaging::ImagingFactory factory;
    for (auto _ : state) {
        HostImages::Options o;
        o.factory = &factory;
        HostImages images(o);
        for (const auto& f : files)
            if (images.AddImage(f) != LoadAdded) state.SkipWithError("an image was refused");
        benchmark::DoNotOptimize(images.PoolSize());
    }
    state.counters["images"] = kFiles;
}
BENCHMARK(BM_AddHundredCameraJpegs)->Unit(benchmark::kMillisecond)->UseRealTime();

// Loading one of them as the loader thread does: copy to the working copy, decode into
// the pool. Peer: the same copy and decode called directly (BM_CopyThenDecode).
void BM_LoadCameraJpeg(benchmark::State& state) {
    // One run of the program: the pool is made once and every further image reuses it.
    imaging::ImagingFactory factory;
    HostImages::Options o;
    o.factory = &factory;
    HostImages images(o);
    for (const auto& f : Files())
        if (images.AddImage(f) != LoadAdded) state.SkipWithError("setup");
    images.AllocatePool(0);
    images.SetPreviewActive(true);
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();  // choosing the image reads its header and profile; not part of the load
        if (!images.SelectImage(next++ % images.ImageCount())) state.SkipWithError("select");
        state.ResumeTiming();
        if (images.FetchPixels() != 0 || !images.FullDecoded()) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadCameraJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyThenDecode(benchmark::State& state) {
    const std::string& file = Files()[0];
    imaging::ImagingFactory factory;
    const std::string copy = file + ".copy";
    PlaneBuffer planes;
    AllocatePlanes(kW, kH, 3, 1, &planes);
    for (auto _ : state) {
        state.PauseTiming();
        const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::close(fd);
        state.ResumeTiming();
        platform::CopyFileContents(file, copy, nullptr, nullptr);
        std::unique_ptr<imaging::Decoder> d;
        DecodeLayout l;
        OpenForDecode(factory, copy, &d, &l);
        DecodeToPlanes(*d, l, {0, 0, kW, kH}, planes.data, planes.rowBytes, planes.planeBytes, nullptr);
    }
    ::unlink(copy.c_str());
}
BENCHMARK(BM_CopyThenDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
