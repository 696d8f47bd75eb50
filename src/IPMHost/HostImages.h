// The application's images: the list with a working copy per image, the one image pool
// the current image is decoded into, the decode itself as the host record's
// advanceState, and the image-state word that keeps the pool alive while a reader or
// the loader thread uses it. No windows here: the main window and the loader thread
// drive it through ImageSourceCallbacks.
#pragma once

#include "IPMHost/ImageReading.h"
#include "core/HostFilterRecord.h"
#include "platform/MemoryStatus.h"
#include "platform/SafeFile.h"
#include "platform/WorkingCopy.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

// One image of the list.
struct ImageListEntry {
    std::string sourcePath;       // as it was added
    std::string workingCopyPath;  // the reserved copy in the private folder
    std::atomic<bool> workingCopyMade{false};  // filled from the source; set by the loader thread
    std::atomic<bool> copyFailureTold{false};  // the terminal has named why it could not be filled
    platform::FileIdentity original;           // the version copied; written before workingCopyMade
    uint64_t memoryNeed = 0;                   // bytes in the image pool
    std::vector<uint8_t> parameterBlock;       // the image's own parameters; empty until written
    bool firstShowing = true;
    dev_t device = 0;  // the source file, to keep it from being listed twice
    ino_t inode = 0;

    ImageListEntry() = default;
    ~ImageListEntry();  // deletes the working copy
    ImageListEntry(const ImageListEntry&) = delete;
    ImageListEntry& operator=(const ImageListEntry&) = delete;
};
using ImageParametersList = std::vector<std::unique_ptr<ImageListEntry>>;

// Bits of the image-state word.
enum ImageStateBits : unsigned {
    ImageStateFetching = 1,  // a reader holds pointers from the host record
    ImageStateDecoding = 2,  // LoadImagePixels runs (and may write the pool)
    ImageStateReplacing = 4,  // EnsureImageMemory is replacing the pool
};

// Answers of advanceState besides 0.
inline constexpr int16_t kFetchNoWorkingCopy = -43;  // the working copy cannot be opened
inline constexpr int16_t kFetchFailed = -1;          // copy, converter, rows or memory failed

// The pool's memory, replaceable for tests of a failing allocation.
using PoolAllocator = std::function<std::unique_ptr<uint8_t[]>(uint64_t bytes)>;

class HostImages {
public:
    struct Options {
        const imaging::ImagingFactory* factory = nullptr;  // null: every add answers 6
        std::function<platform::MemoryStatus()> memoryStatus = platform::QueryMemoryStatus;
        PoolAllocator allocate;  // default: new (nothrow)
        // The memory the program needs beside a pool of so many bytes (RoomBesideThePool);
        // empty: the pool alone decides.
        std::function<uint64_t(uint64_t poolBytes)> room;
        // Whether so many more bytes could be had now; default: platform::CanReserve.
        std::function<bool(uint64_t bytes)> reserve;
        std::string tempRoot;    // where the private working-copy folder is made; empty: $TMPDIR
        int pid = 0;             // 0: this process's id
        // Where a photo whose working copy cannot be filled is named, as a photo refused at
        // the start is (LoadFailureLine); null: the standard error stream.
        std::ostream* terminal = nullptr;
    };
    explicit HostImages(Options options);
    ~HostImages();  // deletes every working copy and the private folder
    HostImages(const HostImages&) = delete;
    HostImages& operator=(const HostImages&) = delete;

    // --- image list and memory ---
    // Adds one image at the end of the list. A file already listed (same device and
    // inode) is not added again: the answer is 0 and `alreadyListed` is set.
    LoadResult AddImage(const std::string& path, bool* alreadyListed = nullptr);
    // 0 the pool holds `bytes` (or no pool exists yet and the need was recorded), 1 not
    // enough free memory, 2 the pool could not grow (kept at its old size, or lent; also
    // when the grown pool leaves no room beside it), 3 no pool at all any more.
    int EnsureImageMemory(uint64_t bytes);
    // Allocates the pool at start-up: the largest need recorded, else `defaultBytes`.
    bool AllocatePool(uint64_t defaultBytes);
    // The same, for as many of the listed images as the memory allows: while the pool, or
    // the room beside it, cannot be had, the image needing the most is taken off the list
    // and its path added to `dropped`, so that one photo too big for the memory keeps none
    // of the others from opening. With no image left the pool alone decides: nothing is
    // left to refuse. False when not even that pool can be had.
    bool AllocatePoolDroppingLargest(uint64_t defaultBytes, std::vector<std::string>* dropped);
    uint64_t PoolSize() const { return imagePoolSize_; }
    // The imaging component the images are read with (the OK run writes with it).
    const imaging::ImagingFactory* Factory() const { return options_.factory; }
    bool HasPool() const { return imagePool_ != nullptr; }
    int ImageCount() const { return imageCount_; }
    ImageParametersList& List() { return imageList_; }
    const std::string& WorkingCopyFolderPath() const;
    // The folder the private working-copy folder is made in (or was to be made in).
    std::string WorkingCopyRoot() const;

