// Colour profiles a photo may carry that cannot go back with it, made from small valid ones
// of our own: damaged ones (cut short, a wrong size field, a tag's data past the end, a broken
// signature, random bytes), ones for other colours than the picture's, and ones libpng reads
// but will not write (rendering intent 7, a PCS illuminant other than D50). The files that
// carry them are patched where our encoders would not write them: a PNG gets its iCCP chunk
// and a JPEG its ICC markers spliced in as they are; a TIFF's ICC tag holds what our encoder
// is given, or is spoilt.
#pragma once

#include "platform/ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <lcms2.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace fixtures {

namespace profile {

inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));  // ICC and PNG are big-endian
}

}  // namespace profile

// An RGB display profile (lcms2's sRGB, 588 bytes) and one for Lab.
inline std::vector<uint8_t> RgbProfile() { return SaveProfile(cmsCreate_sRGBProfile()); }
inline std::vector<uint8_t> LabProfile() { return SaveProfile(cmsCreateLab4Profile(nullptr)); }

// The first half of a profile.
inline std::vector<uint8_t> CutShort(const std::vector<uint8_t>& icc) {
    return std::vector<uint8_t>(icc.begin(), icc.begin() + std::ptrdiff_t(icc.size() / 2));
}

// The header's size field says 64 bytes more than the profile has.
inline std::vector<uint8_t> WrongSizeField(std::vector<uint8_t> icc) {
    profile::Put32(icc, 0, uint32_t(icc.size()) + 64);
    return icc;
}

// The first tag's data starts 100 bytes past the profile's end.
inline std::vector<uint8_t> TagPastTheEnd(std::vector<uint8_t> icc) {
    profile::Put32(icc, 128 + 4 + 4, uint32_t(icc.size()) + 100);
    return icc;
}

// The header's size field set to `declared`, whatever the profile's length.
inline std::vector<uint8_t> DeclaredSize(std::vector<uint8_t> icc, uint32_t declared) {
    profile::Put32(icc, 0, declared);
    return icc;
}

// The first `n` bytes of a profile, its header unchanged.
inline std::vector<uint8_t> CutTo(const std::vector<uint8_t>& icc, size_t n) {
    return std::vector<uint8_t>(icc.begin(), icc.begin() + std::ptrdiff_t(n));
}

// Zero bytes after the profile's end, which its header does not count.
inline std::vector<uint8_t> TrailingBytes(std::vector<uint8_t> icc, size_t n) {
    icc.resize(icc.size() + n, 0);
    return icc;
}

// The last tag's data starts inside the profile and runs 4 bytes past its end.
inline std::vector<uint8_t> TagRunningPastTheEnd(std::vector<uint8_t> icc) {
    const size_t last = 128 + 4 + 12 * (profile::Get32(icc, 128) - 1);
    profile::Put32(icc, last + 8, uint32_t(icc.size()) - profile::Get32(icc, last + 4) + 4);
    return icc;
}

// The first tag's size is so large that its offset plus size wraps around 32 bits to 16.
inline std::vector<uint8_t> TagSizeWrappingAround(std::vector<uint8_t> icc) {
    profile::Put32(icc, 128 + 4 + 8, uint32_t(0x100000000ull - profile::Get32(icc, 128 + 4 + 4) + 16));
    return icc;
}

// "acsq" where the header's signature "acsp" belongs.
inline std::vector<uint8_t> BrokenSignature(std::vector<uint8_t> icc) {
    icc[39] = 'q';
    return icc;
}

// Bytes that were never a profile, the same in every run.
inline std::vector<uint8_t> RandomBytes(size_t n) {
    std::vector<uint8_t> b(n);
    uint32_t s = 12345;
    for (uint8_t& x : b) {
        s = s * 1103515245u + 12345u;
        x = uint8_t(s >> 16);
    }
    return b;
}

// The rendering intent set to a value past the ICC's four.
inline std::vector<uint8_t> WithRenderingIntent(std::vector<uint8_t> icc, uint32_t intent) {
    profile::Put32(icc, 64, intent);
    return icc;
}

// The profile connection space set to RGB, where a profile has XYZ or Lab.
inline std::vector<uint8_t> WithRgbConnectionSpace(std::vector<uint8_t> icc) {
    std::memcpy(&icc[20], "RGB ", 4);
    return icc;
}

// The PCS illuminant set to D65, where ICC profiles have D50.
inline std::vector<uint8_t> WithD65Illuminant(std::vector<uint8_t> icc) {
    const uint32_t d65[3] = {0xF351, 0x10000, 0x116CC};  // X, Y, Z in s15.16
    for (size_t i = 0; i < 3; ++i) profile::Put32(icc, 68 + 4 * i, d65[i]);
    return icc;
}

// Puts an iCCP chunk holding `icc` as it is straight after the header of the PNG at `path`.
inline void SpliceProfileChunk(const std::string& path, const std::vector<uint8_t>& icc) {
    std::vector<uint8_t> b = ReadBytes(path);
    ASSERT_GE(b.size(), 33u);
    ASSERT_EQ(std::memcmp(&b[12], "IHDR", 4), 0);
    uLongf packedSize = compressBound(uLong(icc.size()));
    std::vector<uint8_t> packed(packedSize);
    ASSERT_EQ(compress(packed.data(), &packedSize, icc.data(), uLong(icc.size())), Z_OK);
    const std::string name = "Photo profile";
    std::vector<uint8_t> data(name.begin(), name.end());
    data.push_back(0);  // the name's end
    data.push_back(0);  // compression method: deflate
    data.insert(data.end(), packed.begin(), packed.begin() + std::ptrdiff_t(packedSize));
    std::vector<uint8_t> chunk(8 + data.size() + 4);
    profile::Put32(chunk, 0, uint32_t(data.size()));
    std::memcpy(&chunk[4], "iCCP", 4);
    std::memcpy(&chunk[8], data.data(), data.size());
    profile::Put32(chunk, chunk.size() - 4, uint32_t(::crc32(0, chunk.data() + 4, uInt(data.size() + 4))));
    b.insert(b.begin() + 33, chunk.begin(), chunk.end());
    WriteBytes(path, b);
}

