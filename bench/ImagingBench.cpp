// Decoding and encoding a 6000 x 4000 photograph: 8-bit JPEG at quality 100 and 16-bit
// TIFF with LZW, plus the whole result write (metadata and thumbnail included) and the
// read of an image into planes, beside the bare libjpeg decode as its yardstick; the whole
// result write also beside a whole load and save of the same file by libvips' `vips` program
// (where it is installed; its processor time as vips_cpu_ms).
//
// Save's counters: cpu_ms the processor time of the process (the thumbnail has a thread of its
// own), peak_x the most memory the write held at once (what the process had beyond its own
// before the write, memory files included) plus the result itself, as a multiple of the result.
#include "IPMHost/ImageReading.h"
#include "IPMHost/ResultWriting.h"
#include "platform/Imaging.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

// exiv2 0.27 declares its handles as std::auto_ptr, which C++20 deprecates.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

constexpr int kW = 6000, kH = 4000;

// Smooth tones with a little sensor noise, as a photograph has.
std::vector<uint8_t> Photo(int bytes) {
    std::vector<uint8_t> p(size_t(kW) * kH * 3 * size_t(bytes));
    uint32_t noise = 7;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) {
                noise = noise * 1664525u + 1013904223u;
                const uint32_t v = uint32_t(60 + (x * 120) / kW + (y * 50) / kH + c * 15) * 256 + (noise >> 24);
                const size_t i = (size_t(y) * kW + size_t(x)) * 3 + size_t(c);
                if (bytes == 2) {
                    const uint16_t s = uint16_t(v);
                    std::memcpy(&p[2 * i], &s, 2);
                } else {  // a little grain, so the JPEG holds as much detail as a photograph
                    p[i] = uint8_t((v >> 8) + (noise >> 28));
                }
            }
    return p;
}

std::string TempFile(const char* name) { return std::string("/tmp/tlv-bench-") + name; }

imaging::Status EncodeFile(const std::string& path, imaging::Container c, const std::vector<uint8_t>& px,
                           int bytes) {
    imaging::FrameToEncode f;
    f.width = kW;
    f.height = kH;
    f.format = bytes == 2 ? imaging::PixelFormat::Rgb48 : imaging::PixelFormat::Rgb24;
    const size_t stride = size_t(kW) * 3 * size_t(bytes);
    f.row = [&](int y) { return px.data() + size_t(y) * stride; };
    imaging::EncoderOptions o;
    o.imageQuality = 1.0f;
    o.tiffCompressionMethod = 4;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const imaging::Status s = imaging::ImagingFactory().Encode(c, fd, f, o);
    ::close(fd);
    return s;
}

void Encode(benchmark::State& state, imaging::Container c, int bytes, const char* name) {
    const auto px = Photo(bytes);
    for (auto _ : state)
        if (EncodeFile(TempFile(name), c, px, bytes) != imaging::Status::Ok) state.SkipWithError("encode failed");
    ::unlink(TempFile(name).c_str());
}

void Decode(benchmark::State& state, imaging::Container c, int bytes, const char* name) {
    const std::string path = TempFile(name);
    EncodeFile(path, c, Photo(bytes), bytes);
    const auto target = bytes == 2 ? imaging::PixelFormat::Rgb48 : imaging::PixelFormat::Rgb24;
    std::vector<uint8_t> row(size_t(kW) * 3 * size_t(bytes));
    for (auto _ : state) {
        std::unique_ptr<imaging::Decoder> d;
        std::unique_ptr<imaging::RowReader> rows;
        if (imaging::ImagingFactory().CreateDecoderFromFilename(path, &d) != imaging::Status::Ok ||
            d->OpenRows(target, &rows) != imaging::Status::Ok) {
            state.SkipWithError("decode failed");
            break;
        }
        for (int y = 0; y < kH; ++y) rows->ReadRow(row.data());
        benchmark::DoNotOptimize(row.data());
    }
    ::unlink(path.c_str());
}

// What adding an image costs: open, allocate the planes and decode every row into them.
void ReadIntoPlanes(benchmark::State& state, imaging::Container c, int bytes, const char* name) {
    const std::string path = TempFile(name);
    EncodeFile(path, c, Photo(bytes), bytes);
    const imaging::ImagingFactory factory;
    for (auto _ : state) {
        std::unique_ptr<imaging::Decoder> d;
        DecodeLayout l;
        PlaneBuffer planes;
        if (OpenForDecode(factory, path, &d, &l) != imaging::Status::Ok ||
            !AllocatePlanes(l.width, l.height, l.channelCount, l.bytesPerSample, &planes) ||
            DecodeToPlanes(*d, l, {0, 0, l.width, l.height}, planes.data, planes.rowBytes, planes.planeBytes,
                           nullptr) != imaging::Status::Ok) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(planes.data);
    }
    ::unlink(path.c_str());
}

// The yardstick for reading a JPEG: libjpeg alone, every scanline into one row buffer.
void BareJpegDecoder(benchmark::State& state) {
    const std::string path = TempFile("bare.jpg");
    EncodeFile(path, imaging::Container::Jpeg, Photo(1), 1);
    std::vector<uint8_t> row(size_t(kW) * 3);
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
            state.SkipWithError("open failed");
            break;
        }
        jpeg_decompress_struct d;
        jpeg_error_mgr err;
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_stdio_src(&d, f);
        jpeg_read_header(&d, TRUE);
        d.out_color_space = JCS_RGB;
        d.dct_method = JDCT_ISLOW;
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&d, &r, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        std::fclose(f);
        benchmark::DoNotOptimize(row.data());
    }
    ::unlink(path.c_str());
}