    // --- the current image (ImageSourceCallbacks) ---
    bool SelectImage(int index);
    // Makes entry 0 current without decoding it (start-up).
    bool SelectFirstImage();
    int16_t FetchPixels() { return LoadImagePixels(); }
    void GetImageInfo(std::string* fileName, int* isoSpeed, std::string* cameraModel, int* width,
                      int* height) const;
    std::string GetSourcePath() const { return sourcePath_; }
    std::string GetBackupPath() const;
    uint8_t* LockPool();
    // Removes entry `index`; false when there is none. The caller tells the window.
    bool RemoveImage(int index);
    void SetPreviewActive(bool active) { previewActive_.store(active); }
    bool GetLoadProgress(double* progress) const;
    // Why the current image could not be selected or fetched last (LoadAdded when it
    // could): set by the fetch on whichever thread runs it, read after it has ended.
    LoadResult ReadFailure() const { return readFailure_.load(); }
    // The bar of an image whose working copy must still be filled: the copy fills 0 to
    // 0.7, the decode 0.7 to 1; otherwise the decode alone, answered false once it is done.
    static bool LoadProgress(bool needCopy, double copy, double decode, double* progress);
    bool PoolLent() const { return poolLent_; }

    // --- the host record ---
    HostFilterRecord& Record() { return record_; }
    // advanceState: copies the working copy on first use, decodes frame 0 and hands out
    // the rectangles the reader wrote into the record. Memory a step cannot have fails the
    // fetch with LoadMemory, nothing loaded; it never throws into the loader's thread.
    int16_t LoadImagePixels();
    // setFetchState: readers bracket their fetches with 1 and 0.
    void SetFetchState(bool busy);
    unsigned ImageState() const;

    // What SelectImageInfo read last: the colour profile of the current image (empty
    // when it has none) for the colour-managed drawing.
    const std::vector<uint8_t>& CurrentColorProfile() const { return colorProfile_; }
    // And why the current image's file carries a profile that will not go back with it
    // (None when it carries none, or its own goes back).
    imaging::ProfileLoss CurrentProfileLoss() const { return profileLoss_; }
    bool Loaded() const { return loaded_; }
    bool FullDecoded() const { return fullDecoded_; }

private:
    // LoadImagePixels without its guard: the working copy's buffer and the decode's rows
    // may throw std::bad_alloc, which LoadImagePixels answers as a fetch that failed for
    // want of memory.
    int16_t LoadImagePixelsSteps();
    // Whether the room beside a pool of `poolBytes` can be had now (the pool allocated).
    bool RoomBeside(uint64_t poolBytes) const;
    bool SelectImageInfo(const std::string& path);
    void ResetCurrentDecode();
    void MakeCurrent(ImageListEntry* entry);
    void ForgetCurrentImage();
    void FreeDecodeBuffer();
    static int16_t AdvanceState(HostFilterRecord* record);
    static void FetchState(HostFilterRecord* record, int busy);

    Options options_;
    std::unique_ptr<platform::WorkingCopyFolder> folder_;
    int folderError_ = 0;  // the system's error where the folder could not be made
    ImageParametersList imageList_;
    int imageCount_ = 0;

    // The pool and the current decode.
    std::unique_ptr<uint8_t[]> imagePool_;
    uint64_t imagePoolSize_ = 0;
    bool poolLost_ = false;  // EnsureImageMemory answered 3: adds and fetches fail
    bool poolLent_ = false;
    bool decodedIntoPool_ = false;
    PlaneBuffer privateBuffer_;  // a decode outside the pool
    PlaneBuffer scratch_;        // the nothing-loaded plane
    PlaneBuffer output_;
    uint8_t* imageData_ = nullptr;
    uint8_t* transparencyPlane_ = nullptr;
    size_t imageRowBytes_ = 0, imagePlaneBytes_ = 0;
    int channelCount_ = 3, bytesPerSample_ = 1;
    bool loaded_ = false, fullDecoded_ = false;
    struct Rect {
        int x = -1, y = -1, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    } loadedRect_;

    // The current image.
    std::string sourcePath_, workingCopyPath_, fileName_, cameraModel_;
    ImageListEntry* current_ = nullptr;  // whose workingCopyMade is the entry flag
    int currentWidth_ = 0, currentHeight_ = 0, isoSpeed_ = 0;
    std::vector<uint8_t> colorProfile_;
    imaging::ProfileLoss profileLoss_ = imaging::ProfileLoss::None;
    std::atomic<bool> needCopy_{false}, previewActive_{false}, copyInProgress_{false};
    std::atomic<double> copyProgress_{0.0}, decodeProgress_{0.0};
    std::atomic<LoadResult> readFailure_{LoadAdded};

    HostFilterRecord record_{};
    mutable std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    unsigned imageState_ = 0;
};
