#include "IPMHost/ResultWriting.h"

#include "platform/ColorTransform.h"
#include "platform/Metadata.h"
#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using imaging::Container;
using imaging::PixelFormat;
using imaging::Status;

namespace {

constexpr int kThumbnailSide = 160;

// The source's profiles that still describe the written pixels. A CMYK source was
// decoded through its profile into sRGB, so its result carries sRGB; a profile of
// another colour space than the pixels' is dropped rather than mislabel them.
std::vector<std::vector<uint8_t>> ProfilesFor(const std::vector<std::vector<uint8_t>>& source, bool grey) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& icc : source) {
        switch (imaging::GetProfileSpace(icc)) {
        case imaging::ProfileSpace::Rgb:
            if (!grey) out.push_back(icc);
            break;
        case imaging::ProfileSpace::Grey:
            if (grey) out.push_back(icc);
            break;
        case imaging::ProfileSpace::Cmyk:
            if (!grey) out.push_back(imaging::SrgbProfile());
            break;
        default: break;
        }
    }
    return out;
}

void DamageMiddle(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const uint8_t junk[16] = {0xFF, 0x00, 0xAA, 0x55, 0xFF, 0x00, 0xAA, 0x55, 0xFF, 0x00, 0xAA, 0x55, 0xFF, 0x00, 0xAA, 0x55};
    if (size > 64 && ::pwrite(fd, junk, sizeof junk, size * 2 / 3) != ssize_t(sizeof junk)) {
    }
    ::close(fd);
}

// Decodes the written file whole; where the container is lossless every row must equal
// the row that was handed to the encoder.
bool ReadsBack(const imaging::ImagingFactory& factory, const std::string& path, const ResultImage& r,
               PixelFormat requested, PixelFormat rowFormat) {
    std::unique_ptr<imaging::Decoder> d;
    if (factory.CreateDecoderFromFilename(path, &d) != Status::Ok || d->GetContainer() != r.container ||
        d->Width() != r.width || d->Height() != r.height)
        return false;
    std::unique_ptr<imaging::RowReader> rows;
    if (d->OpenRows(rowFormat, &rows) != Status::Ok) return false;
    const bool lossless = r.container != Container::Jpeg;
    const size_t n = size_t(r.width) * size_t(imaging::TargetSamplesPerPixel(rowFormat)) *
                     size_t(imaging::TargetBytesPerSample(rowFormat));
    std::vector<uint8_t> got(n), want(n);
    for (int y = 0; y < r.height; ++y) {
        if (rows->ReadRow(got.data()) != Status::Ok) return false;
        if (!lossless) continue;
        const uint8_t* src = r.pixels + size_t(y) * r.stride;
        if (rowFormat != requested) {
            imaging::ConvertRow(requested, src, rowFormat, want.data(), r.width);
            src = want.data();
        }
        if (std::memcmp(got.data(), src, n) != 0) return false;
    }
    return true;
}

// Reads [at, at + n) of fd into `out`; false when the file ends before.
bool ReadAt(int fd, uint64_t at, size_t n, uint8_t* out) {
    while (n > 0) {
        const ssize_t r = ::pread(fd, out, n, off_t(at));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        out += r, at += uint64_t(r), n -= size_t(r);
    }
    return true;
}

// The segments of a JPEG file before its tables: read until they are whole. Answers the
// tables' offset, 0 when the file does not lead there.
size_t ReadJpegHead(int fd, uint64_t fileSize, std::vector<uint8_t>* head,
                    std::vector<std::pair<const uint8_t*, size_t>>* colour) {
    for (size_t n = std::min<uint64_t>(fileSize, 1 << 16);; n = std::min<uint64_t>(fileSize, 4 * uint64_t(n))) {
        head->resize(n);
        colour->clear();
        if (!ReadAt(fd, 0, n, head->data())) return 0;
        if (const size_t start = imaging::JpegImageDataStart(head->data(), n, colour); start > 0) return start;
        if (n == fileSize) return 0;
    }
}

