// Sample photographs drawn by our own code, in every container the program writes back,
// each with the metadata a camera and a photo agency leave: the end-to-end test works on
// copies of them, and scripts/run.sh opens a copy when it is given no image.
#pragma once

#include <string>
#include <vector>

namespace samples {

enum class Kind {
    JpegCamera,  // 8-bit RGB JPEG: EXIF, GPS, IPTC, XMP, an ICC profile over several APP2 markers
    TiffLzw16,   // 16-bit RGB TIFF, LZW: EXIF, IPTC, XMP, ICC
    PngIcc,      // 8-bit RGB PNG with an iCCP chunk and XMP
    PngGrey16,   // 16-bit grey PNG
};

struct Sample {
    Kind kind;
    std::string name;  // file name
    int width, height;
};

// The set the end-to-end test uses: small pictures of different heights.
std::vector<Sample> SmallSet();
// The set scripts/run.sh opens: a 3000 x 2000 landscape JPEG and smaller siblings.
std::vector<Sample> RunSet();

// Writes `s` into `folder`; answers an empty string, or what failed.
std::string Write(const Sample& s, const std::string& folder);

// The value each metadata kind carries (the test looks for them after the rewrite).
inline constexpr const char* kCameraModel = "Talon Z9";
inline constexpr const char* kGpsLatitude = "48/1 8/1 30/1";
inline constexpr const char* kIptcCaption = "Harbour at dawn";
inline constexpr const char* kXmpTitle = "Fjord landscape";
inline constexpr double kDpi = 300;
// The profile description's leading text (the description is padded past 128 KB).
inline constexpr const char* kProfileDescription = "Talvane sample sRGB";

}  // namespace samples
