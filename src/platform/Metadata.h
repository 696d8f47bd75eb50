// Metadata carried from one image file to another of the same container: EXIF (with
// GPS and maker notes), IPTC and XMP as whole blocks, and an EXIF thumbnail for JPEG.
#pragma once

#include "platform/Imaging.h"

#include <string>
#include <vector>

namespace imaging {

struct CarryResult {
    bool ok = false;
    std::string error;  // what failed, for the log; the caller writes the file without metadata
};

// Reads the metadata of `fromPath` and writes it into `toPath` (a file this program
// has just encoded), keeping the colour profile and image structure `toPath` already
// has. With a thumbnail (a small JPEG), a JPEG target gets it as its EXIF thumbnail.
CarryResult CarryMetadata(const std::string& fromPath, const std::string& toPath, Container c,
                          const std::vector<uint8_t>* jpegThumbnail);

// Encodes interleaved Gray8 or Rgb24 pixels as an in-memory JPEG.
std::vector<uint8_t> EncodeJpegToMemory(const uint8_t* pixels, int width, int height, int channels,
                                        float quality);

}  // namespace imaging