// The written JPEG is the encoder's output with other metadata segments: its segment
// chain holds, its colour-steering segments are the encoder's, and every byte from the
// tables to the end is the encoder's own. That is the picture the encoder made, byte
// for byte. Both files are read through a small buffer rather than mapped: the pages
// are still cached, and first touches of a fresh mapping cost more than the copy.
bool JpegWrittenAsEncoded(const std::string& path, int encodedFd) {
    struct stat st;
    if (::fstat(encodedFd, &st) != 0) return false;
    const uint64_t encodedSize = uint64_t(st.st_size);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<uint8_t> wh, eh;
    std::vector<std::pair<const uint8_t*, size_t>> wc, ec;
    const uint64_t n = ::fstat(fd, &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
    const size_t w0 = n > 0 ? ReadJpegHead(fd, n, &wh, &wc) : 0;
    const size_t e0 = w0 > 0 ? ReadJpegHead(encodedFd, encodedSize, &eh, &ec) : 0;
    bool same = e0 > 0 && n - w0 == encodedSize - e0 && wc.size() == ec.size();
    for (size_t i = 0; same && i < wc.size(); ++i)
        same = wc[i].second == ec[i].second && std::memcmp(wc[i].first, ec[i].first, wc[i].second) == 0;
    constexpr size_t kBlock = 256 << 10;  // two of them stay in the core's cache
    std::vector<uint8_t> a(same ? kBlock : 0), b(same ? kBlock : 0);
    for (uint64_t at = 0; same && at < n - w0; at += kBlock) {
        const size_t k = size_t(std::min<uint64_t>(kBlock, n - w0 - at));
        same = ReadAt(fd, w0 + at, k, a.data()) && ReadAt(encodedFd, e0 + at, k, b.data()) &&
               std::memcmp(a.data(), b.data(), k) == 0;
    }
    ::close(fd);
    return same;
}

// The encoder's output, held in memory (a memory file, so every encoder writes it as it
// writes any file) and mapped for the metadata writer. The mapping is private: exiv2
// may patch the bytes in place, and each attempt starts from the encoder's own again.
struct EncodedFile {
    int fd = -1;
    uint8_t* data = nullptr;
    size_t size = 0;
    bool Create() {
        Close();
        fd = ::memfd_create("result", MFD_CLOEXEC);
        return fd >= 0;
    }
    // On disk, unnamed, in the folder of `path` (gone with its last descriptor): a TIFF
    // result is as large as the picture or larger, and in memory beside the picture it
    // would more than double what the write holds.
    bool CreateBeside(const std::string& path) {
        Close();
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        return fd >= 0;
    }
    // For the metadata writer, which may patch the bytes.
    bool Map() {
        Unmap();
        struct stat st;
        if (::fstat(fd, &st) != 0 || st.st_size <= 0) return false;
        void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) return false;
        data = static_cast<uint8_t*>(p);
        size = size_t(st.st_size);
        return true;
    }
    void Unmap() {
        if (data) ::munmap(data, size);
        data = nullptr;
    }
    void Close() {
        Unmap();
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~EncodedFile() { Close(); }
};

// A JPEG goes to the new file while it is encoded, so that the disk takes it beside the
// encode and the flush before the replace has little left to wait for. Once the thumbnail
// is made and the encoder is past its scan header, the segments with the metadata go
// first, then the encoder's bytes from its tables on, as they come, each band started on
// its way to the disk. The file is the one the metadata writer makes after the encode.
// The copying is done on a thread of its own where one can start: the encoder's core is
// the one the whole save waits for.
class StreamedJpeg {
public:
    StreamedJpeg(platform::FileReplacer& file, int encodedFd, const std::string& original,
                 const std::vector<uint8_t>& thumbnail, const std::atomic<bool>& thumbnailReady)
        : file_(file), encodedFd_(encodedFd), original_(original), thumbnail_(thumbnail), thumbnailReady_(thumbnailReady) {
        TryStartThread(&writer_, [this] { Write(); });
    }
    ~StreamedJpeg() { EndThread(); }

    // From the encoder, between rows (its bytes so far are all in the encoded file): has
    // them written. False once the new file refused a write.
    bool Offer() {
        if (!writer_.joinable()) return Pump();
        struct stat st;
        if (::fstat(encodedFd_, &st) != 0) return true;
        {
            std::lock_guard<std::mutex> lock(m_);
            offered_ = uint64_t(st.st_size);
        }
        wake_.notify_one();
        return !failed_.load(std::memory_order_acquire);
    }
    // The thread is done with the file; Error, Streamed and Pump are then the caller's.
    void EndThread() {
        if (!writer_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        wake_.notify_one();
        writer_.join();
    }
    // Writes what the encoder has added since; false when the new file refused it.
    bool Pump() {
        struct stat st;
        if (::fstat(encodedFd_, &st) != 0) return Stop();
        return Pump(uint64_t(st.st_size));
    }
    bool Pump(uint64_t size) {
        if (state_ == State::Off) return true;
        if (state_ == State::Waiting && !WriteHead(size)) return false;
        if (state_ != State::Streaming || size <= copied_) return true;
        if (!file_.WriteFrom(encodedFd_, copied_, size - copied_)) {
            systemError_ = file_.Error();
            error_ = std::strerror(systemError_);
            state_ = State::Off;
            return false;
        }
        copied_ = size;
        file_.StartFlush();
        return true;
    }
    // The whole encoded file is in the new file.
    bool Streamed() const { return state_ == State::Streaming; }
    const std::string& Error() const { return error_; }
    // The system's error the new file's write met (errno); 0 where the failure was another.
    int SystemError() const { return systemError_; }
    // The writes failed for want of memory (the metadata's, the head's).
    bool LackedMemory() const { return lackedMemory_.load(std::memory_order_acquire); }

private:
    enum class State { Waiting, Streaming, Off };

    void Write() {
        // No exception may leave the thread: without memory the copying stops, and the save,
        // which reads LackedMemory, fails.
        try {
            WriteAsOffered();
        } catch (const std::bad_alloc&) {
            error_ = "not enough memory";
            state_ = State::Off;
            lackedMemory_.store(true, std::memory_order_release);
            failed_.store(true, std::memory_order_release);
        }
    }

    void WriteAsOffered() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            wake_.wait(lock, [this] { return done_ || offered_ > taken_; });
            if (done_) return;  // the rest is the caller's, once the encode is done
            taken_ = offered_;
            lock.unlock();
            const bool ok = Pump(taken_);
            lock.lock();
            if (!ok) {
                failed_.store(true, std::memory_order_release);
                return;
            }
        }
    }

    bool Stop() {
        state_ = State::Off;
        return true;
    }
    bool WriteHead(uint64_t size) {
        if (!thumbnailReady_.load(std::memory_order_acquire)) return true;
        if (thumbnail_.empty()) return Stop();  // the writes after the encode leave it out
        // The encoder's segments up to its scan header; a profile can make them long.
        constexpr uint64_t kMostHead = 16 << 20;
        std::vector<uint8_t> head;
        size_t scan = 0;
        for (uint64_t n = std::min<uint64_t>(size, 1 << 16); scan == 0; n = std::min(size, 4 * n)) {
            head.resize(size_t(n));
            if (!ReadAt(encodedFd_, 0, head.size(), head.data())) return Stop();
            scan = imaging::JpegScanDataStart(head.data(), head.size());
            if (scan == 0 && n == size) return size < kMostHead || Stop();  // not all there yet
        }
        size_t tables = 0;
        const imaging::CarryResult carried =
            imaging::WriteJpegHeadWithMetadata(original_, head.data(), scan, &thumbnail_, file_.Fd(), &tables);
        if (carried.outcome == imaging::CarryOutcome::NotCarried) return Stop();  // nothing was written
        if (carried.outcome == imaging::CarryOutcome::NoMemory) lackedMemory_.store(true, std::memory_order_release);
        if (carried.outcome != imaging::CarryOutcome::Written) {
            error_ = carried.error;
            systemError_ = carried.systemError;
            state_ = State::Off;
            return false;
        }
        state_ = State::Streaming;
        copied_ = tables;
        return true;
    }

    platform::FileReplacer& file_;
    const int encodedFd_;
    const std::string& original_;
    const std::vector<uint8_t>& thumbnail_;
    const std::atomic<bool>& thumbnailReady_;
    State state_ = State::Waiting;
    uint64_t copied_ = 0;  // the encoder's bytes up to here are in the new file
    std::string error_;
    int systemError_ = 0;
    std::thread writer_;
    std::mutex m_;
    std::condition_variable wake_;
    uint64_t offered_ = 0, taken_ = 0;  // the encoder's bytes final so far; those taken to write
    bool done_ = false;
    std::atomic<bool> failed_{false};
    std::atomic<bool> lackedMemory_{false};
};

