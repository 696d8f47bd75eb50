// Adding 100 camera-size JPEGs (6000 x 4000) to the image list: each add reserves a
// working copy and reads the header only. Peer: ImageMagick's `identify -ping` over the
// same files (the README of this benchmark's figures gives the command).
#include "IPMHost/HostImages.h"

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

}  // namespace