// A PNG of the pixels through our encoder, with an iCCP chunk holding `icc` as it is put
// straight after its header.
inline void WritePngWithProfileChunk(const std::string& path, const Pixels& p, const std::vector<uint8_t>& icc) {
    Encode(path, imaging::Container::Png, p);
    SpliceProfileChunk(path, icc);
}

// The ICC markers (APP2) that carry `icc` in a JPEG, each whole: marker, length, the
// "ICC_PROFILE" name, its number, the count of markers and its part of the profile.
inline std::vector<std::vector<uint8_t>> IccMarkers(const std::vector<uint8_t>& icc) {
    constexpr size_t kMostPerMarker = 65519;  // what a segment's 16-bit length leaves
    const size_t count = (icc.size() + kMostPerMarker - 1) / kMostPerMarker;
    std::vector<std::vector<uint8_t>> out;
    for (size_t i = 0; i < count; ++i) {
        const size_t from = i * kMostPerMarker, n = std::min(kMostPerMarker, icc.size() - from);
        std::vector<uint8_t> m(18 + n);
        m[0] = 0xFF;
        m[1] = 0xE2;
        m[2] = uint8_t((n + 16) >> 8);
        m[3] = uint8_t(n + 16);
        std::memcpy(&m[4], "ICC_PROFILE", 12);
        m[16] = uint8_t(i + 1);
        m[17] = uint8_t(count);
        std::memcpy(&m[18], icc.data() + from, n);
        out.push_back(std::move(m));
    }
    return out;
}

// Puts `markers` into the JPEG at `path`, after its other application segments.
inline void SpliceMarkers(const std::string& path, const std::vector<std::vector<uint8_t>>& markers) {
    std::vector<uint8_t> b = ReadBytes(path);
    ASSERT_GE(b.size(), 4u);
    ASSERT_EQ(b[0], 0xFF);
    ASSERT_EQ(b[1], 0xD8);
    size_t at = 2;
    while (at + 4 <= b.size() && b[at] == 0xFF && b[at + 1] >= 0xE0 && b[at + 1] <= 0xEF)
        at += 2 + (size_t(b[at + 2]) << 8 | b[at + 3]);
    for (const auto& m : markers) {
        b.insert(b.begin() + std::ptrdiff_t(at), m.begin(), m.end());
        at += m.size();
    }
    WriteBytes(path, b);
}

// A photo of container `c` (JPEG, PNG or TIFF) with the camera's metadata, carrying `icc` as it
// is: in ICC markers, an iCCP chunk or the ICC tag.
inline void WritePhotoWithProfile(const std::string& path, imaging::Container c, const Pixels& p,
                                  const std::vector<uint8_t>& icc) {
    if (c == imaging::Container::Tiff) {
        Encode(path, c, p, {icc});
        AddCameraMetadata(path);
        return;
    }
    Encode(path, c, p);
    AddCameraMetadata(path);
    if (c == imaging::Container::Jpeg) {
        SpliceMarkers(path, IccMarkers(icc));
    } else {
        SpliceProfileChunk(path, icc);
    }
}

// A JPEG with `icc` whose one ICC marker calls itself the second of one: libjpeg then makes
// no profile of it.
inline void WriteJpegWithMisnumberedProfile(const std::string& path, const Pixels& p, const std::vector<uint8_t>& icc) {
    Encode(path, imaging::Container::Jpeg, p, {icc});
    std::vector<uint8_t> b = ReadBytes(path);
    for (size_t i = 2; i + 18 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xE2 && std::memcmp(&b[i + 4], "ICC_PROFILE", 12) == 0) {
            ASSERT_EQ(b[i + 17], 1) << "one marker";
            b[i + 16] = 2;  // its sequence number
            WriteBytes(path, b);
            return;
        }
    FAIL() << "no ICC marker in " << path;
}

// A TIFF with `icc` whose ICC tag points past the end of the file: libtiff leaves the tag out.
inline void WriteTiffWithProfilePastTheEnd(const std::string& path, const Pixels& p, const std::vector<uint8_t>& icc) {
    Encode(path, imaging::Container::Tiff, p, {icc});
    std::vector<uint8_t> b = ReadBytes(path);
    ASSERT_GE(b.size(), 8u);
    ASSERT_EQ(b[0], 'I');
    auto u16 = [&](size_t o) { return uint16_t(b[o] | b[o + 1] << 8); };
    auto u32 = [&](size_t o) { return uint32_t(u16(o) | uint32_t(u16(o + 2)) << 16); };
    const size_t ifd = u32(4);
    for (int i = 0; i < u16(ifd); ++i) {
        const size_t e = ifd + 2 + 12 * size_t(i);
        if (u16(e) == TIFFTAG_ICCPROFILE) {
            const uint32_t past = uint32_t(b.size()) + 1000;
            for (int k = 0; k < 4; ++k) b[e + 8 + size_t(k)] = uint8_t(past >> (8 * k));
            WriteBytes(path, b);
            return;
        }
    }
    FAIL() << "no ICC tag in " << path;
}

}  // namespace fixtures