int FailingClose(int fd) {
    ::close(fd);
    errno = EIO;
    return -1;
}

SaveOutcome Fail(std::string* message, const std::string& why) {
    if (message) *message = why;
    return SaveOutcome::WriteFailed;
}

// A write to the new file that the system refused: its error (errno) goes with the failure.
SaveOutcome WriteRefused(std::string* message, int* error, int systemError, const std::string& why) {
    *error = systemError;
    return Fail(message, why);
}

// What an answer of the file's replacer means for the save; `systemError` is the replacer's
// error behind it.
SaveOutcome OutcomeOf(platform::ReplaceError e, std::string* message, int* error, int systemError,
                      const std::string& why) {
    if (e != platform::ReplaceError::None) *error = systemError;
    if (e != platform::ReplaceError::None && message) *message = why;
    switch (e) {
    case platform::ReplaceError::None: return SaveOutcome::Saved;
    case platform::ReplaceError::WriteProtected: return SaveOutcome::WriteProtected;
    case platform::ReplaceError::FolderRefusesNewFile: return SaveOutcome::FolderRefusesNewFile;
    case platform::ReplaceError::OnlyOwnerMayReplace: return SaveOutcome::OnlyOwnerMayReplace;
    case platform::ReplaceError::Changed: return SaveOutcome::ChangedOnDisk;
    case platform::ReplaceError::Failed: break;
    }
    return SaveOutcome::WriteFailed;
}

