#include "platform/SafeFile.h"

#include "platform/CompleteWrite.h"
#include "platform/OwnFiles.h"
#include "platform/XdgFolders.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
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

// A new file is named "." + the target's name + ".tmp-" + six letters or digits.
std::string TemporaryPrefix(const std::string& name) { return "." + name + ".tmp-"; }

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Six letters or digits for a new file's name; only their being unlikely to repeat matters.
std::string RandomLetters() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
        static std::atomic<uint64_t> counter{0};
        uint64_t mix = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                       (uint64_t(::getpid()) << 32) ^ (counter++ * 0x9E3779B97F4A7C15ull);
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(mix >>= 8);
    }
    std::string out;
    for (const unsigned char b : bytes) out += kLetters[b % (sizeof kLetters - 1)];
    return out;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The notes of the new files this user's saves made: one small file per new file, written
// before its first byte and removed once it is renamed or removed, so that a file left by a
// killed save is known for ours by more than its name. The note is named by the file's
// device and inode and holds its birth time and name (an inode used again later, or another
// file under the same name, does not match), then the folder it was made in. A note that
// cannot be written only means that the file, should its save be killed, is left where it is
// (the replacer says so: NewFileUnnoted).
constexpr char kNotesFolderName[] = "new-files";
// A note holds a birth time, a name of at most NAME_MAX bytes and a folder of at most
// PATH_MAX: anything longer under a note's name is none of ours.
constexpr size_t kNoteLimit = PATH_MAX + 512;

std::string Hex(uint64_t n) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(n));
    return text;
}

std::string NoteName(uint64_t device, uint64_t inode) { return Hex(device) + "-" + Hex(inode); }

std::string NoteName(const struct stat& st) { return NoteName(uint64_t(st.st_dev), uint64_t(st.st_ino)); }

// The notes folder, open: the cache's "new-files", made (mode 0700) when `make` and missing.
// Only a folder of this user's reached without a link is used: where a link, a file or another
// user's folder stands in its place, no note is read, written or removed, and -1 answers.
// `error` receives why there is none: the system's error, or kNotesFolderNotOurs.
int OpenNotesFolder(bool make, int* error = nullptr) {
    const auto fail = [error](int why) {
        if (error) *error = why;
        return -1;
    };
    const std::string cache = UserCacheFolder();
    if (make && !MakeFolders(cache, 0755, nullptr)) return fail(errno);
    const int parent = ::open(cache.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return fail(errno);
    if (make && ::mkdirat(parent, kNotesFolderName, 0700) != 0 && errno != EEXIST) {
        const int why = errno;
        ::close(parent);
        return fail(why);
    }
    const int notes = OpenOwnFolder(parent, kNotesFolderName);
    const int why = errno;
    ::close(parent);
    if (notes >= 0) return notes;
    // A link or a file (ENOTDIR), or another user's folder (EPERM), at the notes folder's name.
    return fail(why == ENOTDIR || why == EPERM ? kNotesFolderNotOurs : why);
}

// What the note of the open file `fd` under `name` begins with. Where the file system keeps
// no birth time, the device, inode and name must do.
std::string NoteHead(int fd, const std::string& name) {
    struct statx sx;
    std::string born = "-";
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        born = std::to_string(sx.stx_btime.tv_sec) + "." + std::to_string(sx.stx_btime.tv_nsec);
    std::string head = born;
    head += '\0';
    return head + name + '\0';
}

// Removes the note `name` from the open notes folder while it is the file `read` (a regular
// file read as a note, or written as one): nothing else under that name goes.
void RemoveNote(int notes, const std::string& name, const struct stat& read) { RemoveOwnFile(notes, name, read); }

// Drops the notes of files on the device `device` that are no longer where they were made
// (removed by hand, say), so that notes do not gather; a file whose folder was moved is then
// only left where it is. Files on other devices are not looked for: a share that no longer
// answers would hold the save up. What is no note of ours (a pipe, a link, a folder, a file
// far too big) is passed over and stays.
void PruneNotes(int notes, uint64_t device) {
    const std::string ofDevice = Hex(device) + "-";
    const int listing = ::dup(notes);
    DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!d) {
        if (listing >= 0) ::close(listing);
        return;
    }
    std::vector<std::pair<std::string, struct stat>> stale;
    while (const dirent* e = ::readdir(d)) {
        if (std::string(e->d_name).rfind(ofDevice, 0) != 0) continue;
        std::string note;
        struct stat read;
        if (ReadOwnFile(notes, e->d_name, kNoteLimit, &note, &read) != OwnFile::Read) continue;
        const size_t nameEnd = note.find('\0', note.find('\0') + 1);
        if (nameEnd == std::string::npos) continue;  // being written
        const size_t nameAt = note.find('\0') + 1;
        const std::string path = note.substr(nameEnd + 1) + "/" + note.substr(nameAt, nameEnd - nameAt);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 ? (errno == ENOENT || errno == ENOTDIR) : NoteName(st) != e->d_name)
            stale.push_back({e->d_name, read});
    }
    ::closedir(d);
    for (const auto& [name, read] : stale) RemoveNote(notes, name, read);
}