// What a camera and an agency leave in a photograph: EXIF with GPS, IPTC and XMP.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void AddCameraMetadata(const std::string& path) {
    auto img = Exiv2::ImageFactory::open(path);
    img->readMetadata();
    Exiv2::ExifData& exif = img->exifData();
    exif["Exif.Image.Make"] = "Talon";
    exif["Exif.Image.Model"] = "Talon Z9";
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "48/1 8/1 30/1";
    img->iptcData()["Iptc.Application2.Caption"] = "Harbour at dawn";
    img->xmpData()["Xmp.dc.title"] = "lang=x-default Harbour";
    img->writeMetadata();
}
#pragma GCC diagnostic pop

// The process's anonymous memory plus every memory file it holds open, in bytes.
size_t HeldBytes() {
    size_t held = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "RssAnon:", 8) == 0) held += size_t(std::strtoull(line + 8, nullptr, 10)) * 1024;
        std::fclose(f);
    }
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) {
            char link[300], target[256];
            std::snprintf(link, sizeof link, "/proc/self/fd/%s", e->d_name);
            const ssize_t n = ::readlink(link, target, sizeof target - 1);
            struct stat st;
            if (n > 6 && std::strncmp(target, "/memfd:", 7) == 0 && ::stat(link, &st) == 0) held += size_t(st.st_size);
        }
        ::closedir(d);
    }
    return held;
}

double CpuSeconds(int who) {
    rusage u{};
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The whole write of a result: encode, metadata, thumbnail, read-back check, replace.
void Save(benchmark::State& state, imaging::Container c, int bytes, const char* name) {
    const auto px = Photo(bytes);
    const std::string path = TempFile(name), work = TempFile((std::string("work-") + name).c_str());
    EncodeFile(work, c, px, bytes);
    AddCameraMetadata(work);
    ResultImage r{c, kW, kH, 300, 300, 3, bytes, size_t(kW) * 3 * size_t(bytes), px.data()};
    const imaging::ImagingFactory factory;
    double cpu = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EncodeFile(path, c, px, bytes);
        const size_t base = HeldBytes();
        std::atomic<bool> done{false};
        size_t most = base;
        // Sampled every millisecond: the encoded file lives for most of the write.
        std::thread watch([&] {
            while (!done.load()) {
                most = std::max(most, HeldBytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const double cpu0 = CpuSeconds(RUSAGE_SELF);
        state.ResumeTiming();
        std::string why;
        if (SaveResult(&factory, r, path, work, &why) != SaveOutcome::Saved) state.SkipWithError(why.c_str());
        state.PauseTiming();
        cpu += CpuSeconds(RUSAGE_SELF) - cpu0;
        done = true;
        watch.join();
        peak = std::max(peak, double(most - base + px.size()) / double(px.size()));
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
    state.counters["peak_x"] = peak;
    ::unlink(path.c_str());
    ::unlink(work.c_str());
}

// The yardstick of the whole write: libvips' `vips` program loads the same file whole and
// saves it in the same form (LZW for TIFF, quality 100 for JPEG); skipped where it is missing.
void VipsLoadSave(benchmark::State& state, imaging::Container c, int bytes, const char* name) {
    const auto px = Photo(bytes);
    const std::string in = TempFile(name), out = TempFile((std::string("vips-") + name).c_str());
    EncodeFile(in, c, px, bytes);
    AddCameraMetadata(in);
    const std::string target = out + (c == imaging::Container::Tiff ? "[compression=lzw]" : "[Q=100]");
    double cpu = 0;
    for (auto _ : state) {
        const char* argv[] = {"vips", "copy", in.c_str(), target.c_str(), nullptr};
        pid_t pid = 0;
        const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
        int status = 0;
        if (::posix_spawnp(&pid, "vips", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the vips program is not installed or failed");
            break;
        }
        cpu += CpuSeconds(RUSAGE_CHILDREN) - cpu0;
    }
    state.counters["vips_cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
    ::unlink(in.c_str());
    ::unlink(out.c_str());
}

}  // namespace

BENCHMARK_CAPTURE(Encode, jpeg_8bit_q100, imaging::Container::Jpeg, 1, "e.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, jpeg_8bit, imaging::Container::Jpeg, 1, "d.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadIntoPlanes, jpeg_8bit, imaging::Container::Jpeg, 1, "p.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK(BareJpegDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadIntoPlanes, tiff_16bit_lzw, imaging::Container::Tiff, 2, "p.tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, tiff_16bit_lzw, imaging::Container::Tiff, 2, "e.tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, tiff_16bit_lzw, imaging::Container::Tiff, 2, "d.tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, jpeg_8bit, imaging::Container::Jpeg, 1, "s.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, tiff_16bit_lzw, imaging::Container::Tiff, 2, "s.tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VipsLoadSave, jpeg_8bit, imaging::Container::Jpeg, 1, "v.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VipsLoadSave, tiff_16bit_lzw, imaging::Container::Tiff, 2, "v.tif")->Unit(benchmark::kMillisecond);
