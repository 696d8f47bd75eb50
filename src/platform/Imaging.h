// The imaging layer: decoders and encoders for the containers this program reads and
// writes (JPEG, PNG, TIFF, BMP), frame facts, pixels converted row by row, metadata
// queries, colour contexts (ICC profiles) and metadata carried from one file to another.
// Nothing here touches the user's file in place: writing goes through SafeFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace imaging {

struct MetadataCache;

// Failure kinds, told apart as finely as the callers map them to user messages.
enum class Status {
    Ok,
    NoComponent,             // the imaging factory could not be made
    UnknownImageFormat,      // the bytes are no image any decoder here knows
    ComponentNotFound,       // a known container this layer does not read (GIF, WebP, ...)
    UnsupportedPixelFormat,  // a container we read, but a sample layout we do not
    ImageSizeOutOfRange,     // dimensions beyond the limits (checked before allocating)
    OutOfMemory,
    AccessDenied,            // missing, unreadable, a directory
    StreamRead,              // a read failed mid-file (truncated, I/O error)
    CorruptData,             // the codec refused the data
    WriteFailed,             // an encoder or the file system refused a write
    ProfileRefused,          // the encoder refused the colour profile it was to write
    InvalidArgument,
};

const char* StatusText(Status s);

enum class Container { Unknown, Jpeg, Png, Tiff, Bmp };

// Why a file's colour profile is not among its decoder's colour contexts, though the file
// carries one: the profile is damaged (it does not hold together, or its codec or lcms2
// could not read it), or it is for other colours than the pixels' (an RGB profile in a grey
// picture, a Lab profile). Either way it cannot go back with the picture.
enum class ProfileLoss { None, Damaged, Mismatched };

// Pixel formats, after the usual imaging-component names. Sources report what the file
// holds; the six decode targets are Gray8, Gray16, Rgb24, Rgb48, Bgra32 and Rgba64.
enum class PixelFormat {
    Undefined,
    BlackWhite, Gray2, Gray4, Gray8, Gray16,
    Indexed1, Indexed2, Indexed4, Indexed8,
    Bgr555, Bgr565, Rgb24, Bgr24, Bgr32, Rgb48,
    Bgra32, Rgba64,
    Cmyk32, Cmyk64,
};

struct PixelFormatInfo {
    int bitsPerPixel = 0;
    int channels = 0;
    bool transparency = false;  // a member of the formats that carry an alpha channel
    bool indexed = false;       // a palette format
};
PixelFormatInfo GetPixelFormatInfo(PixelFormat f);
const char* PixelFormatName(PixelFormat f);
// Bytes per sample of a decode target (1 or 2) and its samples per pixel.
int TargetBytesPerSample(PixelFormat target);
int TargetSamplesPerPixel(PixelFormat target);

// A metadata value as a query answers it: an unsigned 16-bit number, an 8-bit string,
// a wide string (XMP text), or something else (kept as its text form).
struct MetaOther {
    std::string text;
};
using MetaValue = std::variant<uint16_t, std::string, std::u16string, MetaOther>;

struct Resolution {
    double x = 0, y = 0;  // dots per inch; 0 when the file gives none
};

// What a TIFF's first directory says of its resolution and of the colours its RGB values
// stand for, as it says it: a rewrite of the file states the same.
struct TiffDescription {
    uint16_t resolutionUnit = 0;           // 1 none, 2 inch, 3 centimetre; 0: no resolution given
    float xResolution = 0, yResolution = 0;  // in that unit
    std::vector<float> whitePoint;         // x, y; empty when not given
    std::vector<float> primaries;          // red x, y, green x, y, blue x, y; empty when not given
    bool operator==(const TiffDescription&) const = default;
};

// Sequential rows of frame 0 in a target format. Rows come top to bottom; Skip
// passes rows without converting them.
class RowReader {
public:
    virtual ~RowReader() = default;
    // Converts the next row (full width) into `out`, which holds
    // width x TargetSamplesPerPixel x TargetBytesPerSample bytes.
    virtual Status ReadRow(uint8_t* out) = 0;
    virtual Status Skip(int rows) = 0;
};

