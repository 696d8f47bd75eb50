// What the codec files share underneath them: random-access bytes, the decoder base
// with its row conversion, and CMYK conversion. Calls run one way: the imaging facade
// calls the codecs, the codecs call this; nothing here calls back up. Not for use outside
// src/platform.
#pragma once

#include "platform/Imaging.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace imaging::detail {

enum class ProfileKind { Invalid, Rgb, Grey, Cmyk, Other };

// Random-access bytes of an image: a file read with pread (never mapped, so a file that
// shrinks under us gives a read error, not a signal) or a block of memory.
class ByteSource {
public:
    static Status OpenFile(const std::string& path, std::shared_ptr<ByteSource>* out);
    static std::shared_ptr<ByteSource> FromMemory(const uint8_t* data, size_t size);
    ~ByteSource();
    uint64_t Size() const { return size_; }
    // Reads up to n bytes at offset; answers the count read (0 at the end), -1 on error.
    long long Read(uint64_t offset, void* buf, size_t n) const;
    bool IsFile() const { return fd_ >= 0; }

private:
    ByteSource() = default;
    int fd_ = -1;
    std::vector<uint8_t> mem_;
    uint64_t size_ = 0;
};

// A decoder whose codec delivers rows in one of the six interleaved targets ("native"
// rows); the shared row reader converts them to the target the caller asks for.
class NativeRows {
public:
    virtual ~NativeRows() = default;
    virtual Status Next(uint8_t* out) = 0;  // one full native row
};

class CodecDecoder : public Decoder {
public:
    Container GetContainer() const override { return container_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    Resolution GetResolution() const override { return resolution_; }
    PixelFormat GetPixelFormat() const override { return format_; }
    std::vector<std::vector<uint8_t>> ColorContexts() const override { return icc_; }
    ProfileLoss LostProfile() const override { return lostProfile_; }
    Status OpenRows(PixelFormat target, std::unique_ptr<RowReader>* out) override;

    std::shared_ptr<ByteSource> Source() const { return src_; }
    void SetPath(const std::string& p) { path_ = p; }

protected:
    // Starts a fresh pass over the rows; `native` is set to the format they come in.
    virtual Status StartRows(std::unique_ptr<NativeRows>* rows, PixelFormat* native) = 0;
    Status CheckSize(const DecodeLimits& lim) const;
    // Once the frame's format is known: drops a profile that could not go back with the
    // pixels, a damaged one (see ProfileIsWhole) or one of another colour space than theirs,
    // and notes why.
    void KeepOnlyAFittingProfile();

    std::shared_ptr<ByteSource> src_;
    Container container_ = Container::Unknown;
    int width_ = 0, height_ = 0;
    Resolution resolution_;
    PixelFormat format_ = PixelFormat::Undefined;
    std::vector<std::vector<uint8_t>> icc_;
    ProfileLoss lostProfile_ = ProfileLoss::None;
};

// CMYK to RGB for a row, 8 or 16 bits per sample. With a CMYK ICC profile lcms2 maps to
// sRGB; without one the plain complement formula is used. `inverted` marks Adobe JPEGs,
// which store 255 - ink.
class CmykToRgb {
public:
    CmykToRgb(const std::vector<uint8_t>* cmykProfile, bool sixteenBit, bool inverted);
    ~CmykToRgb();
    CmykToRgb(const CmykToRgb&) = delete;
    CmykToRgb& operator=(const CmykToRgb&) = delete;
    void Convert(const uint8_t* in, uint8_t* out, int width) const;
    bool UsesProfile() const { return xform_ != nullptr; }

private:
    void* xform_ = nullptr;
    bool sixteen_;
    bool inverted_;
};

// Whether an ICC profile holds together: the size its header gives is its length, its tag
// table and every tag's data lie inside it, and the header's signature, rendering intent and
// connection space are such as a profile can have. The one check of a profile, whatever
// container carried it: one that fails is damaged.
bool ProfileIsWhole(const std::vector<uint8_t>& icc);

// The data colour space an ICC profile's header names (Invalid when it is damaged or lcms2
// cannot read it).
ProfileKind KindOfProfile(const std::vector<uint8_t>& icc);

// True when the profile's header names the CMYK colour space.
inline bool IsCmykProfile(const std::vector<uint8_t>& icc) { return KindOfProfile(icc) == ProfileKind::Cmyk; }

inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

}  // namespace imaging::detail