// Writes the note of the new file `fd` (`st`), made as `name` in `folder`. Answers 0, or why the
// cache takes none: the system's error (a full or read-only disk), kNotesFolderNotOurs, or
// EEXIST where something else stands under the note's name.
int NoteNewFile(int fd, const struct stat& st, const std::string& folder, const std::string& name) {
    int error = 0;
    const int notes = OpenNotesFolder(true, &error);
    if (notes < 0) return error;
    PruneNotes(notes, uint64_t(st.st_dev));
    const std::string text = NoteHead(fd, name) + folder;
    const std::string noteName = NoteName(st);
    // A note left under this name is an earlier file's whose inode this one has taken: it is
    // written over. Anything else there is not ours and stays, and this file goes unnoted.
    const int note = ::openat(notes, noteName.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat now;
    if (note < 0) {
        error = errno == ELOOP ? EEXIST : errno;
    } else if (::fstat(note, &now) == 0 && S_ISREG(now.st_mode) && uint64_t(now.st_size) <= kNoteLimit) {
        if (::ftruncate(note, 0) != 0 || !WriteAll(note, text.data(), text.size())) error = errno;
        // What part of it was written is no note: it goes, as this file, written so far.
        struct stat written;
        const bool seen = ::fstat(note, &written) == 0;
        if (::close(note) != 0 && error == 0) error = errno;
        if (error != 0 && seen) RemoveNote(notes, noteName, written);
    } else {
        error = EEXIST;
        ::close(note);
    }
    ::close(notes);
    return error;
}

// Whether the open notes folder holds the note of the new file `fd` (`st`), made as `name`:
// a note of ours that names this very file. `read` receives that note as it was read.
bool HoldsNoteOf(int notes, int fd, const struct stat& st, const std::string& name, struct stat* read) {
    std::string note;
    if (ReadOwnFile(notes, NoteName(st), kNoteLimit, &note, read) != OwnFile::Read) return false;
    const std::string head = NoteHead(fd, name);
    return note.compare(0, head.size(), head) == 0;
}

// Removes the note of the new file `fd` (`st`), made as `name`, once that file is gone or is the
// photo's own. Only its note goes: anything else under the note's name is not ours.
void ForgetNewFile(int fd, const struct stat& st, const std::string& name) {
    const int notes = OpenNotesFolder(false);
    if (notes < 0) return;
    struct stat read;
    if (HoldsNoteOf(notes, fd, st, name, &read)) RemoveNote(notes, NoteName(st), read);
    ::close(notes);
}

bool IsNotedNewFile(int fd, const struct stat& st, const std::string& name) {
    const int notes = OpenNotesFolder(false);
    if (notes < 0) return false;
    struct stat read;
    const bool noted = HoldsNoteOf(notes, fd, st, name, &read);
    ::close(notes);
    return noted;
}

// How removing a new file held open as `fd` went.
enum class Removal {
    Gone,       // removed now, or already
    Refused,    // its folder does not let it go
    Elsewhere,  // its name in its folder no longer holds it: moved, or renamed
};

// Removes the new file held as `fd` from the open folder `dirfd`, only while `name` there
// still holds it.
Removal RemoveHeldNewFile(int fd, int dirfd, const std::string& name) {
    struct stat st, now;
    if (::fstat(fd, &st) != 0) return Removal::Refused;
    if (st.st_nlink > 0) {
        if (::fstatat(dirfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, st))
            return Removal::Elsewhere;
        if (::unlinkat(dirfd, name.c_str(), 0) != 0 && errno != ENOENT) return Removal::Refused;
    }
    ForgetNewFile(fd, st, name);
    return Removal::Gone;
}

// Removes, in the open folder `dfd`, the new files of the target `name` that saves of ours
// made and no save holds. The lock is taken before the file is removed and held while it
// is: a save that has just made the file waits for it, then finds its file gone and makes
// another.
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
            IsNotedNewFile(fd, st, n) && ::fstatat(dfd, n.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(now, st) && ::unlinkat(dfd, n.c_str(), 0) == 0) {
            ForgetNewFile(fd, st, n);
            ++removed;
        }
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
// folder's default when `from` has none. False with `error` set to the system's error that
// stopped it (ENOSPC where the disk has no room left for an attribute).
bool CopyAttributes(int from, int to, const std::string& target, std::string* message, int* error) {
    const auto fail = [&](const std::string& what) {
        *error = errno;
        *message = ErrnoText(what.c_str(), target);
        return false;
    };
    std::vector<char> names;
    if (!ReadGrowing(&names, [from](char* b, size_t n) { return ::flistxattr(from, b, n); })) {
        if (errno == ENOTSUP) return true;  // a file system without attributes: nothing to keep
        return fail("cannot read the attributes of");
    }
    bool hasAcl = false;
    std::vector<char> value;
    for (size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        if (name.empty() || name == "system.posix_acl_default") continue;  // folders only
        if (!ReadGrowing(&value, [&](char* b, size_t n) { return ::fgetxattr(from, name.c_str(), b, n); })) {
            if (errno == ENODATA || !MustKeep(name)) continue;  // gone meanwhile, or not ours to read
            return fail("cannot read the attribute " + name + " of");
        }
        if (name == "system.posix_acl_access") hasAcl = true;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0 && MustKeep(name))
            return fail("cannot keep the attribute " + name + " of");
    }
    if (!hasAcl && ::fremovexattr(to, "system.posix_acl_access") != 0 && errno != ENODATA && errno != ENOTSUP)
        return fail("cannot drop an inherited ACL from the new file of");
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

HeldDescriptor::~HeldDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileReplacer::~FileReplacer() { Discard(); }

bool FileReplacer::Write(const void* data, size_t n) {
    if (fd_ >= 0 && WriteAll(fd_, data, n)) return true;
    error_ = fd_ >= 0 ? errno : EBADF;
    return false;
}

bool FileReplacer::WriteFrom(int fd, uint64_t from, uint64_t n) {
    if (fd_ >= 0 && SendAll(fd_, fd, from, n)) return true;
    error_ = fd_ >= 0 ? errno : EBADF;
    return false;
}

void FileReplacer::StartFlush() {
    if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);  // a hint: a failure shows in Commit's flush
}