SaveOutcome NoMemory(std::string* message, const std::string& step) {
    if (message) *message = "not enough memory for the " + step;
    return SaveOutcome::NoMemory;
}

// The encoded file could not be made or mapped: under an address-space limit, mapping a
// large photo's file is what fails, and that is memory the save lacks.
SaveOutcome CannotEncode(std::string* message, int* error) {
    const int cause = errno;
    if (cause == ENOMEM) return NoMemory(message, "encoded file");
    return WriteRefused(message, error, cause, std::string("cannot encode: ") + std::strerror(cause));
}

// What the encoder is given for a result, but its rows: the frame (size, resolution, pixel
// format, the colour profiles of `original` that still fit, a TIFF's description) and the
// options. The rows go in as `rowFormat`, converted from the result's `requested`.
struct Encoding {
    PixelFormat requested = PixelFormat::Undefined, rowFormat = PixelFormat::Undefined;
    imaging::FrameToEncode frame;
    imaging::EncoderOptions options;
};

// False where the result's container cannot be written.
bool PlanEncoding(const imaging::ImagingFactory& factory, const ResultImage& r, const std::string& original,
                  Encoding* e) {
    const bool grey = r.channels == 1, sixteen = r.bytesPerSample == 2;
    e->requested = grey ? (sixteen ? PixelFormat::Gray16 : PixelFormat::Gray8)
                        : (sixteen ? PixelFormat::Rgb48 : PixelFormat::Rgb24);
    const PixelFormat accepted = imaging::AcceptedFormat(r.container, e->requested);
    if (accepted == PixelFormat::Undefined) return false;
    // Rows the encoder takes; the BMP encoder's Indexed8 rows are grey values.
    e->rowFormat = accepted == PixelFormat::Indexed8 ? PixelFormat::Gray8 : accepted;
    e->frame.width = r.width;
    e->frame.height = r.height;
    e->frame.resolution = {r.horizontalResolution, r.verticalResolution};
    e->frame.format = accepted;
    // The working copy holds the file as it was. Without one the file itself serves: it
    // is not touched before the new file replaces it.
    if (!original.empty()) {
        std::unique_ptr<imaging::Decoder> before;
        if (factory.CreateDecoderFromFilename(original, &before) == Status::Ok) {
            e->frame.colorContexts = ProfilesFor(before->ColorContexts(), grey);
            if (r.container == Container::Tiff) e->frame.tiff = before->Description();  // its unit and colours
        }
    }
    if (r.container == Container::Tiff) e->options.tiffCompressionMethod = 4;  // LZW
    if (r.container == Container::Jpeg) e->options.imageQuality = 1.0f;
    return true;
}

// The bytes of one row in the format the encoder takes.
size_t RowBytes(const ResultImage& r, PixelFormat rowFormat) {
    return size_t(r.width) * imaging::TargetSamplesPerPixel(rowFormat) * imaging::TargetBytesPerSample(rowFormat);
}

// The JPEG thumbnail the metadata carries, of the finished result.
std::vector<uint8_t> ThumbnailOf(const ResultImage& r) {
    int tw = 0, th = 0;
    const auto small = imaging::MakeThumbnail(r.pixels, r.stride, r.width, r.height, r.channels, r.bytesPerSample,
                                              kThumbnailSide, &tw, &th);
    return imaging::EncodeJpegToMemory(small.data(), tw, th, r.channels, 0.9f);
}

