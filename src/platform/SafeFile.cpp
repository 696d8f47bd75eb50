#include "platform/SafeFile.h"

#include "platform/CompleteWrite.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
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

// The folder of a path: where its new file goes.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The errors of a folder that will not take the new file (or its rename over the old):
// no right to write the folder, an immutable folder, a read-only file system.
bool FolderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Whether this process may rename and remove other users' files in a shared folder
// (CAP_FOWNER, which root has).
bool MayActForAnyOwner() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// A shared folder (the sticky bit) lets only the owner of a file, or the folder's owner,
// rename it or rename another file over it, whoever may write the file or the folder.
bool StickyRuleRefuses(const std::string& folder, const struct stat& file) {
    struct stat f;
    if (::stat(folder.c_str(), &f) != 0 || (f.st_mode & S_ISVTX) == 0) return false;
    const uid_t me = ::geteuid();
    return file.st_uid != me && f.st_uid != me && !MayActForAnyOwner();
}

std::string OnlyOwnerText(const std::string& target, const std::string& folder) {
    return "cannot replace " + target + ": in the shared folder " + folder + " only its owner may";
}

// A new file is named "." + the target's name + ".tmp-" + six characters (mkostemp).
std::string TemporaryPrefix(const std::string& name) { return "." + name + ".tmp-"; }

// Removes, in the open folder `dfd`, the new files of the target `name` that no save holds.
// The lock is taken before the file is removed and held while it is: a save that has just
// made the file waits for it, then sees its file gone and makes another.
int RemoveUnheldTemporaries(int dfd, const std::string& name, uid_t imageOwner) {
    const std::string prefix = TemporaryPrefix(name);
    const int listing = ::dup(dfd);
    if (listing < 0) return 0;
    DIR* d = ::fdopendir(listing);
    if (!d) {
        ::close(listing);
        return 0;
    }
    std::vector<std::string> candidates;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n.size() == prefix.size() + 6 && n.compare(0, prefix.size(), prefix) == 0) candidates.push_back(n);
    }
    ::closedir(d);
    int removed = 0;
    for (const auto& n : candidates) {
        const int fd = ::openat(dfd, n.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st, now;
        // One link only: a file someone linked elsewhere is more than our temporary.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
            (st.st_uid == ::geteuid() || st.st_uid == imageOwner) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dfd, n.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
            now.st_ino == st.st_ino && ::unlinkat(dfd, n.c_str(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

// Extended attributes are carried by name. These must arrive: without them the user's
// tags would be lost, or the photo would open to other people than the original did.
// Others (security labels, trusted.*) go over where this process may set them.
bool MustKeep(const std::string& name) {
    return name.rfind("user.", 0) == 0 || name == "system.posix_acl_access";
}

// Reads an attribute list or value of any size into `out`.
template <class Read>
bool ReadGrowing(std::vector<char>* out, Read&& read) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t n = read(nullptr, 0);
        if (n < 0) return false;
        out->resize(size_t(n));
        const ssize_t got = n == 0 ? 0 : read(out->data(), out->size());
        if (got >= 0) {
            out->resize(size_t(got));
            return true;
        }
        if (errno != ERANGE) return false;  // it grew between the two calls: again
    }
    return false;
}

// Copies every extended attribute of `from` (the ACL among them, as
// system.posix_acl_access) to `to`, and removes an ACL that `to` inherited from its
// folder's default when `from` has none.
bool CopyAttributes(int from, int to, const std::string& target, std::string* message) {
    std::vector<char> names;
    if (!ReadGrowing(&names, [from](char* b, size_t n) { return ::flistxattr(from, b, n); })) {
        if (errno == ENOTSUP) return true;  // a file system without attributes: nothing to keep
        *message = ErrnoText("cannot read the attributes of", target);
        return false;
    }
    bool hasAcl = false;
    std::vector<char> value;
    for (size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        if (name.empty() || name == "system.posix_acl_default") continue;  // folders only
        if (!ReadGrowing(&value, [&](char* b, size_t n) { return ::fgetxattr(from, name.c_str(), b, n); })) {
            if (errno == ENODATA || !MustKeep(name)) continue;  // gone meanwhile, or not ours to read
            *message = ErrnoText(("cannot read the attribute " + name + " of").c_str(), target);
            return false;
        }
        if (name == "system.posix_acl_access") hasAcl = true;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0 && MustKeep(name)) {
            *message = ErrnoText(("cannot keep the attribute " + name + " of").c_str(), target);
            return false;
        }
    }
    if (!hasAcl && ::fremovexattr(to, "system.posix_acl_access") != 0 && errno != ENODATA && errno != ENOTSUP) {
        *message = ErrnoText("cannot drop an inherited ACL from the new file of", target);
        return false;
    }
    return true;
}

}  // namespace

