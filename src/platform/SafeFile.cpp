#include "platform/SafeFile.h"

#include "platform/CodecSupport.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

bool FileReplacer::Write(const void* data, size_t n) { return fd_ >= 0 && imaging::detail::WriteAll(fd_, data, n); }

bool FileReplacer::WriteFrom(int fd, uint64_t from, uint64_t n) {
    return fd_ >= 0 && imaging::detail::SendAll(fd_, fd, from, n);
}

// A new file is named "." + the target's name + ".tmp-" + six characters (mkostemp), and
// its writer holds an exclusive lock on it until it is renamed or removed. One that no
// process holds is what a crashed write left behind.
void FileReplacer::RemoveStaleTemporaries() const {
    const std::string name = target_.substr(target_.rfind('/') + 1);
    const std::string prefix = "." + name + ".tmp-";
    const int dfd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    DIR* d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.size() != prefix.size() + 6 || n.compare(0, prefix.size(), prefix) != 0) continue;
        const int fd = ::openat(dfd, n.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            stale.push_back(n);
        ::close(fd);
    }
    for (const auto& n : stale) ::unlinkat(dfd, n.c_str(), 0);
    ::closedir(d);  // closes dfd
}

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
    RemoveStaleTemporaries();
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
    // Tells a later write of the same target that this file is in use (released on close).
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    }
    return ReplaceError::None;
}

ReplaceError FileReplacer::Commit(std::string* message) {
    if (fd_ < 0) {
        *message = "no new file to commit";
        return ReplaceError::Failed;
    }
    struct stat orig;
    if (::stat(target_.c_str(), &orig) == 0) {
        if (::fchown(fd_, orig.st_uid, orig.st_gid) != 0) {
            // Not ours to give away; the file keeps our ownership.
        }
        ::fchmod(fd_, orig.st_mode & 07777);
    }
    if (::fsync(fd_) != 0) {
        *message = ErrnoText("cannot flush", temp_);
        return ReplaceError::Failed;
    }
    // Some file systems (network shares, quotas) report a failed write only here.
    const int fd = fd_;
    fd_ = -1;
    if ((close_ ? close_(fd) : ::close(fd)) != 0) {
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