// A TIFF's metadata is built on a skeleton of the same format (see WriteWithMetadata): the
// frame encoded at 1 x 1. Empty where it cannot be made.
std::vector<uint8_t> TiffSkeleton(const imaging::ImagingFactory& factory, const Encoding& e) {
    imaging::FrameToEncode one = e.frame;
    one.width = one.height = 1;
    const std::vector<uint8_t> pixel(8, 0);
    one.row = [&](int) { return pixel.data(); };
    EncodedFile small;
    std::vector<uint8_t> skeleton;
    if (small.Create() && factory.Encode(Container::Tiff, small.fd, one, e.options) == Status::Ok && small.Map())
        skeleton.assign(small.data, small.data + small.size);
    return skeleton;
}

// The room a save of `r` takes on its photo's disk besides the photo: its new file as the
// save makes it (with the metadata and the thumbnail where they go in), and a TIFF's encoded
// copy, which the save holds on that disk while it writes the new file. Measured by making
// them in memory once every row is final; 0 where that cannot be done.
uint64_t RoomToWrite(const imaging::ImagingFactory* factory, const ResultImage& r, const std::string& original,
                     const RowsReady& rowsReady) {
    if (!factory || !r.pixels || r.width <= 0 || r.height <= 0) return 0;
    if (rowsReady && rowsReady(r.height) < r.height) return 0;
    try {
        Encoding e;
        if (!PlanEncoding(*factory, r, original, &e)) return 0;
        std::vector<uint8_t> converted(RowBytes(r, e.rowFormat));
        e.frame.row = [&](int y) -> const uint8_t* {
            const uint8_t* src = r.pixels + size_t(y) * r.stride;
            if (e.rowFormat == e.requested) return src;
            imaging::ConvertRow(e.requested, src, e.rowFormat, converted.data(), r.width);
            return converted.data();
        };
        EncodedFile encoded;
        if (!encoded.Create() || factory->Encode(r.container, encoded.fd, e.frame, e.options) != Status::Ok ||
            !encoded.Map())
            return 0;
        if (r.container == Container::Bmp) return encoded.size;  // no metadata: the encoder's file
        const std::vector<uint8_t> thumbnail = r.container == Container::Jpeg ? ThumbnailOf(r) : std::vector<uint8_t>();
        const std::vector<uint8_t> skeleton = r.container == Container::Tiff ? TiffSkeleton(*factory, e)
                                                                             : std::vector<uint8_t>();
        // As the save tries it: with metadata and thumbnail, with metadata alone, then bare.
        uint64_t file = encoded.size;
        for (int attempt = thumbnail.empty() ? 1 : 0; attempt < 2; ++attempt) {
            EncodedFile made;
            if (!made.Create()) return 0;
            const imaging::CarryResult carried =
                imaging::WriteWithMetadata(original, encoded.data, encoded.size, r.container,
                                           attempt == 0 ? &thumbnail : nullptr, made.fd, &skeleton, encoded.fd);
            if (carried.outcome == imaging::CarryOutcome::NotCarried) continue;
            struct stat st;
            if (carried.outcome != imaging::CarryOutcome::Written || ::fstat(made.fd, &st) != 0) return 0;
            file = uint64_t(st.st_size);
            break;
        }
        return r.container == Container::Tiff ? file + encoded.size : file;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

SaveOutcome SaveResultSteps(platform::FileReplacer& file, const imaging::ImagingFactory* factory, const ResultImage& r,
                            const std::string& sourcePath, const std::string& backupPath, std::string* message,
                            int* error, const SaveFaults* faults, const RowsReady& rowsReady,
                            const platform::FileIdentity* originalVersion);

}  // namespace

const char* SaveOutcomeMessageKey(SaveOutcome o) {
    switch (o) {
    case SaveOutcome::Saved: return "";
    case SaveOutcome::WriteProtected: return "@IPMHost.WarningsErrors.FileWriteProtected";
    case SaveOutcome::FolderRefusesNewFile: return "@IPMHost.WarningsErrors.FolderRefusesNewFile";
    case SaveOutcome::OnlyOwnerMayReplace: return "@IPMHost.WarningsErrors.OnlyOwnerMayReplace";
    case SaveOutcome::WriteFailed: return "@IPMHost.WarningsErrors.FileWriteFailed";
    case SaveOutcome::ChangedOnDisk: return "@IPMHost.WarningsErrors.FileChangedOnDisk";
    case SaveOutcome::NoMemory: return "@IPMHost.WarningsErrors.NoMemoryForImage";
    case SaveOutcome::ProfileRefused: return "@IPMHost.WarningsErrors.ProfileRefused";
    }
    return "@IPMHost.WarningsErrors.FileWriteFailed";
}

SaveOutcome SaveResult(const imaging::ImagingFactory* factory, const ResultImage& r, const std::string& sourcePath,
                       const std::string& backupPath, std::string* message, const SaveFaults* faults,
                       const RowsReady& rowsReady, const platform::FileIdentity* originalVersion, SaveReport* report) {
    // The encode, the metadata and the read-back take memory the photo's size decides: a
    // save that cannot have it fails untouched (the new file is removed below) and says
    // so; it never ends the thread that runs it.
    platform::FileReplacer file;
    SaveOutcome o;
    int error = 0;
    try {
        o = SaveResultSteps(file, factory, r, sourcePath, backupPath, message, &error, faults, rowsReady,
                            originalVersion);
    } catch (const std::bad_alloc&) {
        o = NoMemory(message, "save");
    }
    file.Discard();
    if (report) {
        report->error = o == SaveOutcome::Saved ? 0 : error;
        report->leftBehind.insert(report->leftBehind.end(), file.LeftBehind().begin(), file.LeftBehind().end());
        report->unnoted = file.NewFileUnnoted();
        // Where the disk had no room, how much the save takes there: a write that failed
        // part way knows no more than what it had written.
        report->room = report->error == ENOSPC || report->error == EDQUOT
                           ? RoomToWrite(factory, r, backupPath.empty() ? sourcePath : backupPath, rowsReady)
                           : 0;
    }
    return o;
}

namespace {

SaveOutcome SaveResultSteps(platform::FileReplacer& file, const imaging::ImagingFactory* factory, const ResultImage& r,
                            const std::string& sourcePath, const std::string& backupPath, std::string* message,
                            int* error, const SaveFaults* faults, const RowsReady& rowsReady,
                            const platform::FileIdentity* originalVersion) {
    std::string why;
    if (!factory) return Fail(message, imaging::StatusText(Status::NoComponent));
    if (!r.pixels || r.width <= 0 || r.height <= 0 || (r.channels != 1 && r.channels != 3) ||
        (r.bytesPerSample != 1 && r.bytesPerSample != 2) ||
        r.stride < size_t(r.width) * size_t(r.channels) * size_t(r.bytesPerSample))
        return Fail(message, "no rendered result to write");

    if (faults && faults->writeProtected > 0) {
        --faults->writeProtected;
        if (message) *message = "injected: write-protected";
        return SaveOutcome::WriteProtected;
    }
    if (faults && faults->ownersOnly > 0) {
        --faults->ownersOnly;
        if (message) *message = "injected: only the owner may replace it";
        return SaveOutcome::OnlyOwnerMayReplace;
    }
    if (const platform::ReplaceError e = file.Begin(sourcePath, &why, originalVersion); e != platform::ReplaceError::None)
        return OutcomeOf(e, message, error, file.Error(), why);
    if (faults && faults->newFileMade) faults->newFileMade(file.TempPath());

    // The working copy holds the file as it was; without one, the file itself.
    const std::string& original = backupPath.empty() ? sourcePath : backupPath;
    Encoding encoding;
    if (!PlanEncoding(*factory, r, original, &encoding))
        return Fail(message, "the image's container cannot be written");
    const PixelFormat requested = encoding.requested, rowFormat = encoding.rowFormat;
    imaging::FrameToEncode& frame = encoding.frame;
    const imaging::EncoderOptions& options = encoding.options;
    std::vector<uint8_t> converted(RowBytes(r, rowFormat));
    // Rows still being rendered are waited for as they come, a band at a time.
    int rowsFinal = rowsReady ? 0 : r.height;
    StreamedJpeg* stream = nullptr;  // set where the JPEG goes to the new file as it is encoded
    frame.row = [&](int y) -> const uint8_t* {
        if (faults && y == faults->failEncodeAtRow) return nullptr;
        if (stream && y % 64 == 0 && !stream->Offer()) return nullptr;
        if (y >= rowsFinal && (rowsFinal = rowsReady(y + 1)) <= y) return nullptr;
        const uint8_t* src = r.pixels + size_t(y) * r.stride;
        if (rowFormat == requested) return src;
        imaging::ConvertRow(requested, src, rowFormat, converted.data(), r.width);
        return converted.data();
    };

    // The thumbnail reads the result while the encoder does: it is made beside the encode.
    std::vector<uint8_t> thumbnail;
    std::atomic<bool> thumbnailReady{false};  // made, or never to be: `thumbnail` is final
    std::atomic<bool> thumbnailLackedMemory{false};
    std::thread thumbnailMaker;
    auto makeThumbnail = [&r, &thumbnail, &thumbnailReady, &thumbnailLackedMemory, &rowsReady] {
        // It may run on a thread of its own, which no exception may leave.
        try {
            if (!rowsReady || rowsReady(r.height) >= r.height) thumbnail = ThumbnailOf(r);
        } catch (const std::bad_alloc&) {
            thumbnail.clear();
            thumbnailLackedMemory.store(true);
        }
        thumbnailReady.store(true, std::memory_order_release);
    };
    // Without a thread of its own it is made here once the picture is encoded.
    bool thumbnailHere = false;
    if (r.container == Container::Jpeg && !(faults && faults->failMetadata))
        thumbnailHere = !TryStartThread(&thumbnailMaker, makeThumbnail, faults ? faults->threads : nullptr);
    // Joined on every way out of here.
    struct Joiner {
        std::thread& t;
        ~Joiner() {
            if (t.joinable()) t.join();
        }
    } joinThumbnail{thumbnailMaker};

    if (faults && faults->failClose) file.SetCloseForTesting(FailingClose);
    // Where the new file was flushed beside its read-back, how that went.
    std::optional<platform::ReplaceError> flushed;
    std::string flushWhy;

    // BMP holds no metadata: the encoder writes the new file itself.
    if (r.container == Container::Bmp) {
        int writeError = 0;
        if (const Status s = factory->Encode(r.container, file.Fd(), frame, options, &writeError); s != Status::Ok)
            return s == Status::OutOfMemory ? NoMemory(message, "encode")
                   : writeError != 0
                       ? WriteRefused(message, error, writeError,
                                      "cannot write " + file.TempPath() + ": " + std::strerror(writeError))
                       : Fail(message, std::string("encoding failed: ") + imaging::StatusText(s));
        if (faults && faults->damageFirstWrite) DamageMiddle(file.TempPath());
        if (!ReadsBack(*factory, file.TempPath(), r, requested, rowFormat))
            return Fail(message, "the written file does not read back as the result");
    } else {
        // Encoded once, in memory; the metadata is added there, so the new file is written once.
        EncodedFile encoded;
        const bool onDisk = r.container == Container::Tiff && encoded.CreateBeside(file.TempPath());
        if (!onDisk && !encoded.Create()) return CannotEncode(message, error);
        // With the thumbnail made beside the encode, the file is written beside it too.
        std::optional<StreamedJpeg> streamed;
        if (thumbnailMaker.joinable()) stream = &streamed.emplace(file, encoded.fd, original, thumbnail, thumbnailReady);
        int encodeError = 0;  // where the encoded file refused the encoder's bytes (a file size limit)
        Status encodedAs = factory->Encode(r.container, encoded.fd, frame, options, &encodeError);
        if (streamed) streamed->EndThread();
        if (streamed && streamed->LackedMemory()) return NoMemory(message, "metadata");
        if (streamed && !streamed->Error().empty())
            return WriteRefused(message, error, streamed->SystemError(),
                                "cannot write " + file.TempPath() + ": " + streamed->Error());
        // No room on the disk for the encoded file beside the new one: it is held in memory.
        if (encodedAs != Status::Ok && onDisk && encoded.Create())
            encodedAs = factory->Encode(r.container, encoded.fd, frame, options, &encodeError);
        if (encodedAs == Status::OutOfMemory) return NoMemory(message, "encode");
        if (encodedAs == Status::ProfileRefused) {
            if (message) *message = imaging::StatusText(encodedAs);
            return SaveOutcome::ProfileRefused;
        }
        if (encodedAs != Status::Ok && encodeError != 0)
            return WriteRefused(message, error, encodeError,
                                std::string("encoding failed: ") + std::strerror(encodeError));
        if (encodedAs != Status::Ok)
            return Fail(message, std::string("encoding failed: ") + imaging::StatusText(encodedAs));
        if (thumbnailMaker.joinable()) thumbnailMaker.join();
        if (thumbnailHere) makeThumbnail();
        if (thumbnailLackedMemory.load()) return NoMemory(message, "thumbnail");
        // The rest of the encoder's bytes; all of them when the thumbnail came after the encode.
        if (streamed && !streamed->Pump())
            return streamed->LackedMemory()
                       ? NoMemory(message, "metadata")
                       : WriteRefused(message, error, streamed->SystemError(),
                                      "cannot write " + file.TempPath() + ": " + streamed->Error());
        const std::vector<uint8_t> skeleton =
            r.container == Container::Tiff ? TiffSkeleton(*factory, encoding) : std::vector<uint8_t>();
        // First with metadata and thumbnail, then with metadata alone, then with neither:
        // what the container cannot take is left out, the pixels are always written. A
        // failed write is no such case: it fails the save.
        bool first = true;
        const bool jpeg = r.container == Container::Jpeg;
        for (int attempt = thumbnail.empty() ? 1 : 0; attempt < 3; ++attempt) {
            const bool withMetadata = attempt < 2;
            if (!first)
                if (const platform::ReplaceError e = file.Restart(&why); e != platform::ReplaceError::None)
                    return OutcomeOf(e, message, error, file.Error(), why);
            if (attempt == 0 && streamed && streamed->Streamed()) {  // written as it was encoded
            } else if (!encoded.Map()) {
                return CannotEncode(message, error);
            } else if (withMetadata) {
                const imaging::CarryResult carried =
                    faults && faults->failMetadata
                        ? imaging::CarryResult{imaging::CarryOutcome::NotCarried, "injected"}
                        : imaging::WriteWithMetadata(original, encoded.data, encoded.size, r.container,
                                                     attempt == 0 ? &thumbnail : nullptr, file.Fd(), &skeleton, encoded.fd);
                if (carried.outcome == imaging::CarryOutcome::WriteFailed)
                    return WriteRefused(message, error, carried.systemError,
                                        "cannot write " + file.TempPath() + ": " + carried.error);
                if (carried.outcome == imaging::CarryOutcome::NoMemory) return NoMemory(message, "metadata");
                if (carried.outcome == imaging::CarryOutcome::NotCarried) continue;  // nothing was written
            } else if (!file.WriteFrom(encoded.fd, 0, encoded.size)) {
                return WriteRefused(message, error, file.Error(),
                                    "cannot write " + file.TempPath() + ": " + std::strerror(file.Error()));
            }
            if (faults && faults->damageFirstWrite && first) DamageMiddle(file.TempPath());
            first = false;
            // The disk takes the new file, and the file system its journal, while it is read
            // back below; it replaces the old only when both are done.
            file.StartFlush();
            std::thread flusher;
            const auto flush = [&] {
                // On a thread of its own, which no exception may leave.
                try {
                    flushed = file.Flush(&flushWhy);
                } catch (const std::bad_alloc&) {
                    flushed = platform::ReplaceError::Failed;
                    flushWhy = "not enough memory";
                }
            };
            const bool flushing = TryStartThread(&flusher, flush);
            Joiner joinFlusher{flusher};
            // Whatever wrote the new file (the metadata writer rebuilds a TIFF's structure), it
            // must read back as this image before it replaces the old. A JPEG must be the
            // encoder's bytes behind its metadata, which is checked without the cost of a
            // decode (as much as the encode's).
            const bool readsBack = jpeg ? JpegWrittenAsEncoded(file.TempPath(), encoded.fd)
                                        : ReadsBack(*factory, file.TempPath(), r, requested, rowFormat);
            if (flushing) flusher.join();
            if (!readsBack) {
                flushed.reset();
                if (withMetadata) continue;
                return Fail(message, "the written file does not read back as the result");
            }
            if (!flushing) flush();
            break;
        }
    }
    if (faults && faults->failBeforeReplace) return Fail(message, "injected failure before replacing");
    if (faults && faults->writeError != 0)
        return WriteRefused(message, error, faults->writeError,
                            "injected: cannot write " + file.TempPath() + ": " + std::strerror(faults->writeError));
    if (!flushed) flushed = file.Flush(&flushWhy);
    why = flushWhy;
    const platform::ReplaceError replaced = *flushed == platform::ReplaceError::None ? file.Replace(&why) : *flushed;
    return OutcomeOf(replaced, message, error, file.Error(), why);
}

}  // namespace
