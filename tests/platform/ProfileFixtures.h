// Colour profiles a photo may carry that cannot go back with it, made from small valid ones
// of our own: damaged ones (cut short, a wrong size field, a tag's data past the end, a broken
// signature, random bytes), ones for other colours than the picture's, and ones libpng reads
// but will not write (rendering intent 7, a PCS illuminant other than D50). Our encoders
// rightly refuse to write most of them, so the files that carry them are patched: a PNG gets
// its iCCP chunk spliced in as it is, a JPEG's ICC markers and a TIFF's ICC tag are spoilt.
#pragma once

#include "platform/ImageFixtures.h"

#include <gtest/gtest.h>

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

// The PCS illuminant set to D65, where ICC profiles have D50.
inline std::vector<uint8_t> WithD65Illuminant(std::vector<uint8_t> icc) {
    const uint32_t d65[3] = {0xF351, 0x10000, 0x116CC};  // X, Y, Z in s15.16
    for (size_t i = 0; i < 3; ++i) profile::Put32(icc, 68 + 4 * i, d65[i]);
    return icc;
}

// A PNG of the pixels through our encoder, with an iCCP chunk holding `icc` as it is put
// straight after its header.
inline void WritePngWithProfileChunk(const std::string& path, const Pixels& p, const std::vector<uint8_t>& icc) {
    Encode(path, imaging::Container::Png, p);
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
