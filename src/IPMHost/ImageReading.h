// Reading images for the image list: the facts that decide whether an image is
// accepted, its working copy, and the decode of frame 0 into planar samples.
#pragma once

#include "platform/Imaging.h"
#include "platform/WorkingCopy.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The answer of adding an image; the main window turns a failure into its message.
enum LoadResult : int {
    LoadAdded = 0,
    LoadGeneral = 1,             // also: the working copy cannot be created
    LoadMemory = 2,              // not enough memory, or the image is too large
    LoadAccess = 3,              // the file does not exist or cannot be read
    LoadFileFormat = 4,          // container not supported, or a refused TIFF compression
    LoadColorMode = 5,           // pixel format not supported
    LoadNoImagingComponent = 6,  // the imaging component is missing
    LoadTransparency = 7,        // the image has transparency
    // Reasons of our own, so that the user is told why:
    LoadPages = 8,               // several pages or frames: writing back would keep only one
    LoadCutShort = 9,            // the file ends before its picture does
    LoadDamaged = 10,            // the codec refused the picture's data
    LoadNoRoom = 11,             // the working copy could not be filled: its disk is full
    LoadEmpty = 12,              // the file holds no bytes at all
    LoadNotRegular = 13,         // a pipe or a device, not a file of bytes
    LoadNoWorkingFolder = 14,    // no working copy can be made: the temporary folder is not writable
    LoadFolder = 15,             // a folder: the photos in it are given by name
    LoadSizeLimit = 16,          // the working copy is past the file size limit the program runs under
    LoadNoWorkingFolderUnderLimit = 17,  // no working copy can be made: that limit refuses even the
                                         // temporary folder's mark (ulimit -f 0)
};

// The localization key of a failure's message; empty for LoadAdded. The reasons of our
// own (8 and above) have no sentence of their own: the general one is answered.
const char* LoadResultMessageKey(LoadResult r);
// The localization key of a failure's reason, a phrase to go after a file's name; empty
// for LoadAdded. The one list of the reasons: the window shows them in the language loaded
// (but for a missing imaging component and a temporary folder that cannot be written, whose
// messages stand alone: they are no fault of the file's), the terminal in English.
const char* LoadResultReasonKey(LoadResult r);

// A failure's reason as another start's window answered it: one this program knows, else
// the general failure (a newer window may know more reasons).
LoadResult KnownLoadFailure(int code);

// The answer for a failure of the imaging layer.
LoadResult LoadResultFromStatus(imaging::Status s);

// Images wider or taller than this do not fit the host record's 16-bit coordinates.
inline constexpr int kMaxImageSide = 32767;

// Reads size, sample format and a few metadata values of frame 0 without decoding
// pixels, and decides whether the image is accepted. Every out argument may be null.
// With `colorProfile` the frame's first ICC profile is captured (left empty when the
// frame has none), and with `lostProfile` why a profile the file carries is not (one that
// cannot go back with the picture). `message` receives the imaging layer's reason for a
// failure.
LoadResult ReadImageInfo(const imaging::ImagingFactory* factory, const std::string& path, int* width, int* height,
                         int* bytesPerSample, int* channelCount, bool* hasTransparency, int* isoSpeed,
                         std::string* cameraModel, std::vector<uint8_t>* colorProfile,
                         std::string* message = nullptr, imaging::ProfileLoss* lostProfile = nullptr);

// Bytes an image needs in the image pool: rows of width x B padded to 16, times height,
// times planes, plus 15 for alignment. Computed in 64 bits: a lying header cannot wrap it.
uint64_t MemoryNeed(int width, int height, int bytesPerSample, int planes);

// Reserves the image's working copy in the private folder: "QelSoftTLV<pid>_<n>" plus the
// image file's extension. LoadGeneral when it cannot be created.
LoadResult ReserveWorkingCopy(platform::WorkingCopyFolder& folder, const std::string& imagePath, int pid,
                              int imageCount, std::string* workingCopyPath);

// Planar sample memory: rows padded to 16 bytes, every plane 16-byte aligned.
struct PlaneBuffer {
    uint8_t* data = nullptr;  // first 16-byte aligned address of the allocation
    std::unique_ptr<uint8_t[]> allocation;
    size_t rowBytes = 0, planeBytes = 0;
};

// Allocates width x height x planes samples; false (and an empty buffer) when the memory
// cannot be had or the size does not fit in memory at all.
bool AllocatePlanes(int width, int height, int planes, int bytesPerSample, PlaneBuffer* out);

// What a decode of frame 0 delivers.
struct DecodeLayout {
    int width = 0, height = 0;
    int channelCount = 0;    // 1 or 3
    int bytesPerSample = 0;  // 1 or 2
    bool transparency = false;
    imaging::PixelFormat target = imaging::PixelFormat::Undefined;
};

// The host record's image mode: 1 grey 8-bit, 3 RGB 8-bit, 10 grey 16-bit, 11 RGB 16-bit.
int ImageModeOf(int channelCount, int bytesPerSample);

// Opens frame 0 of a file for decoding and tells its layout.
imaging::Status OpenForDecode(const imaging::ImagingFactory& factory, const std::string& path,
                              std::unique_ptr<imaging::Decoder>* decoder, DecodeLayout* layout);

struct DecodeArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// Decodes the rows of `area` into planes (R, G, B or grey, then transparency) whose first
// sample is the area's top-left. `progress` (may be null) runs from 0 towards 1 per row.
// Answers Ok only when every row arrived: a short or damaged file is a failed decode,
// never an image to render and write back.
imaging::Status DecodeToPlanes(imaging::Decoder& decoder, const DecodeLayout& layout, const DecodeArea& area,
                               uint8_t* data, size_t rowBytes, size_t planeBytes,
                               std::atomic<double>* progress);

// Splits `n` interleaved R, G, B samples of `bytes` (1 or 2) bytes each into three planes.
// The plain loop is the reference; the SSSE3 form gives identical bytes, and the reader
// uses it where the processor has it.
void SplitRgbPlain(const uint8_t* px, int bytes, int n, uint8_t* r, uint8_t* g, uint8_t* b);
void SplitRgbSsse3(const uint8_t* px, int bytes, int n, uint8_t* r, uint8_t* g, uint8_t* b);
bool HaveSsse3();
