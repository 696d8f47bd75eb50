/*
 * Keeps the list of images to work on, gives each its own working copy on disk, and hands pixels
 * of the current one to filters through a host filter record. Adding an image reserves the name of
 * its copy and raises the size one shared memory pool must have; the pool itself is allocated
 * later. Selecting an image only reads its description. The pixels come when the record's callback
 * asks: the source is copied once, the copy is decoded into planes, and the record gets pointers
 * into them. Bits in imageState_, guarded by stateMutex_, keep the pool from being replaced while
 * a fetch or decode uses it.
 */
#include "IPMHost/HostImages.h"

#include "IPMHost/MainWindowTexts.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The entry owns its working copy on disk, so erasing an entry from the list also deletes that
// file. The source is not touched.
ImageListEntry::~ImageListEntry() {
    if (!workingCopyPath.empty()) ::unlink(workingCopyPath.c_str());
}

namespace {

// Answers null for zero bytes, for a size past half the address range and when memory runs out, so
// callers test the pointer instead of catching an exception. The bytes are not initialised.
std::unique_ptr<uint8_t[]> NewBlock(uint64_t bytes) {
    if (bytes == 0 || bytes > uint64_t(SIZE_MAX) / 2) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size_t(bytes)]);
}

// Moves up to the next multiple of 16: an address with remainder 5 moves 11 bytes, one with
// remainder 0 stays. The block therefore needs up to 15 bytes beyond what the planes use.
uint8_t* Aligned16(uint8_t* p) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return p + (16 - a % 16) % 16;
}

// A rectangle widened to int, with right and bottom exclusive. Width and Height can be zero or
// negative, so test Empty before using them as sizes.
struct Edges {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
};

Edges EdgesOf(const HostRect16& r) { return {r.left, r.top, r.right, r.bottom}; }

// Why the source could not be copied into its working copy.
LoadResult CopyFailure(int error) {
    // Takes errno as the copy left it. A zero, or a code not listed here, ends as LoadGeneral.
    switch (error) {
    case ENOSPC:
    case EDQUOT: return LoadNoRoom;
    // Past the file size limit the program runs under, the likelier cause and the one the
    // user can change; else past the largest file the temporary folder's file system holds.
    case EFBIG: return platform::FileSizeLimit() ? LoadSizeLimit : LoadNoRoom;
    case ENOENT:
    case EACCES:
    case EPERM:
    case EISDIR: return LoadAccess;
    case ENOMEM: return LoadMemory;
    default: return LoadGeneral;
    }
}

// A negative left or top becomes 0, a right or bottom before its start becomes the start.
void ClampRect(HostRect16& r) {
    // The starts are corrected before the ends are compared with them: left -5 and right -2 become
    // 0 and 0, an empty rectangle and not a reversed one.
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
}

// Also keeps a rectangle inside the decoded image, so that no pointer handed out reaches
// past the planes.
void ClampToImage(HostRect16& r, int width, int height) {
    // A rectangle wholly outside collapses to an empty one: left 500 and right 600 in an image 400
    // wide both become 400. Negative values are not raised here, so ClampRect has to run first.
    r.left = int16_t(std::min<int>(r.left, width));
    r.right = int16_t(std::min<int>(r.right, width));
    r.top = int16_t(std::min<int>(r.top, height));
    r.bottom = int16_t(std::min<int>(r.bottom, height));
}

}  // namespace

// Fills in a default for each hook left empty. A working folder that can't be made does not stop
// construction: folder_ stays null and AddImage reports the cause from folderError_.
HostImages::HostImages(Options options) : options_(std::move(options)) {
    if (!options_.allocate) options_.allocate = NewBlock;
    if (!options_.memoryStatus) options_.memoryStatus = platform::QueryMemoryStatus;
    if (!options_.reserve) options_.reserve = platform::CanReserve;
    if (options_.pid == 0) options_.pid = int(::getpid());
    std::string message;
    folder_ = platform::WorkingCopyFolder::Create(options_.tempRoot, &message, &folderError_);
    // The record carries this object's address for the callbacks, so the object must stay where it
    // is while the record is in use.
    InitHostFilterRecord(&record_, 0, 0, AdvanceState, FetchState, this);
}