FileIdentity FileIdentity::Of(const struct stat& st) {
    FileIdentity id;
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    id.size = int64_t(st.st_size);
    id.modifiedSeconds = int64_t(st.st_mtim.tv_sec);
    id.modifiedNanoseconds = int64_t(st.st_mtim.tv_nsec);
    return id;
}

FileReplacer::~FileReplacer() { Discard(); }

bool FileReplacer::Write(const void* data, size_t n) { return fd_ >= 0 && WriteAll(fd_, data, n); }

bool FileReplacer::WriteFrom(int fd, uint64_t from, uint64_t n) {
    return fd_ >= 0 && SendAll(fd_, fd, from, n);
}

void FileReplacer::StartFlush() {
    if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);  // a hint: a failure shows in Commit's flush
}

void FileReplacer::Discard() {
    struct stat st;
    const bool known = !committed_ && !temp_.empty() && lock_ >= 0 && ::fstat(lock_, &st) == 0;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    flushed_ = false;
    // A folder locked since the file was made keeps it: it is listed, to be removed later.
    if (!committed_ && !temp_.empty() && ::unlink(temp_.c_str()) != 0 && errno != ENOENT && known)
        leftBehind_.push_back({temp_, folder_, FileIdentity::Of(st)});
    temp_.clear();
    if (lock_ >= 0) ::close(lock_);  // after the file is gone: no sweep takes it for a leftover
    lock_ = -1;
}

ReplaceError FileReplacer::Begin(const std::string& target, std::string* message, const FileIdentity* expected) {
    Discard();
    committed_ = false;
    expected_ = expected ? *expected : FileIdentity();
    // Write beside the real file, so that a link keeps pointing at the result.
    char real[PATH_MAX];
    if (!::realpath(target.c_str(), real)) {
        *message = ErrnoText("cannot find", target);
        if (expected && errno == ENOENT) {  // it was there when it was read
            *message = target + " changed on disk since it was opened: it is gone";
            return ReplaceError::Changed;
        }
        return errno == EACCES ? ReplaceError::WriteProtected : ReplaceError::Failed;
    }
    target_ = real;
    struct stat st;
    if (::stat(real, &st) != 0 || !S_ISREG(st.st_mode)) {
        *message = "not a regular file: " + target_;
        return ReplaceError::Failed;
    }
    if (expected && !(FileIdentity::Of(st) == *expected)) {
        *message = target_ + " changed on disk since it was opened";
        return ReplaceError::Changed;
    }
    // A read-only file stays read-only: a rename would replace it regardless of its mode.
    const int probe = ::open(real, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (probe < 0) {
        const int error = errno;
        *message = ErrnoText("cannot write", target_);
        // A read-only file system would refuse the new file as well: the mount is what
        // the user must change, not the file.
        if (error == EROFS) return ReplaceError::FolderRefusesNewFile;
        return (error == EACCES || error == EPERM || error == ETXTBSY) ? ReplaceError::WriteProtected
                                                                       : ReplaceError::Failed;
    }
    ::close(probe);
    const size_t slash = target_.rfind('/');
    folder_ = FolderOf(target_);
    // Said before anything is written: the rename at the end would be refused.
    if (StickyRuleRefuses(folder_, st)) {
        *message = OnlyOwnerText(target_, folder_);
        return ReplaceError::OnlyOwnerMayReplace;
    }
    if (const int dfd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        RemoveUnheldTemporaries(dfd, target_.substr(slash + 1), st.st_uid);
        ::close(dfd);
    }
    return Restart(message);
}

ReplaceError FileReplacer::Restart(std::string* message) {
    Discard();
    std::string pattern = target_;
    const size_t slash = pattern.rfind('/');
    pattern.insert(slash + 1, ".");
    pattern += ".tmp-XXXXXX";
    // A sweep at another program's start may take the new file for a leftover in the moment
    // before it is locked: the lock waits for the sweep, and a file it removed is made anew.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const int fd = ::mkostemp(buf.data(), O_CLOEXEC);  // O_CREAT|O_EXCL, mode 0600
        if (fd < 0) {
            // The file itself may be writable: it is its folder that takes no new file.
            const int error = errno;
            *message = ErrnoText("cannot create a file in", folder_);
            return FolderRefuses(error) ? ReplaceError::FolderRefusesNewFile : ReplaceError::Failed;
        }
        const int lock = ::dup(fd);
        if (lock < 0) {
            *message = ErrnoText("cannot create a file in", folder_);
            ::unlink(buf.data());
            ::close(fd);
            return ReplaceError::Failed;
        }
        // Where locks are not supported no sweep can take one either.
        if (::flock(lock, LOCK_EX) != 0) {
        }
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            ::close(lock);
            continue;
        }
        fd_ = fd;
        lock_ = lock;
        temp_ = buf.data();
        return ReplaceError::None;
    }
    *message = "cannot keep a new file in " + folder_;
    return ReplaceError::Failed;
}

