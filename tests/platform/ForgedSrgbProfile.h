// An RGB display profile of our own that libpng takes for the widespread 1998 sRGB v2
// profile it calls "known incorrect". libpng knows that profile only by its length (3144),
// its rendering intent (0, perceptual), an empty profile ID and the Adler-32 and CRC-32 of
// the whole profile, and only once the header and tag table pass its checks; so a small
// valid profile, padded to that length with filler and eight forged bytes, stands in for it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fixtures {

// libpng's entry for that profile, perceptual intent.
constexpr uint32_t kKnownIncorrectSrgbLength = 3144;
constexpr uint32_t kKnownIncorrectSrgbAdler32 = 0xf784f3fb;
constexpr uint32_t kKnownIncorrectSrgbCrc32 = 0x182ea552;

// The four bytes after the profile's tag data, found once by a throwaway program that tried all
// 2^32 values on four threads, the profile's last four bytes forcing the CRC-32 for each (the
// CRC register is affine in these bytes, so a try costs a few table look-ups): 121 values give
// the Adler-32 above, this is the smallest. The test checks both sums before it uses the profile.
constexpr std::array<uint8_t, 4> kAdlerForgingBytes = {0x03, 0x30, 0x76, 0x9c};

namespace forged {

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));  // ICC is big-endian
}

inline void Append32(std::vector<uint8_t>& b, uint32_t v) {
    b.resize(b.size() + 4);
    Put32(b, b.size() - 4, v);
}

inline uint32_t Sig(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

inline const std::array<uint32_t, 256>& CrcTable() {
    static const auto kTable = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return kTable;
}

// The CRC-32 register (before the final inversion) after `n` more bytes.
inline uint32_t CrcRegister(uint32_t reg, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) reg = CrcTable()[(reg ^ p[i]) & 0xFF] ^ (reg >> 8);
    return reg;
}

// The four bytes that take the CRC-32 register from `from` to `to`. Each byte picks the table
// entry of its step, and four steps shift `from` out entirely; the entries' top bytes are all
// different, so the entries are found backwards from `to`, then the bytes forwards from `from`.
inline std::array<uint8_t, 4> CrcForcingBytes(uint32_t from, uint32_t to) {
    const auto& t = CrcTable();
    std::array<uint8_t, 4> entry{};
    for (int k = 3; k >= 0; --k) {
        for (uint32_t i = 0; i < 256; ++i)
            if (t[i] >> 24 == to >> 24) entry[size_t(k)] = uint8_t(i);
        to = (to ^ t[entry[size_t(k)]]) << 8;
    }
    std::array<uint8_t, 4> out{};
    for (size_t k = 0; k < 4; ++k) {
        out[k] = uint8_t((from ^ entry[k]) & 0xFF);
        from = t[entry[k]] ^ (from >> 8);
    }
    return out;
}

}  // namespace forged

// A matrix-and-curve display profile: the D50-adapted sRGB primaries and a gamma of 2.2.
inline std::vector<uint8_t> KnownIncorrectSrgbLookalike() {
    using forged::Append32;
    using forged::Put32;
    using forged::Sig;
    std::vector<uint8_t> p(128, 0);
    Put32(p, 0, kKnownIncorrectSrgbLength);
    Put32(p, 8, 0x02100000);  // version 2.1
    Put32(p, 12, Sig("mntr"));
    Put32(p, 16, Sig("RGB "));
    Put32(p, 20, Sig("XYZ "));
    Put32(p, 24, 2024u << 16 | 1);  // created 2024-01-01 00:00:00: six 16-bit fields
    Put32(p, 28, 1u << 16);
    Put32(p, 36, Sig("acsp"));
    const uint32_t d50[3] = {0xF6D6, 0x10000, 0xD32D};  // libpng wants exactly these
    for (int i = 0; i < 3; ++i) Put32(p, 68 + 4 * size_t(i), d50[i]);
    // Rendering intent (64) 0 and profile ID (84..99) all zero: the values libpng looks for.

    // Tag data first, then the table that points into it.
    std::vector<uint8_t> data;
    struct Tag {
        uint32_t sig;
        size_t at, size;
    };
    std::vector<Tag> tags;
    auto add = [&](std::vector<uint32_t> sigs, const std::vector<uint8_t>& body) {
        for (uint32_t s : sigs) tags.push_back({s, data.size(), body.size()});
        data.insert(data.end(), body.begin(), body.end());
        data.resize((data.size() + 3) & ~size_t(3));  // the next tag starts on 4 bytes
    };
    auto text = [](uint32_t type, const char* s, bool description) {
        std::vector<uint8_t> b;
        Append32(b, type);
        Append32(b, 0);
        const size_t n = std::strlen(s) + 1;
        if (description) Append32(b, uint32_t(n));
        b.insert(b.end(), s, s + n);
        if (description) b.resize(b.size() + 4 + 4 + 2 + 1 + 67, 0);  // no Unicode, no ScriptCode
        return b;
    };
    auto xyz = [](double x, double y, double z) {
        std::vector<uint8_t> b;
        Append32(b, Sig("XYZ "));
        Append32(b, 0);
        for (double v : {x, y, z}) Append32(b, uint32_t(std::lround(v * 65536)));
        return b;
    };
    std::vector<uint8_t> curve;
    Append32(curve, Sig("curv"));
    Append32(curve, 0);
    Append32(curve, 1);
    curve.push_back(0x02), curve.push_back(0x33);  // gamma 2.2 in 8.8 fixed point
    add({Sig("desc")}, text(Sig("desc"), "Talvane test RGB", true));
    add({Sig("cprt")}, text(Sig("text"), "No copyright, use freely", false));
    add({Sig("wtpt")}, xyz(0.9642, 1.0, 0.8249));
    add({Sig("rXYZ")}, xyz(0.436066, 0.222488, 0.013916));
    add({Sig("gXYZ")}, xyz(0.385147, 0.716873, 0.097076));
    add({Sig("bXYZ")}, xyz(0.143066, 0.060608, 0.714096));
    add({Sig("rTRC"), Sig("gTRC"), Sig("bTRC")}, curve);

    Append32(p, uint32_t(tags.size()));
    const size_t dataAt = p.size() + 12 * tags.size();
    for (const Tag& t : tags) {
        Append32(p, t.sig);
        Append32(p, uint32_t(dataAt + t.at));
        Append32(p, uint32_t(t.size));
    }
    p.insert(p.end(), data.begin(), data.end());

    // The bytes the search found, then filler that leaves them and the CRC-forcing bytes
    // needing about their average sum (8 x 127.5) to give the low half of the Adler-32: the
    // search finds the most solutions there. Placed this early, each searched byte moves the
    // high half (the sum of the running sums) by thousands, so it can reach any value.
    uint32_t sum = 1;
    for (uint8_t b : p) sum += b;
    p.insert(p.end(), kAdlerForgingBytes.begin(), kAdlerForgingBytes.end());
    for (uint32_t need = (kKnownIncorrectSrgbAdler32 & 0xFFFF) - 1020 - sum; need > 0;) {
        p.push_back(uint8_t(std::min<uint32_t>(need, 255)));
        need -= p.back();
    }
    p.resize(kKnownIncorrectSrgbLength - 4, 0);
    const uint32_t reg = forged::CrcRegister(0xFFFFFFFFu, p.data(), p.size());
    const auto crc = forged::CrcForcingBytes(reg, ~kKnownIncorrectSrgbCrc32);
    p.insert(p.end(), crc.begin(), crc.end());
    return p;
}

}  // namespace fixtures