HostImages::~HostImages() {
    imageList_.clear();  // each entry deletes its working copy
    folder_.reset();     // then the folder
}

std::string HostImages::WorkingCopyRoot() const { return platform::WorkingCopyFolder::RootFor(options_.tempRoot); }

const std::string& HostImages::WorkingCopyFolderPath() const {
    // Static because a reference is returned, and it must stay valid when there is no folder.
    static const std::string none;
    return folder_ ? folder_->Path() : none;
}

// Gets back to the object through hostData. The load reads its request from the member record_ and
// writes its answer there.
int16_t HostImages::AdvanceState(HostFilterRecord* record) {
    return static_cast<HostImages*>(record->hostData)->LoadImagePixels();
}

void HostImages::FetchState(HostFilterRecord* record, int busy) {
    static_cast<HostImages*>(record->hostData)->SetFetchState(busy != 0);
}

// Beginning a fetch waits until no replacement of the pool is under way, and then holds off the
// next one. The mark is a single bit and not a count, so each begin needs its end before another
// reader begins.
void HostImages::SetFetchState(bool busy) {
    {
        std::unique_lock<std::mutex> lock(stateMutex_);
        if (busy) {
            stateChanged_.wait(lock, [this] { return (imageState_ & ImageStateReplacing) == 0; });
            imageState_ |= ImageStateFetching;
        } else
            imageState_ &= ~unsigned(ImageStateFetching);
    }
    stateChanged_.notify_all();
}

unsigned HostImages::ImageState() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return imageState_;
}

// ---------------------------------------------------------------- list and memory

LoadResult HostImages::AddImage(const std::string& path, bool* alreadyListed) {
    if (alreadyListed) *alreadyListed = false;
    struct stat st;
    // stat follows symbolic links, so the checks below judge the file a link points to.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return LoadAccess;
    // Told apart from a file in a format we don't read: the user looks for the wrong fault
    // otherwise. A pipe would also block the reader. A folder's photos are given one by one.
    if (S_ISDIR(st.st_mode)) return LoadFolder;
    if (!S_ISREG(st.st_mode)) return LoadNotRegular;
    if (st.st_size == 0) return LoadEmpty;
    // Compared by device and inode, not by path, so another spelling, a hard link or a symbolic
    // link to a listed file is recognised too.
    for (const auto& e : imageList_)
        if (e->device == st.st_dev && e->inode == st.st_ino) {
            // Listed twice it would be filtered and written twice.
            if (alreadyListed) *alreadyListed = true;
            return LoadAdded;
        }
    if (poolLost_) return LoadMemory;
    // The limit the program runs under, not the folder, where it refuses even the folder's
    // mark (ulimit -f 0): another folder would not help.
    if (!folder_) return folderError_ == EFBIG && platform::FileSizeLimit() ? LoadNoWorkingFolderUnderLimit
                                                                           : LoadNoWorkingFolder;
    std::string copy;
    // The name is reserved before the image is read, so each failure after this point has to
    // remove the file again.
    if (ReserveWorkingCopy(*folder_, path, options_.pid, imageCount_, &copy) != LoadAdded) return LoadGeneral;
    int w = 0, h = 0, bytes = 1, channels = 3;
    bool transparency = false;
    LoadResult r =
        ReadImageInfo(options_.factory, path, &w, &h, &bytes, &channels, &transparency, nullptr, nullptr, nullptr);
    uint64_t need = 0;
    if (r == LoadAdded) {
        need = MemoryNeed(w, h, bytes, std::min(channels, 3));
        // Before the pool exists this only records the largest need. Later it may replace the
        // pool, and any answer but 0 refuses the image.
        if (need > imagePoolSize_ && EnsureImageMemory(need) != 0) r = LoadMemory;
    }
    // No entry owns the reserved file yet, so it is deleted by hand.
    if (r != LoadAdded) {
        ::unlink(copy.c_str());
        return r;
    }
    auto entry = std::make_unique<ImageListEntry>();
    entry->sourcePath = path;
    entry->workingCopyPath = copy;
    entry->memoryNeed = need;
    entry->device = st.st_dev;
    entry->inode = st.st_ino;
    // The list holds pointers to entries, so current_ stays valid when the vector grows.
    imageList_.push_back(std::move(entry));
    ++imageCount_;
    return LoadAdded;
}