class Decoder {
public:
    virtual ~Decoder() = default;
    virtual Container GetContainer() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual Resolution GetResolution() const = 0;
    virtual PixelFormat GetPixelFormat() const = 0;
    // TIFF compression tag of frame 0 (1 when the container has none).
    virtual int Compression() const { return 1; }
    // The resolution and colour tags of a TIFF's frame 0; empty for other containers.
    virtual TiffDescription Description() const { return {}; }
    // Pictures in the file besides frame 0 that writing frame 0 back would lose: further
    // TIFF pages (reduced-resolution previews do not count).
    virtual int ExtraPages() const { return 0; }
    // ICC profiles of frame 0, in the file's order (this layer finds at most one).
    virtual std::vector<std::vector<uint8_t>> ColorContexts() const = 0;
    // The profile of frame 0 that ColorContexts leaves out, and why; None when the frame
    // has no profile or its profile is there.
    virtual ProfileLoss LostProfile() const { return ProfileLoss::None; }
    // Rows converted to one of the six targets. Fails when the conversion is impossible.
    virtual Status OpenRows(PixelFormat target, std::unique_ptr<RowReader>* out) = 0;

    const std::string& Path() const { return path_; }
    // A metadata item by query path ("/app1/ifd/exif/{ushort=34855}", "/ifd/{ushort=272}",
    // "/ifd/xmp/tiff:Compression" ...). Empty when the item or the path is unknown.
    std::optional<MetaValue> QueryMetadata(const std::string& path) const;

protected:
    std::string path_;

private:
    mutable std::shared_ptr<MetadataCache> meta_;  // the file's metadata, parsed on first query
    mutable bool metaTried_ = false;
};

struct DecodeLimits {
    int maxSide = 65535;                     // the largest width or height accepted
    uint64_t maxPixels = uint64_t(1) << 30;  // width x height
};

// Encoder options, after the imaging component's property names.
struct EncoderOptions {
    int tiffCompressionMethod = 0;  // 4 = LZW; 0 lets the encoder choose (no compression)
    float imageQuality = 0.9f;      // JPEG, 0..1; 1.0 is quality 100
};

// The image to encode: interleaved rows in one of Gray8, Gray16, Rgb24, Rgb48.
struct FrameToEncode {
    int width = 0, height = 0;
    Resolution resolution{72, 72};
    PixelFormat format = PixelFormat::Undefined;
    // Supplies row y (each row once, in the order the container stores them); null fails
    // the encode. For the BMP encoder Indexed8 rows are grey values (a grey-ramp palette).
    std::function<const uint8_t*(int y)> row;
    std::vector<std::vector<uint8_t>> colorContexts;
    // TIFF: stated in place of `resolution` when it gives a unit; its colour tags as given.
    TiffDescription tiff;
};

// The pixel format the container's encoder writes for a requested one (Gray8, Gray16,
// Rgb24 or Rgb48); the caller converts rows when it differs.
PixelFormat AcceptedFormat(Container c, PixelFormat requested);

class ImagingFactory {
public:
    explicit ImagingFactory(DecodeLimits limits = {}) : limits_(limits) {}
    const DecodeLimits& Limits() const { return limits_; }

    // Opens frame 0 of the file; the container is sniffed from the content.
    Status CreateDecoderFromFilename(const std::string& path, std::unique_ptr<Decoder>* out) const;
    // The same over bytes in memory (the fuzz entry).
    Status CreateDecoderFromMemory(const uint8_t* data, size_t size,
                                   std::unique_ptr<Decoder>* out) const;
    // Writes one frame to the open file descriptor, which must be empty. Where a write to fd
    // failed (WriteFailed), `writeError` receives the system's error it met (ENOSPC on a full
    // disk, ...); it stays 0 where the failure was another (a row the frame did not give).
    Status Encode(Container c, int fd, const FrameToEncode& frame, const EncoderOptions& opt,
                  int* writeError = nullptr) const;

private:
    DecodeLimits limits_;
};

Container SniffContainer(const uint8_t* head, size_t n, bool* knownButUnsupported);

// Converts one row between the supported interleaved formats (Gray8/16, Rgb24/48,
// Bgra32, Rgba64). 16 to 8 bits rounds; grey from colour uses integer luma.
void ConvertRow(PixelFormat from, const uint8_t* in, PixelFormat to, uint8_t* out, int width);

// Scales interleaved Gray8 or Rgb24 pixels with a cubic filter widened for reduction.
std::vector<uint8_t> ScaleCubic(const uint8_t* pixels, size_t stride, int width, int height,
                                int channels, int newWidth, int newHeight);

// A thumbnail of at most maxSide pixels on its longer side (never enlarged): 8-bit
// interleaved samples, `channels` 1 or 3; the source may have 1 or 2 bytes per sample.
std::vector<uint8_t> MakeThumbnail(const uint8_t* pixels, size_t stride, int width, int height, int channels,
                                   int bytesPerSample, int maxSide, int* thumbWidth, int* thumbHeight);

}  // namespace imaging
