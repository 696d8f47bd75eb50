#include "platform/SafeFile.h"

#include "platform/CodecSupport.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string ErrnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

bool FsyncFolder(const std::string& folder) {
    const int d = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return false;
    const bool ok = ::fsync(d) == 0 || errno == EINVAL;  // some file systems cannot sync folders
    ::close(d);
    return ok;
}

}  // namespace

FileReplacer::~FileReplacer() { Discard(); }

void FileReplacer::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

ReplaceError FileReplacer::Begin(const std::string& target, std::string* message) {
    Discard();
    committed_ = false;
    // Write beside the real file, so that a link keeps pointing at the result.
    char real[PATH_MAX];
    if (!::realpath(target.c_str(), real)) {
        *message = ErrnoText("cannot find", target);
        return errno == EACCES ? ReplaceError::WriteProtected : ReplaceError::Failed;
    }
    target_ = real;
    struct stat st;
    if (::stat(real, &st) != 0 || !S_ISREG(st.st_mode)) {
        *message = "not a regular file: " + target_;
        return ReplaceError::Failed;
    }
    // A read-only file stays read-only: a rename would replace it regardless of its mode.
    const int probe = ::open(real, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (probe < 0) {
        *message = ErrnoText("cannot write", target_);
        return (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY) ? ReplaceError::WriteProtected
                                                                                       : ReplaceError::Failed;
    }
    ::close(probe);
    const size_t slash = target_.rfind('/');
    folder_ = slash == 0 ? "/" : target_.substr(0, slash);
    return Restart(message);
}

ReplaceError FileReplacer::Restart(std::string* message) {
    Discard();
    std::string pattern = target_;
    const size_t slash = pattern.rfind('/');
    pattern.insert(slash + 1, ".");
    pattern += ".tmp-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);  // O_CREAT|O_EXCL, mode 0600
    if (fd < 0) {
        *message = ErrnoText("cannot create a file in", folder_);
        return (errno == EACCES || errno == EPERM || errno == EROFS) ? ReplaceError::WriteProtected
                                                                      : ReplaceError::Failed;
    }
    fd_ = fd;
    temp_ = buf.data();
    return ReplaceError::None;
}

ReplaceError FileReplacer::Commit(std::string* message) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // The content may have been rewritten under the same name: work on what the name holds now.
    const int fd = ::open(temp_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *message = ErrnoText("cannot reopen", temp_);
        return ReplaceError::Failed;
    }
    struct stat orig;
    if (::stat(target_.c_str(), &orig) == 0) {
        if (::fchown(fd, orig.st_uid, orig.st_gid) != 0) {
            // Not ours to give away; the file keeps our ownership.
        }
        ::fchmod(fd, orig.st_mode & 07777);
    }
    if (::fsync(fd) != 0) {
        *message = ErrnoText("cannot flush", temp_);
        ::close(fd);
        return ReplaceError::Failed;
    }
    if (::close(fd) != 0) {
        *message = ErrnoText("cannot close", temp_);
        return ReplaceError::Failed;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        *message = ErrnoText("cannot replace", target_);
        return ReplaceError::Failed;
    }
    committed_ = true;
    temp_.clear();
    FsyncFolder(folder_);  // the rename is done; a failed folder flush cannot be undone
    return ReplaceError::None;
}

bool CopyFileContents(const std::string& from, const std::string& to, void (*progress)(double, void*),
                      void* user) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {  // a pipe or device is no image file
        ::close(in);
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (out < 0) {
        ::close(in);
        return false;
    }
    const double total = st.st_size > 0 ? double(st.st_size) : 0;
    std::vector<char> buf(32768);
    double done = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!imaging::detail::WriteAll(out, buf.data(), size_t(n))) {
            ok = false;
            break;
        }
        done += double(n);
        if (progress && total > 0) progress(done / total, user);
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    return ok;
}

}  // namespace platform