void FileReplacer::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    flushed_ = false;
    // A folder locked since the file was made keeps it, and a file moved from its name is
    // not to be found by it: either is listed, held, to be removed later. Unlocked, so that
    // a sweep (Retry's among them) may take it once the folder lets it go.
    if (!committed_ && !temp_.empty() && lock_ >= 0 && dir_ &&
        RemoveHeldNewFile(lock_, dir_->Fd(), name_) != Removal::Gone) {
        ::flock(lock_, LOCK_UN);
        leftBehind_.push_back({temp_, std::make_shared<const HeldDescriptor>(std::exchange(lock_, -1)), dir_});
    }
    temp_.clear();
    name_.clear();
    if (lock_ >= 0) ::close(lock_);  // after the file is gone: no sweep takes it for a leftover
    lock_ = -1;
}

ReplaceError FileReplacer::Begin(const std::string& target, std::string* message, const FileIdentity* expected) {
    Discard();
    dir_.reset();
    committed_ = false;
    unnoted_ = 0;
    error_ = 0;
    expected_ = expected ? *expected : FileIdentity();
    // Write beside the real file, so that a link keeps pointing at the result.
    char real[PATH_MAX];
    if (!::realpath(target.c_str(), real)) {
        error_ = errno;
        *message = ErrnoText("cannot find", target);
        if (expected && error_ == ENOENT) {  // it was there when it was read
            error_ = 0;
            *message = target + " changed on disk since it was opened: it is gone";
            return ReplaceError::Changed;
        }
        return error_ == EACCES ? ReplaceError::WriteProtected : ReplaceError::Failed;
    }
    target_ = real;
    struct stat st;
    if (const bool found = ::stat(real, &st) == 0; !found || !S_ISREG(st.st_mode)) {
        error_ = found ? 0 : errno;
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
        const int error = error_ = errno;
        *message = ErrnoText("cannot write", target_);
        // A read-only file system would refuse the new file as well: the mount is what
        // the user must change, not the file.
        if (error == EROFS) return ReplaceError::FolderRefusesNewFile;
        return (error == EACCES || error == EPERM || error == ETXTBSY) ? ReplaceError::WriteProtected
                                                                       : ReplaceError::Failed;
    }
    ::close(probe);
    folder_ = FolderOf(target_);
    // Said before anything is written: the rename at the end would be refused.
    if (StickyRuleRefuses(folder_, st)) {
        *message = OnlyOwnerText(target_, folder_);
        return ReplaceError::OnlyOwnerMayReplace;
    }
    const int dir = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error_ = errno;
        *message = ErrnoText("cannot open the folder", folder_);
        return ReplaceError::Failed;
    }
    dir_ = std::make_shared<const HeldDescriptor>(dir);
    if (const int dfd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        RemoveUnheldTemporaries(dfd, NameOf(target_), st.st_uid);
        ::close(dfd);
    }
    return Restart(message);
}

