// Fuzz entry for the image decoders: any bytes go in; the decoder must answer a status,
// never crash, hang or allocate without bound. Built as a libFuzzer target with clang
// (-DTLV_FUZZ=ON) and driven by a deterministic mutation loop in the platform tests.
#include "platform/Imaging.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imaging::DecodeLimits limits;
    limits.maxSide = 4096;
    limits.maxPixels = 1u << 22;
    const imaging::ImagingFactory factory(limits);
    std::unique_ptr<imaging::Decoder> d;
    if (factory.CreateDecoderFromMemory(data, size, &d) != imaging::Status::Ok) return 0;
    (void)d->ColorContexts();
    (void)d->QueryMetadata("/ifd/{ushort=259}");
    const imaging::PixelFormatInfo info = imaging::GetPixelFormatInfo(d->GetPixelFormat());
    const imaging::PixelFormat target =
        info.channels == 1 && !info.indexed ? imaging::PixelFormat::Gray16 : imaging::PixelFormat::Rgba64;
    std::unique_ptr<imaging::RowReader> rows;
    if (d->OpenRows(target, &rows) != imaging::Status::Ok) return 0;
    std::vector<uint8_t> row(size_t(d->Width()) * 8);
    for (int y = 0; y < d->Height(); ++y)
        if (rows->ReadRow(row.data()) != imaging::Status::Ok) break;
    return 0;
}
