// A short, deterministic mutation run over small seed files of every container: the
// decoders must answer every input with a status (the sanitizer build checks memory).
#include "platform/ColorTransform.h"
#include "platform/ImageFixtures.h"

#include <gtest/gtest.h>

#include <png.h>

// Builds six small seed images, damages copies of them with a fixed pseudo-random sequence and
// passes each copy to the fuzz entry point declared here. Every tenth round also writes the copy
// to disk, opens it by name and runs metadata queries on it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

using namespace fixtures;

namespace {

TEST(DecoderFuzz, MutatedSeedsNeverCrash) {
    TempDir dir;
    std::vector<std::vector<uint8_t>> seeds;
    imaging::EncoderOptions lzw;
    lzw.tiffCompressionMethod = 4;
    const Pixels rgb = Gradient(9, 7, 3, 1), grey16 = Gradient(9, 7, 1, 2);
    Encode(dir.File("s.jpg"), imaging::Container::Jpeg, rgb, {imaging::SrgbProfile()});
    AddCameraMetadata(dir.File("s.jpg"));
    Encode(dir.File("s.png"), imaging::Container::Png, grey16);
    Encode(dir.File("s.tif"), imaging::Container::Tiff, rgb, {}, {72, 72}, lzw);
    AddCameraMetadata(dir.File("s.tif"));
    Encode(dir.File("s.bmp"), imaging::Container::Bmp, rgb);
    WritePng(dir.File("i.png"), 9, 7, PNG_COLOR_TYPE_RGB, 8, rgb.data, {}, {}, true);
    TiffLayout t;
    // A 20 x 20 image in 16-pixel tiles takes four tiles, three of them partly padding.
    t.width = 20, t.height = 20, t.tile = 16, t.compression = COMPRESSION_LZW;
    WriteTiff(dir.File("tiled.tif"), t, Gradient(20, 20, 3, 1).data);
    for (const char* f : {"s.jpg", "s.png", "s.tif", "s.bmp", "i.png", "tiled.tif"}) seeds.push_back(ReadBytes(dir.File(f)));

    uint32_t state = 12345;
    // Unsigned arithmetic wraps at 2^32, so each run repeats the same mutations and a failure can
    // be reproduced.
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    int runs = 0;
    for (int round = 0; round < 4000; ++round)
        for (const auto& seed : seeds) {
            std::vector<uint8_t> m = seed;
            const int edits = 1 + int(next() % 8);
            // One to eight edits; a cut at offset 0 empties the copy, and stopping there keeps the
            // modulo below from dividing by zero.
            for (int e = 0; e < edits && !m.empty(); ++e) {
                const size_t at = next() % m.size();
                switch (next() % 4) {
                case 0: m[at] ^= uint8_t(1u << (next() % 8)); break;
                case 1: m[at] = uint8_t(next()); break;
                case 2: m.resize(at); break;
                case 3: m.insert(m.begin() + long(at), uint8_t(next())); break;
                }
            }
            LLVMFuzzerTestOneInput(m.data(), m.size());
            ++runs;
            // 400 of the 4000 rounds, so 2400 files for six seeds. A file that won't open is
            // accepted, and query results are ignored.
            if (round % 10 == 0) {  // the metadata reader parses files from disk
                WriteBytes(dir.File("m"), m);
                std::unique_ptr<imaging::Decoder> d;
                if (imaging::ImagingFactory().CreateDecoderFromFilename(dir.File("m"), &d) == imaging::Status::Ok)
                    for (const char* q : {"/app1/ifd/exif/{ushort=34855}", "/app1/ifd/{ushort=272}",
                                          "/ifd/exif/{ushort=34855}", "/ifd/xmp/tiff:Compression"})
                        (void)d->QueryMetadata(q);
            }
        }
    // 24000 runs for six seeds.
    EXPECT_EQ(runs, 4000 * int(seeds.size()));
}

}  // namespace
