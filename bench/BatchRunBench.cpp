// OK on one 24 MP photo: select, fetch, every tile on every core, save over the file;
// beside it the yardstick of decoding the file and encoding the picture alone.
//   build/bench/batch_run_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IPMHost/BatchRun.h"
#include "core/DynamicParameters.h"
#include "core/ParameterBlock.h"
#include "filter_host/FullSizeRenderService.h"
#include "filter_interface/FilterRegistry.h"
#include "platform/SafeFile.h"

using imaging::Container;

namespace {

HostImages& Images(void* c) { return *static_cast<HostImages*>(c); }

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
// The decode's share of the open step (the callback cannot carry it otherwise).
double fetchSeconds = 0;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

void SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A folder of its own for the photo and its working copy, removed afterwards.
struct TempDir {
    TempDir() {
        std::string t = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/batchbenchXXXXXX");
        path = ::mkdtemp(t.data()) ? t : std::string();
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string File(const char* name) const { return path + "/" + name; }
    const std::string& Path() const { return path; }
    std::string path;
};

// A photo-like picture, as a camera gives it: smooth shading and soft edges, fine texture a
// few pixels across, and sensor noise in every sample (JPEG at quality 95 keeps about 11 MB of
// it, as of a real 24 MP photograph; a smooth picture compresses several times smaller and
// hides the cost of encoding detail).
std::vector<uint8_t> Picture(int w, int h, int bytes) {
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 3 * size_t(bytes));
    uint32_t seed = 3;
    const auto hash = [](uint32_t a, uint32_t b) {
        uint32_t v = a * 73856093u ^ b * 19349663u;
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        return v ^ (v >> 15);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Texture: value noise on a 3-pixel grid, blended, shared by the channels.
            const int gx = x / 3, gy = y / 3, fx = x % 3, fy = y % 3;
            const int t00 = int(hash(uint32_t(gx), uint32_t(gy)) & 63), t10 = int(hash(uint32_t(gx + 1), uint32_t(gy)) & 63);
            const int t01 = int(hash(uint32_t(gx), uint32_t(gy + 1)) & 63), t11 = int(hash(uint32_t(gx + 1), uint32_t(gy + 1)) & 63);
            const int texture = ((t00 * (3 - fx) + t10 * fx) * (3 - fy) + (t01 * (3 - fx) + t11 * fx) * fy) / 9 - 32;
            const int edge = ((x / 400 + y / 300) % 2) * 40;
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                // Sensor noise: a sum of two draws, about +-6 levels, per sample.
                const int noise = int((seed >> 24) & 7) + int((seed >> 16) & 7) - 7;
                const int level = 30 + x * 120 / w + y * 60 / h + c * 20 + edge + texture;  // 8-bit levels
                const unsigned v = unsigned(std::clamp(level * 256 + noise * 256 + int((seed >> 8) & 255), 0, 65535));
                const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c);
                if (bytes == 1)
                    p[i] = uint8_t(v >> 8);
                else
                    std::memcpy(&p[2 * i], &v, 2);
            }
        }
    return p;
}

struct Photo {
    Photo(Container c, int bytes, const char* name) : container(c) {
        const std::vector<uint8_t> p = Picture(6000, 4000, bytes);
        path = dir.File(name);
        imaging::EncoderOptions opt;
        opt.tiffCompressionMethod = 4;
        opt.imageQuality = 0.95f;
        imaging::FrameToEncode f;
        f.width = 6000;
        f.height = 4000;
        f.resolution = {300, 300};
        f.format = bytes == 1 ? imaging::PixelFormat::Rgb24 : imaging::PixelFormat::Rgb48;
        f.row = [&](int y) { return p.data() + size_t(y) * 6000 * 3 * size_t(bytes); };
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        imaging::ImagingFactory().Encode(c, fd, f, opt);
        ::close(fd);
        original = ReadBytes(path);
    }
    TempDir dir;
    Container container;
    std::string path;
    std::vector<uint8_t> original;
};

