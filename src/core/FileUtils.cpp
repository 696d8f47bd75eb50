/*
 * Copies files by way of a temporary file, reserves file names, and does the small size, rectangle
 * and colour-type conversions. A copy reads blocks from one owned descriptor and writes them to
 * another, then flushes, closes and renames, in that order, with a single success flag deciding
 * whether each later step still runs. The remaining functions keep no state and hand their result
 * back through the out pointer.
 */
#include "core/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <wx/evtloop.h>

#include "core/ColorExt.h"
#include "core/ImageBuffer.h"

namespace {

// Owns one descriptor and closes it on every return path. The destructor drops the result of
// close, so a writer calls Close itself to learn of a late error.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    bool Close() {
        const int fd = fd_;
        // Cleared before the close, so the destructor cannot close the same number a second time.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The copy owns its bytes, so the path outlives the conversion buffer.
std::string FileSystemPath(const wxString& path) {
    const wxScopedCharBuffer bytes = path.fn_str();
    return std::string(bytes.data(), bytes.length());
}

// A write may take only part of the data: if 20000 of 32768 bytes go out, the next call offers the
// other 12768. An interrupted call is repeated; a write of zero bytes counts as failure, which
// keeps the loop from spinning.
bool WriteAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        length -= std::size_t(written);
    }
    return true;
}

// Does nothing without an active loop or inside another yield, so event handling does not nest.
void LetInterfaceBreathe() {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop != nullptr && !loop->IsYielding()) loop->Yield(true);
}

}  // namespace

bool CanCreateFile(const wxString& path) {
    const int fd = ::open(FileSystemPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool CopyFileWithProgress(const wxString& source, const wxString& destination, double* progress) {
    const std::string from = FileSystemPath(source);
    const std::string to = FileSystemPath(destination);
    struct stat sourceInfo;
    if (::stat(from.c_str(), &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) return false;
    FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) return false;

    // An existing destination keeps its permissions; a new one is private to the owner.
    struct stat destinationInfo;
    const mode_t mode = ::stat(to.c_str(), &destinationInfo) == 0 ? (destinationInfo.st_mode & 07777) : 0600;
    // Being in the destination's directory lets rename swap it in as one step; mkostemp fills in
    // the X characters in place.
    std::string temporary = to + ".XXXXXX";
    FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.Get() < 0) return false;
    // What failed removes this file, and only while its name still holds it.
    struct stat made {};
    bool ok = ::fstat(out.Get(), &made) == 0 && ::fchmod(out.Get(), mode) == 0;
    const double size = static_cast<double>(sourceInfo.st_size);
    std::uint32_t copied = 0;  // the progress count wraps past 4 GiB
    std::vector<char> buffer(32768);
    while (ok) {
        const ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        ok = WriteAll(out.Get(), buffer.data(), std::size_t(got));
        // Without a progress pointer, no events are handled either.
        if (ok && progress != nullptr) {
            copied += static_cast<std::uint32_t>(got);
            *progress = copied / size;
            LetInterfaceBreathe();
        }
    }
    ok = ok && ::fsync(out.Get()) == 0;
    // Close comes first in the expression so that it runs even after a failure.
    ok = out.Close() && ok;
    ok = ok && ::rename(temporary.c_str(), to.c_str()) == 0;
    struct stat now;
    if (!ok && ::lstat(temporary.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
        ::unlink(temporary.c_str());
    return ok;
}

void CopySize(wxSize* out, const wxSize& size) { *out = size; }

// Adding factor - 1 rounds up: 101 by 8 gives 108 / 8 = 13.
void ScaleSizeDown(wxSize* out, const wxSize& size, int factor) {
    *out = wxSize((size.x + factor - 1) / factor, (size.y + factor - 1) / factor);
}

// Not an exact inverse of scaling down: 101 becomes 13, then 104.
void ScaleSizeUp(wxSize* out, const wxSize& size, int factor) { *out = wxSize(size.x * factor, size.y * factor); }

void CopyRectValue(wxRect* out, const wxRect& rect) { *out = rect; }

void ScaleRectDown(wxRect* out, const wxRect& rect, int factor) {
    *out = wxRect(rect.x / factor, rect.y / factor, (rect.width + factor - 1) / factor,
                  (rect.height + factor - 1) / factor);
}

void ScaleRectUp(wxRect* out, const wxRect& rect, int factor) {
    *out = wxRect(rect.x * factor, rect.y * factor, rect.width * factor, rect.height * factor);
}

void CopyPoint(wxPoint* out, const wxPoint& point) { *out = point; }

void ColourTypeFromPreviewMode(int* out, int mode) {
    if (out == nullptr) return;
    switch (mode) {
        case kColorModelRgb: *out = kColourRgb; break;
        case kColorModelCmyk: *out = kColourCmyk; break;
        case kColorModelGray: *out = kColourGrey; break;
        case kColorModelLab: *out = kColourLab; break;
        default: *out = -1; break;
    }
}