ReplaceError FileReplacer::Restart(std::string* message) {
    Discard();
    error_ = 0;
    if (!dir_) {
        *message = "no file to replace";
        return ReplaceError::Failed;
    }
    const std::string prefix = TemporaryPrefix(NameOf(target_));
    // Made in the folder held since Begin; a name already taken is drawn again. No sweep takes
    // the file before its note is written, which is after it is locked; one removed by hand
    // before that is made anew.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string name = prefix + RandomLetters();
        const int fd = ::openat(dir_->Fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            // The file itself may be writable: it is its folder that takes no new file.
            const int error = error_ = errno;
            *message = ErrnoText("cannot create a file in", folder_);
            return FolderRefuses(error) ? ReplaceError::FolderRefusesNewFile : ReplaceError::Failed;
        }
        const int lock = ::dup(fd);
        if (lock < 0) {
            error_ = errno;
            *message = ErrnoText("cannot create a file in", folder_);
            ::unlinkat(dir_->Fd(), name.c_str(), 0);
            ::close(fd);
            return ReplaceError::Failed;
        }
        // Where locks are not supported no sweep can take one either.
        if (::flock(lock, LOCK_EX) != 0) {
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            ::close(lock);
            continue;
        }
        // Before its first byte: a killed save's file is known by it.
        if (const int why = NoteNewFile(fd, st, folder_, name); why != 0) unnoted_ = why;
        fd_ = fd;
        lock_ = lock;
        name_ = name;
        temp_ = folder_ + (folder_ == "/" ? "" : "/") + name;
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
    error_ = 0;
    if (fd_ < 0) {
        *message = "no new file to commit";
        return ReplaceError::Failed;
    }
    // The original as it is now gives the new file its owner, attributes and mode.
    const int orig = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat st;
    if (orig < 0 || ::fstat(orig, &st) != 0) {
        error_ = errno;
        *message = ErrnoText("cannot read", target_);
        const bool gone = error_ == ENOENT || error_ == ELOOP;  // deleted, or a link put in its place
        if (orig >= 0) ::close(orig);
        if (!gone || !expected_.Known()) return ReplaceError::Failed;
        error_ = 0;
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
    const bool ok = CopyAttributes(orig, fd_, target_, message, &error_);
    ::close(orig);
    if (!ok) return ReplaceError::Failed;
    if (::fchmod(fd_, st.st_mode & 07777) != 0) {
        error_ = errno;
        *message = ErrnoText("cannot give the new file the mode of", target_);
        return ReplaceError::Failed;
    }
    if (::fsync(fd_) != 0) {
        error_ = errno;
        *message = ErrnoText("cannot flush", temp_);
        return ReplaceError::Failed;
    }
    // Some file systems (network shares, quotas) report a failed write only here.
    const int fd = fd_;
    fd_ = -1;
    if ((close_ ? close_(fd) : ::close(fd)) != 0) {
        error_ = errno;
        *message = ErrnoText("cannot close", temp_);
        return ReplaceError::Failed;
    }
    flushed_ = true;
    return ReplaceError::None;
}

ReplaceError FileReplacer::Replace(std::string* message) {
    error_ = 0;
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
        const int error = error_ = errno;  // a folder locked since Begin refuses the rename
        *message = ErrnoText("cannot replace", target_);
        if (error == EPERM && StickyRuleRefuses(folder_, now)) {  // shared since Begin looked
            error_ = 0;
            *message = OnlyOwnerText(target_, folder_);
            return ReplaceError::OnlyOwnerMayReplace;
        }
        return FolderRefuses(error) ? ReplaceError::FolderRefusesNewFile : ReplaceError::Failed;
    }
    committed_ = true;
    temp_.clear();
    // The photo's own file now: no longer a new file of ours.
    if (struct stat st; ::fstat(lock_, &st) == 0) ForgetNewFile(lock_, st, name_);
    name_.clear();
    ::close(lock_);
    lock_ = -1;
    FsyncFolder(folder_);  // the rename is done; a failed folder flush cannot be undone
    return ReplaceError::None;
}