ReplaceError FileReplacer::Commit(std::string* message) {
    const ReplaceError flushed = Flush(message);
    return flushed == ReplaceError::None ? Replace(message) : flushed;
}

ReplaceError FileReplacer::Flush(std::string* message) {
    if (fd_ < 0) {
        *message = "no new file to commit";
        return ReplaceError::Failed;
    }
    // The original as it is now gives the new file its owner, attributes and mode.
    const int orig = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat st;
    if (orig < 0 || ::fstat(orig, &st) != 0) {
        *message = ErrnoText("cannot read", target_);
        const bool gone = errno == ENOENT || errno == ELOOP;  // deleted, or a link put in its place
        if (orig >= 0) ::close(orig);
        if (!gone || !expected_.Known()) return ReplaceError::Failed;
        *message = target_ + " changed on disk since it was opened: it is gone";
        return ReplaceError::Changed;
    }
    read_ = FileIdentity::Of(st);
    if (expected_.Known() && !(read_ == expected_)) {
        *message = target_ + " changed on disk since it was opened";
        ::close(orig);
        return ReplaceError::Changed;
    }
    // Owner first: a change of owner clears the set-id bits that the mode then restores.
    // Without the right to give the file away, its group still goes where the user may.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0 && ::fchown(fd_, uid_t(-1), st.st_gid) != 0) {
    }
    const bool ok = CopyAttributes(orig, fd_, target_, message);
    ::close(orig);
    if (!ok) return ReplaceError::Failed;
    if (::fchmod(fd_, st.st_mode & 07777) != 0) {
        *message = ErrnoText("cannot give the new file the mode of", target_);
        return ReplaceError::Failed;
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
    flushed_ = true;
    return ReplaceError::None;
}

ReplaceError FileReplacer::Replace(std::string* message) {
    if (!flushed_ || temp_.empty()) {
        *message = "no flushed new file to put in place";
        return ReplaceError::Failed;
    }
    // The last look before the rename: a version saved elsewhere meanwhile is kept.
    struct stat now;
    if (::stat(target_.c_str(), &now) != 0 || !(FileIdentity::Of(now) == read_)) {
        *message = target_ + " changed on disk since it was opened";
        return ReplaceError::Changed;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int error = errno;  // a folder locked since Begin refuses the rename
        *message = ErrnoText("cannot replace", target_);
        if (error == EPERM && StickyRuleRefuses(folder_, now)) {  // shared since Begin looked
            *message = OnlyOwnerText(target_, folder_);
            return ReplaceError::OnlyOwnerMayReplace;
        }
        return FolderRefuses(error) ? ReplaceError::FolderRefusesNewFile : ReplaceError::Failed;
    }
    committed_ = true;
    temp_.clear();
    ::close(lock_);
    lock_ = -1;
    FsyncFolder(folder_);  // the rename is done; a failed folder flush cannot be undone
    return ReplaceError::None;
}

bool RemoveLeftBehind(const LeftBehindFile& file) {
    struct stat st;
    if (::lstat(file.path.c_str(), &st) != 0) return errno == ENOENT;  // a sweep took it
    // Another file under its name: ours is gone, and this one is not ours to remove.
    if (!(FileIdentity::Of(st) == file.identity)) return true;
    return ::unlink(file.path.c_str()) == 0 || errno == ENOENT;
}

std::string ReplacementFolder(const std::string& target) {
    char real[PATH_MAX];
    return FolderOf(::realpath(target.c_str(), real) ? std::string(real) : target);
}

int RemoveLeftoverTemporaries(const std::string& image) {
    char real[PATH_MAX];
    struct stat st;
    if (!::realpath(image.c_str(), real) || ::stat(real, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    const std::string path = real;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return 0;
    const int removed = RemoveUnheldTemporaries(dfd, path.substr(slash + 1), st.st_uid);
    ::close(dfd);
    return removed;
}

bool CopyFileContents(const std::string& from, const std::string& to, void (*progress)(double, void*),
                      void* user, FileIdentity* copied) {
    // Before any descriptor is open: a buffer that cannot be had leaves none behind.
    std::vector<char> buf(32768);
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
        if (!WriteAll(out, buf.data(), size_t(n))) {
            ok = false;
            break;
        }
        done += double(n);
        if (progress && total > 0) progress(done / total, user);
    }
    // A file written while it was read is no one version of it.
    struct stat after;
    if (ok && (::fstat(in, &after) != 0 || !(FileIdentity::Of(after) == FileIdentity::Of(st)))) ok = false;
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (ok && copied) *copied = FileIdentity::Of(st);
    return ok;
}

}  // namespace platform
