// Metadata carried from one image file to another of the same container: EXIF (with
// GPS and maker notes), IPTC and XMP as whole blocks, and an EXIF thumbnail for JPEG.
#pragma once

#include "platform/Imaging.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace imaging {

enum class CarryOutcome {
    Written,     // the file went out with the metadata
    NotCarried,  // the metadata cannot go into this file: nothing was written
    WriteFailed, // the file descriptor refused the bytes (a full disk): the write has failed
    NoMemory,    // its memory could not be had: nothing was written; no reason to leave the metadata out
};

struct CarryResult {
    CarryOutcome outcome = CarryOutcome::NotCarried;
    std::string error;     // what failed, for the message or the log
    int systemError = 0;   // WriteFailed: the system's error (errno) the write met, such as ENOSPC
};

// Writes `encoded` (a complete file of container `c`, as the encoder made it) to `fd`
// with the EXIF (GPS and maker notes included), IPTC and XMP of `fromPath` added, and
// the colour profile and image structure the encoded file already has kept. The work
// is done on the bytes in memory, so `fd` is written once. With a thumbnail (a small
// JPEG), a JPEG target gets it as its EXIF thumbnail. PNG files take the original's
// text, time, EXIF and colour chunks, each whole and only when its CRC holds.
// For TIFF, `tiffSkeleton` (the same encoder's output for a 1 x 1 picture of the same
// format and options) lets the metadata be built on the skeleton alone: the encoded
// strips then go to fd as they are, with no second copy of the file in memory; when
// `encodedFd` holds the same bytes as `encoded`, they are copied from it in the kernel. A
// JPEG's metadata is built the same way on its segments up to the scan: the tables and the
// scan go to fd as the encoder wrote them.
CarryResult WriteWithMetadata(const std::string& fromPath, const uint8_t* encoded, size_t size, Container c,
                              const std::vector<uint8_t>* jpegThumbnail, int fd,
                              const std::vector<uint8_t>* tiffSkeleton = nullptr, int encodedFd = -1);

// A JPEG's segments before its image data: APPn and COM, which the metadata writer
// rebuilds. Answers the offset of the first other marker (the tables, the frame and the
// scan, which it copies as they are), or 0 when the chain of segment lengths does not
// hold. `colour` collects the APP0 and APP14 segments, which steer a decoder's colour
// transform.
size_t JpegImageDataStart(const uint8_t* p, size_t n, std::vector<std::pair<const uint8_t*, size_t>>* colour);

// Offset just past the scan header of the JPEG whose first n bytes are at p (every segment
// before its image data), or 0 while they are not all there.
size_t JpegScanDataStart(const uint8_t* p, size_t n);

// The first part of WriteWithMetadata for a JPEG, for an encoder still at work: writes to
// fd the file's segments before its tables, with the metadata of `fromPath` (and the
// thumbnail) added, from the encoder's first `size` bytes, which must reach past its scan
// header. The file is whole once the encoder's bytes from `*tablesAt` on follow, as they
// are. Nothing is written when it answers NotCarried.
CarryResult WriteJpegHeadWithMetadata(const std::string& fromPath, const uint8_t* encoded, size_t size,
                                      const std::vector<uint8_t>* thumbnail, int fd, size_t* tablesAt);

// Encodes interleaved Gray8 or Rgb24 pixels as an in-memory JPEG.
std::vector<uint8_t> EncodeJpegToMemory(const uint8_t* pixels, int width, int height, int channels,
                                        float quality);

}  // namespace imaging