// Makes the pool at least this large. Answers 0 when it is or will be, 1 when too little memory is
// free, 2 when the pool keeps its old size, and 3 when there is no pool any more. A thread must
// end its own fetch before it calls this, or the wait below never finishes.
int HostImages::EnsureImageMemory(uint64_t bytes) {
    if (poolLost_) return 3;
    if (!imagePool_) {  // before start-up allocates it: remember the largest need
        imagePoolSize_ = std::max(imagePoolSize_, bytes);
        return 0;
    }
    if (bytes <= imagePoolSize_) return 0;
    // The batch renderer writes into a lent pool: it must not move under it.
    if (poolLent_) return 2;
    // Only the growth has to be free, because the old pool is released before the new one is
    // allocated: going from 300 MB to 500 MB asks for 200 MB.
    if (options_.memoryStatus().Free() < bytes - imagePoolSize_) return 1;

    // Keep new readers and decodes out, then wait until no reader holds pointers into the
    // pool and no decode runs.
    {
        // The bit is set before the wait, otherwise new fetches could keep starting and the wait
        // might not end.
        std::lock_guard<std::mutex> lock(stateMutex_);
        imageState_ |= ImageStateReplacing;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            // Both bits must be clear: a reader that already holds the fetch bit may still start a
            // decode, which is let through although a replacement is pending.
            if ((imageState_ & (ImageStateFetching | ImageStateDecoding)) == 0) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Pixels in the pool vanish with it, so the image is marked as not loaded and the next fetch
    // decodes again. Pixels in the private buffer are not affected.
    if (decodedIntoPool_) {
        imageData_ = nullptr;
        transparencyPlane_ = nullptr;
        decodedIntoPool_ = false;
        loaded_ = fullDecoded_ = false;
        loadedRect_ = Rect();
    }
    int answer = 0;
    // Released first so that the old and new pools never need memory at the same time. The old
    // contents are lost even if the larger allocation fails.
    imagePool_.reset();
    imagePool_ = options_.allocate(bytes);
    // A photo that fits the pool but leaves nothing for the rest would stop the program
    // later, at a thread or a buffer: it is refused now, as one too big is.
    if (imagePool_ && !RoomBeside(bytes)) imagePool_.reset();
    if (imagePool_) {
        // If the larger pool can't be had, one of the old size is tried, so the images already
        // listed can still be decoded. When that fails too, poolLost_ makes later calls answer 3
        // and AddImage refuse.
        imagePoolSize_ = bytes;
    } else if ((imagePool_ = options_.allocate(imagePoolSize_))) {
        answer = 2;
    } else {
        poolLost_ = true;
        answer = 3;
    }
    {
        // Done after each of the three outcomes, since fetches and decodes may be waiting for this
        // bit to clear.
        std::lock_guard<std::mutex> lock(stateMutex_);
        imageState_ &= ~unsigned(ImageStateReplacing);
    }
    stateChanged_.notify_all();
    return answer;
}

// The default size counts only when no listed image has set a need. It ends any lending and
// doesn't wait for readers as EnsureImageMemory does, so pointers into an earlier pool must be out
// of use.
bool HostImages::AllocatePool(uint64_t defaultBytes) {
    if (imagePoolSize_ == 0) imagePoolSize_ = defaultBytes;
    imagePool_ = options_.allocate(imagePoolSize_);
    poolLent_ = false;
    return imagePool_ != nullptr;
}

// Tries whether the memory wanted beside a pool of this size could be reserved now. Without a room
// hook the answer is yes.
bool HostImages::RoomBeside(uint64_t poolBytes) const {
    return !options_.room || options_.reserve(options_.room(poolBytes));
}

// Each round drops the image with the largest need and tries a pool for the rest: with needs of
// 900, 400 and 300 MB, failure at 900 leads to a try at 400. It ends because the list shrinks each
// time. Once the list is empty the default size is tried, and room beside it is no longer checked.
bool HostImages::AllocatePoolDroppingLargest(uint64_t defaultBytes, std::vector<std::string>* dropped) {
    for (;;) {
        if (AllocatePool(defaultBytes)) {
            if (imageList_.empty() || RoomBeside(imagePoolSize_)) return true;
            imagePool_.reset();
        } else if (imageList_.empty()) {
            return false;
        }
        const auto largest = std::max_element(imageList_.begin(), imageList_.end(),
                                              [](const auto& a, const auto& b) { return a->memoryNeed < b->memoryNeed; });
        // The path is copied before RemoveImage destroys the entry.
        if (dropped) dropped->push_back((*largest)->sourcePath);
        RemoveImage(int(largest - imageList_.begin()));
        imagePoolSize_ = 0;
        for (const auto& e : imageList_) imagePoolSize_ = std::max(imagePoolSize_, e->memoryNeed);
    }
}

// ---------------------------------------------------------------- current image

void HostImages::ResetCurrentDecode() {
    readFailure_.store(LoadAdded);
    // Clearing loaded_ is what makes the next fetch decode. The buffers themselves are left alone.
    loaded_ = fullDecoded_ = false;
    needCopy_.store(false);
    copyInProgress_.store(false);
    loadedRect_ = Rect();
    copyProgress_.store(0.0);
    decodeProgress_.store(0.0);
}

// current_ only borrows the entry; the list owns it, so RemoveImage has to clear it.
void HostImages::MakeCurrent(ImageListEntry* entry) {
    sourcePath_ = entry->sourcePath;
    workingCopyPath_ = entry->workingCopyPath;
    current_ = entry;
}

bool HostImages::SelectImageInfo(const std::string& path) {
    int w = 0, h = 0, iso = 0;
    std::string model;
    const LoadResult r =
        ReadImageInfo(options_.factory, path, &w, &h, nullptr, nullptr, nullptr, &iso, &model, &colorProfile_, nullptr,
                      &profileLoss_);
    // Width, height, speed and model are stored even when the reading failed, so those of the
    // image selected before don't linger.
    readFailure_.store(r);
    currentWidth_ = w;
    currentHeight_ = h;
    const size_t slash = path.rfind('/');
    fileName_ = slash == std::string::npos ? path : path.substr(slash + 1);
    isoSpeed_ = iso;
    cameraModel_ = model;
    return r == LoadAdded;
}

// An image that can't be read still becomes the current one: false then means that its description
// failed, and readFailure_ holds the cause. A bad index changes nothing.
bool HostImages::SelectImage(int index) {
    if (index < 0 || index >= imageCount_ || size_t(index) >= imageList_.size()) return false;
    ResetCurrentDecode();
    InitHostFilterRecord(&record_, 0, 0, AdvanceState, FetchState, this);
    ImageListEntry* e = imageList_[size_t(index)].get();
    MakeCurrent(e);
    const bool ok = SelectImageInfo(e->sourcePath);
    // Has to follow ResetCurrentDecode, which clears this flag.
    needCopy_.store(!e->workingCopyMade.load());
    return ok;
}

// Leaves the decoded state and the record as they are, so it suits only a moment when no other
// image's pixels are loaded. SelectImage resets both.
bool HostImages::SelectFirstImage() {
    if (imageCount_ <= 0 || imageList_.empty()) return false;
    ImageListEntry* e = imageList_.front().get();
    MakeCurrent(e);
    needCopy_.store(!e->workingCopyMade.load());
    copyInProgress_.store(false);
    copyProgress_.store(0.0);
    decodeProgress_.store(0.0);
    return SelectImageInfo(e->sourcePath);
}

void HostImages::GetImageInfo(std::string* fileName, int* isoSpeed, std::string* cameraModel, int* width,
                              int* height) const {
    if (fileName) *fileName = fileName_;
    if (isoSpeed) *isoSpeed = isoSpeed_;
    if (cameraModel) *cameraModel = cameraModel_;
    if (width) *width = currentWidth_;
    if (height) *height = currentHeight_;
}

std::string HostImages::GetBackupPath() const {
    // The path is reserved long before the file is filled, so it is given out only once the copy
    // is complete.
    return current_ && current_->workingCopyMade.load() ? workingCopyPath_ : std::string();
}

// From here on EnsureImageMemory refuses to replace the pool and decodes go to the private buffer,
// until AllocatePool ends the lending. The pointer is null if there is no pool.
uint8_t* HostImages::LockPool() {
    poolLent_ = true;
    return imagePool_.get();
}

void HostImages::ForgetCurrentImage() {
    sourcePath_.clear();
    workingCopyPath_.clear();
    current_ = nullptr;
    currentWidth_ = currentHeight_ = 0;
    isoSpeed_ = 0;
    cameraModel_.clear();
    fileName_.clear();
    loaded_ = fullDecoded_ = false;
    loadedRect_ = Rect();
    InitHostFilterRecord(&record_, 0, 0, AdvanceState, FetchState, this);
}

// Later images move down by one index. If the current image goes while others remain, its paths
// stay set, but LoadImagePixelsSteps decodes nothing without current_.
bool HostImages::RemoveImage(int index) {
    if (index < 0 || index >= imageCount_ || size_t(index) >= imageList_.size()) return false;
    // Nothing may reach the removed entry's flag through the current image.
    if (imageList_[size_t(index)].get() == current_) current_ = nullptr;
    imageList_.erase(imageList_.begin() + index);
    imageCount_ = std::max(0, imageCount_ - 1);
    if (imageList_.empty()) ForgetCurrentImage();
    return true;
}

bool HostImages::GetLoadProgress(double* progress) const {
    if (workingCopyPath_.empty() || !current_) return false;
    return LoadProgress(needCopy_.load(), copyProgress_.load(), decodeProgress_.load(), progress);
}

// Copying takes the first 70 percent and decoding the rest: a copy half done gives 0.35, a
// finished copy with half the decode 0.85. The return value says whether loading still goes on;
// with needCopy it is true until a full decode clears that flag.
bool HostImages::LoadProgress(bool needCopy, double copy, double decode, double* progress) {
    if (needCopy) {
        if (progress) *progress = copy < 1.0 ? 0.7 * copy : 0.7 + 0.3 * decode;
        return true;
    }
    if (progress) *progress = decode;
    return decode < 1.0;
}

// ---------------------------------------------------------------- decoding

void HostImages::FreeDecodeBuffer() {
    // Pixels in the pool outlive this call; only pointers into the private buffer are dropped
    // along with it.
    if (!decodedIntoPool_) imageData_ = nullptr;
    privateBuffer_ = PlaneBuffer();
    transparencyPlane_ = decodedIntoPool_ ? transparencyPlane_ : nullptr;
}

int16_t HostImages::LoadImagePixels() {
    try {
        // Should this throw, its EndDecoding object has cleared the decoding bit before the
        // handler runs, so a waiting replacement can go on.
        return LoadImagePixelsSteps();
    } catch (const std::bad_alloc&) {
        // Nothing half decoded is kept or handed out: the next fetch starts afresh.
        loaded_ = fullDecoded_ = false;
        loadedRect_ = Rect();
        imageData_ = transparencyPlane_ = nullptr;
        privateBuffer_ = PlaneBuffer();
        decodedIntoPool_ = false;
        copyInProgress_.store(false);
        record_.inData = record_.maskData = record_.outData = nullptr;
        readFailure_.store(LoadMemory);
        return kFetchFailed;
    }
}

int16_t HostImages::LoadImagePixelsSteps() {
    HostFilterRecord* const r = &record_;
    // The whole call counts as decoding: the pool is not replaced while it runs. A reader
    // that holds the fetch bit goes on (the pool cannot be replaced before it lets go);
    // any other call waits for a replacement that has begun.
    {
        std::unique_lock<std::mutex> lock(stateMutex_);
        stateChanged_.wait(lock, [this] {
            return (imageState_ & ImageStateReplacing) == 0 || (imageState_ & ImageStateFetching) != 0;
        });
        imageState_ |= ImageStateDecoding;
    }
    // Clears the bit on each way out of the function, exceptions included. Left set, it would make
    // EnsureImageMemory wait for ever.
    struct EndDecoding {
        HostImages* self;
        ~EndDecoding() {
            {
                std::lock_guard<std::mutex> lock(self->stateMutex_);
                self->imageState_ &= ~unsigned(ImageStateDecoding);
            }
            self->stateChanged_.notify_all();
        }
    } endDecoding{this};

    int16_t status = 0;
    // Must be read before ClampRect, which turns a right edge of -1 into 0. Such a request forces
    // a new decode but gets no input pointer, as its rectangle is then empty.
    const bool forced = r->inRect.left == 0 && r->inRect.right < 0;
    ClampRect(r->inRect);
    ClampRect(r->maskRect);
    ClampRect(r->outRect);
    // Kept in locals so that a call that decodes nothing writes the old sizes back unchanged.
    HostPoint16 imageSize = r->imageSize, wholeSize = r->wholeSize;
    int16_t filterBottom = r->filterRect.bottom, filterRight = r->filterRect.right;

    const Edges in = EdgesOf(r->inRect);
    const Rect wanted{in.left, in.top, in.Width(), in.Height()};
    // A fully decoded image serves any rectangle without another decode. A partial one is decoded
    // again as soon as a different rectangle is asked for.
    bool decode = previewActive_.load() && !sourcePath_.empty() && !workingCopyPath_.empty() &&
                  ((loaded_ && !fullDecoded_ && !(loadedRect_ == wanted)) || !loaded_ || forced);

    bool copiedNow = false;
    if (decode && (!current_ || copyInProgress_.load())) decode = false;
    // A lent pool is not decoded into anyway, so its loss matters only when it isn't lent.
    if (decode && poolLost_ && !poolLent_) {  // no pool to decode into
        decode = false;
        status = kFetchFailed;
        readFailure_.store(LoadMemory);
    }
    if (decode && !current_->workingCopyMade.load()) {
        copyInProgress_.store(true);
        // Cleared so that a failure that sets no errno is reported as LoadGeneral and not under an
        // older error.
        errno = 0;
        copiedNow = platform::CopyFileContents(
            sourcePath_, workingCopyPath_,
            [](double f, void* self) { static_cast<HostImages*>(self)->copyProgress_.store(f); }, this,
            &current_->original);
        if (!copiedNow) {
            const LoadResult why = CopyFailure(errno);
            readFailure_.store(why);
            decode = false;
            status = kFetchFailed;
            // The pane says why on the screen; the terminal says it once, as it does for a
            // photo refused at the start.
            if (!current_->copyFailureTold.exchange(true)) {
                std::ostream& out = options_.terminal ? *options_.terminal : std::cerr;
                out << LoadFailureLine(sourcePath_, why) << std::flush;
            }
        }
    }

    if (decode) {
        std::unique_ptr<imaging::Decoder> decoder;
        DecodeLayout layout;
        // The working copy is opened, not the source.
        const imaging::Status opened = options_.factory
                                           ? OpenForDecode(*options_.factory, workingCopyPath_, &decoder, &layout)
                                           : imaging::Status::NoComponent;
        if (opened != imaging::Status::Ok) {
            status = kFetchNoWorkingCopy;
            readFailure_.store(LoadResultFromStatus(opened));
        } else if (layout.width > kMaxImageSide || layout.height > kMaxImageSide) {
            status = kFetchFailed;
            readFailure_.store(LoadMemory);
        } else {
            const int planes = layout.channelCount + (layout.transparency ? 1 : 0);
            const int b = layout.bytesPerSample;
            // A failed or partial decode leaves nothing loaded: no half image is ever
            // rendered and written back.
            loaded_ = fullDecoded_ = false;
            loadedRect_ = Rect();
            FreeDecodeBuffer();
            transparencyPlane_ = nullptr;
            DecodeArea area{0, 0, layout.width, layout.height};
            bool full = true;
            uint8_t* data = nullptr;
            size_t rowBytes = 0, planeBytes = 0;
            // While the pool is lent, the whole image is tried in a private buffer first. If that
            // can't be had, only the requested rectangle is decoded, and full becomes false.
            if (poolLent_) {
                decodedIntoPool_ = false;
                if (!AllocatePlanes(layout.width, layout.height, planes, b, &privateBuffer_)) {
                    full = false;
                    ClampToImage(r->inRect, layout.width, layout.height);
                    const Edges e = EdgesOf(r->inRect);
                    area = {e.left, e.top, e.Width(), e.Height()};
                    if (!e.Empty()) AllocatePlanes(area.width, area.height, planes, b, &privateBuffer_);
                }
                data = privateBuffer_.data;
                rowBytes = privateBuffer_.rowBytes;
                planeBytes = privateBuffer_.planeBytes;
            } else if (imagePool_ && MemoryNeed(layout.width, layout.height, b, planes) <= imagePoolSize_) {
                // The file may have changed since it was added: the pool must still hold it.
                decodedIntoPool_ = true;
                // Rounds each row up to a multiple of 16 bytes, in 64 bits so that the product
                // can't overflow: 1001 samples of 2 bytes take 2002 bytes and get 2016.
                rowBytes = size_t((uint64_t(layout.width) * uint64_t(b) + 15) / 16 * 16);
                planeBytes = rowBytes * size_t(layout.height);
                data = Aligned16(imagePool_.get());
            } else {
                decodedIntoPool_ = false;
            }
            // Stays the result when no buffer was found or the requested area is empty, so both
            // end as a failed fetch.
            imaging::Status decoded = imaging::Status::OutOfMemory;  // no buffer for it
            if (data && area.width > 0 && area.height > 0)
                decoded = DecodeToPlanes(*decoder, layout, area, data, rowBytes, planeBytes, &decodeProgress_);
            if (decoded != imaging::Status::Ok) {
                status = kFetchFailed;
                readFailure_.store(LoadResultFromStatus(decoded));
            } else {
                imageData_ = data;
                imageRowBytes_ = rowBytes;
                imagePlaneBytes_ = planeBytes;
                channelCount_ = layout.channelCount;
                bytesPerSample_ = b;
                // The transparency plane follows the colour planes: with 3 channels it starts 3 *
                // planeBytes into the data.
                if (layout.transparency) transparencyPlane_ = data + size_t(layout.channelCount) * planeBytes;
                loaded_ = true;
                fullDecoded_ = full;
                loadedRect_ = full ? Rect{0, 0, layout.width, layout.height} : Rect{area.x, area.y, area.width, area.height};
                // The vertical size comes first in these points.
                imageSize = {int16_t(layout.height), int16_t(layout.width)};
                wholeSize = imageSize;
                filterBottom = int16_t(layout.height);
                filterRight = int16_t(layout.width);
            }
            if (status != 0) {
                imageData_ = nullptr;
                transparencyPlane_ = nullptr;
                privateBuffer_ = PlaneBuffer();
            }
        }
    }

    // Set only now, so an exception during the decode leaves the copy marked as not made and it is
    // made again. A decode that merely fails doesn't undo it.
    if (copiedNow) current_->workingCopyMade.store(true);
    copyInProgress_.store(false);
    if (current_ && loaded_ && fullDecoded_) {
        decodeProgress_.store(1.0);
        if (current_->workingCopyMade.load()) needCopy_.store(false);
    }

    // Hand out the rectangles.
    r->inData = r->maskData = r->outData = nullptr;
    r->inColumnBytes = r->inRowBytes = r->inPlaneBytes = 0;
    r->maskRowBytes = 0;
    r->outColumnBytes = r->outRowBytes = r->outPlaneBytes = 0;
    r->hasTransparency = 0;
    r->transparencyKind = kTransparencyNone;
    if (status == 0 && loaded_) {
        if (transparencyPlane_) {
            r->hasTransparency = 1;
            r->transparencyKind = kTransparencyPlane;
        }
        if (fullDecoded_) ClampToImage(r->inRect, loadedRect_.width, loadedRect_.height);
        const Edges e = EdgesOf(r->inRect);
        // The plane after the colour planes is chosen by asking for it alone, plane 3 of a
        // 3-channel image. Any other range gets a pointer to the first colour plane, and
        // inPlaneBytes leads to the next ones.
        const bool wantsAlpha = r->inLoPlane == channelCount_ && r->inHiPlane == channelCount_;
        // A partial decode serves only the rectangle it holds; the plane after the colour
        // planes only when there is one.
        const bool served = fullDecoded_ || Rect{e.left, e.top, e.Width(), e.Height()} == loadedRect_;
        if (!e.Empty() && served && (!wantsAlpha || transparencyPlane_)) {
            uint8_t* p = imageData_;
            // In a full image the pointer moves to the rectangle's corner: left 10, top 2 with
            // 2-byte samples and rows of 2016 bytes is 20 + 4032 = 4052 bytes in. Partial data
            // already begins at that corner.
            if (fullDecoded_) p += size_t(e.left) * size_t(bytesPerSample_) + size_t(e.top) * imageRowBytes_;
            if (wantsAlpha) p += size_t(channelCount_) * imagePlaneBytes_;
            r->inData = p;
            r->inColumnBytes = bytesPerSample_;
            r->inRowBytes = int32_t(imageRowBytes_);
            r->inPlaneBytes = int32_t(imagePlaneBytes_);
        }
    } else if (status == 0) {
        // Nothing is loaded but nothing failed either, as when the preview is off: the filter gets
        // a blank plane of one 8-bit channel.
        channelCount_ = 1;
        bytesPerSample_ = 1;
        const Edges e = EdgesOf(r->inRect), m = EdgesOf(r->maskRect);
        // Input and mask share the one plane, so it takes the larger width and the larger height
        // of the two.
        const int64_t w = std::max(e.Width(), m.Width()), h = std::max(e.Height(), m.Height());
        if (w > 0 && h > 0) {
            FreeDecodeBuffer();
            imageData_ = nullptr;
            // Never filled from the image: a plane of zeros, not old memory.
            if (AllocatePlanes(int(w), int(h), 1, 1, &scratch_)) {
                // Starts at the allocation, not at data, so the extra 15 bytes cover whatever the
                // alignment skipped and the plane's end is cleared too.
                std::memset(scratch_.allocation.get(), 0, scratch_.planeBytes + 15);
                if (!e.Empty()) {
                    r->inData = scratch_.data;
                    r->inColumnBytes = 1;
                    r->inRowBytes = int32_t(scratch_.rowBytes);
                    r->inPlaneBytes = int32_t(scratch_.planeBytes);
                }
                if (!m.Empty()) {
                    r->maskData = scratch_.data;
                    r->maskRowBytes = int32_t(scratch_.rowBytes);
                }
            }
        }
    }
    // The output buffer follows the requested rectangle, which isn't cut to the image, and its
    // contents are not set here. If it can't be allocated the status is still 0, so outData has to
    // be tested.
    const Edges out = EdgesOf(r->outRect);
    if (status == 0 && !out.Empty() &&
        AllocatePlanes(out.Width(), out.Height(), channelCount_, bytesPerSample_, &output_)) {
        r->outData = output_.data;
        r->outColumnBytes = bytesPerSample_;
        r->outRowBytes = int32_t(output_.rowBytes);
        r->outPlaneBytes = int32_t(output_.planeBytes);
    }
    // planes counts the transparency plane and channels does not: three colours with transparency
    // give 4 and 3. depth is in bits, so 2-byte samples give 16.
    r->planes = int16_t(channelCount_ + (transparencyPlane_ ? 1 : 0));
    r->depth = 8 * bytesPerSample_;
    r->channels = int16_t(channelCount_);
    r->imageMode = int16_t(ImageModeOf(channelCount_, bytesPerSample_));
    r->imageSize = imageSize;
    r->wholeSize = wholeSize;
    r->filterRect.bottom = filterBottom;
    r->filterRect.right = filterRight;
    return status;
}