std::string NewFileNotesFolder() { return UserCacheFolder() + "/" + kNotesFolderName; }

bool RemoveLeftBehind(const LeftBehindFile& file) {
    if (!file.file || !file.folder) return true;
    return RemoveHeldNewFile(file.file->Fd(), file.folder->Fd(), NameOf(file.path)) == Removal::Gone;
}

std::string LeftBehindFolder(const LeftBehindFile& file) {
    struct stat st, now;
    const std::string name = NameOf(file.path);
    if (!file.file || !file.folder || ::fstat(file.file->Fd(), &st) != 0 || st.st_nlink == 0) return {};
    if (::fstatat(file.folder->Fd(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, st)) return {};
    if (::lstat(file.path.c_str(), &now) == 0 && SameFile(now, st)) return FolderOf(file.path);
    // Moved: the kernel knows the folder's path now. Named only where that path leads to it.
    char where[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(file.folder->Fd());
    const ssize_t n = ::readlink(link.c_str(), where, sizeof where - 1);
    if (n <= 0 || where[0] != '/') return {};
    const std::string folder(where, size_t(n));
    const std::string path = folder + (folder == "/" ? "" : "/") + name;
    return ::lstat(path.c_str(), &now) == 0 && SameFile(now, st) ? folder : std::string();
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

std::optional<uint64_t> FileSizeLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return uint64_t(limit.rlim_cur);
}

}  // namespace platform