void RunOk(benchmark::State& state, Container c, int bytes, int points, const char* classId) {
    Photo photo(c, bytes, c == Container::Jpeg ? "photo.jpg" : "photo.tif");
    imaging::ImagingFactory factory;
    HostImages::Options o;
    o.factory = &factory;
    o.tempRoot = photo.dir.Path();
    HostImages images(o);
    if (images.AddImage(photo.path) != LoadAdded) return state.SkipWithError("cannot add the photo");
    images.AllocatePool(1000);
    images.SetPreviewActive(true);
    // As in the application, the photo was shown before OK: it was decoded into the pool,
    // whose pages the run then writes again.
    if (!images.SelectImage(0) || images.FetchPixels() != 0) return state.SkipWithError("cannot show the photo");
    ImageSourceCallbacks cb;
    cb.context = &images;
    cb.SelectImage = [](void* x, int i) { return Images(x).SelectImage(i); };
    cb.FetchPixels = [](void* x) {
        const Clock::time_point t0 = Clock::now();
        const int16_t status = Images(x).FetchPixels();
        fetchSeconds += Seconds(t0, Clock::now());
        return status;
    };
    cb.GetSourcePath = [](void* x) { return Images(x).GetSourcePath(); };
    cb.GetBackupPath = [](void* x) { return Images(x).GetBackupPath(); };
    cb.LockPool = [](void* x) { return Images(x).LockPool(); };
    DynamicParametersHostIPM params;
    const wxString filter = wxString::FromUTF8(classId);
    params.SetString("SelectedFilter", filter, false);
    params.SetInt(filter + ".slider1val", 70, false);
    params.SetInt(filter + ".ControlPointCount", points, false);
    for (int i = 0; i < points; ++i) {
        const wxString n = wxString::Format("%s.ControlPoint[%d].", filter, i);
        params.SetPoint(n + "pos", wxPoint(500 + 700 * i, 300 + 400 * i), false);
        params.SetDouble(n + "size", 0.3, false);
        params.SetInt(n + "opacity", i % 2 ? 100 : 0, false);
    }
    ParameterBlock* block = nullptr;
    params.WriteBlock("", &block);
    const auto* b = reinterpret_cast<const uint8_t*>(block);
    images.List()[0]->parameterBlock.assign(b, b + ParameterBlockAllocatedSize(block));
    ReleaseParameterBlock(block);

    BatchRun::Setup s;
    s.images = &cb;
    s.record = &images.Record();
    s.filters = GetModuleTable();
    s.parameters = &params;
    s.list = &images.List();
    s.imageCount = 1;
    s.poolBytes = images.PoolSize();
    s.factory = &factory;
    // Where the time goes: opening (the run made and begun, select, decode, the filter's
    // prepare), the tiles as the dialog collects them, and the save (the last step). The
    // stages add up to the whole run.
    double open = 0, tiles = 0, save = 0, whole = 0;
    fetchSeconds = 0;
    // The photo and its working copy on the disk before the first run.
    if (const int dir = ::open(photo.dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::syncfs(dir);
        ::close(dir);
    }
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        BatchRun run(s);
        run.Begin();
        BatchRun::Next n = BatchRun::Next::Step;
        int step = 0;
        Clock::time_point last = begin;
        while (n == BatchRun::Next::Step) {
            n = run.Step();
            const Clock::time_point now = Clock::now();
            const double d = Seconds(last, now);
            last = now;
            if (step++ < 2) open += d;
            else if (n == BatchRun::Next::Step) tiles += d;
            else save += d;
        }
        whole += Seconds(begin, last);
        if (run.ImagesWritten() != 1) state.SkipWithError("not written");
        state.PauseTiming();
        // The photo back as it was, on the disk as a photo long since taken is (left dirty
        // in the cache, it would be written out by the next run's flush, which would then
        // wait for it); the list notes that version, as if the user had just added it (a
        // changed file is never written over).
        WriteBytes(photo.path, photo.original);
        SyncFile(photo.path);
        SyncFile(photo.dir.Path());
        struct stat st {};
        if (::stat(photo.path.c_str(), &st) == 0) images.List()[0]->original = platform::FileIdentity::Of(st);
        state.ResumeTiming();
    }
    const auto ms = [&](double seconds) { return benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations); };
    state.counters["decode_ms"] = ms(fetchSeconds);
    state.counters["prepare_ms"] = ms(open - fetchSeconds);
    state.counters["tiles_ms"] = ms(tiles);
    state.counters["save_ms"] = ms(save);
    state.counters["whole_ms"] = ms(whole);
    state.counters["file_mb"] = double(photo.original.size()) / 1e6;
}

// The yardstick: the bare decode of the file into planes and the bare encode of the picture.
void DecodeEncode(benchmark::State& state, Container c, int bytes) {
    Photo photo(c, bytes, c == Container::Jpeg ? "photo.jpg" : "photo.tif");
    imaging::ImagingFactory factory;
    const std::string out = photo.dir.File(c == Container::Jpeg ? "out.jpg" : "out.tif");
    double decode = 0, encode = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        std::unique_ptr<imaging::Decoder> d;
        DecodeLayout layout;
        if (OpenForDecode(factory, photo.path, &d, &layout) != imaging::Status::Ok) return state.SkipWithError("decode");
        PlaneBuffer planes;
        AllocatePlanes(layout.width, layout.height, 3, layout.bytesPerSample, &planes);
        DecodeToPlanes(*d, layout, {0, 0, layout.width, layout.height}, planes.data, planes.rowBytes, planes.planeBytes,
                       nullptr);
        const Clock::time_point t1 = Clock::now();
        decode += Seconds(t0, t1);
        // Interleave for the encoder, as the run's result in the pool is (the run's own merge).
        std::vector<uint8_t> row(size_t(layout.width) * 3 * size_t(bytes));
        imaging::FrameToEncode f;
        f.width = layout.width;
        f.height = layout.height;
        f.format = bytes == 1 ? imaging::PixelFormat::Rgb24 : imaging::PixelFormat::Rgb48;
        f.row = [&](int y) -> const uint8_t* {
            const uint8_t* r = planes.data + size_t(y) * planes.rowBytes;
            MergeRgb(r, r + planes.planeBytes, r + 2 * planes.planeBytes, bytes, layout.width, row.data());
            return row.data();
        };
        imaging::EncoderOptions opt;
        opt.tiffCompressionMethod = 4;
        opt.imageQuality = 1.0f;
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        factory.Encode(c, fd, f, opt);
        ::close(fd);
        encode += Seconds(t1, Clock::now());
    }
    state.counters["decode_ms"] = benchmark::Counter(decode * 1000, benchmark::Counter::kAvgIterations);
    state.counters["encode_ms"] = benchmark::Counter(encode * 1000, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK_CAPTURE(RunOk, Jpeg8, Container::Jpeg, 1, 0, "tlv3::ContrastOnly")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunOk, Jpeg8_8points, Container::Jpeg, 1, 8, "tlv3::ContrastOnly")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunOk, Jpeg8_GlamourGlow, Container::Jpeg, 1, 0, "tlv3::GlamourGlow")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeEncode, Jpeg8, Container::Jpeg, 1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunOk, TiffLzw16, Container::Tiff, 2, 0, "tlv3::ContrastOnly")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(DecodeEncode, TiffLzw16, Container::Tiff, 2)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
