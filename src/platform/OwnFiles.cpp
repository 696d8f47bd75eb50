#include "platform/OwnFiles.h"

#include "platform/CompleteWrite.h"
#include "platform/SafeFile.h"
#include "platform/XdgFolders.h"

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

// Reads the open regular file `fd` into `content`; false when it holds more than `limit`
// bytes (it grew since it was looked at) or a read fails.
bool ReadUpTo(int fd, size_t limit, std::string* content) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (content->size() + size_t(n) > limit) return false;
        content->append(buf, size_t(n));
    }
}

OwnFile LookAt(int folder, const std::string& name, size_t limit, std::string* content, struct stat* out,
               bool followLink) {
    if (content) content->clear();
    const int fd = ::openat(folder, name.c_str(),
                            O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? OwnFile::Missing : OwnFile::NotOurs;
    struct stat st;
    OwnFile answer = OwnFile::NotOurs;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= limit)
        answer = !content || ReadUpTo(fd, limit, content) ? OwnFile::Read : OwnFile::NotOurs;
    ::close(fd);
    if (answer != OwnFile::Read && content) content->clear();
    if (answer == OwnFile::Read && out) *out = st;
    return answer;
}

// A name a mark may list: one entry of the folder itself.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The open folder `folder` named `name`, as its mark names it.
std::string MarkHead(int folder, const std::string& name) {
    struct stat st;
    if (::fstat(folder, &st) != 0) return {};
    struct statx sx;
    std::string born = "-";
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        born = std::to_string(sx.stx_btime.tv_sec) + "." + std::to_string(sx.stx_btime.tv_nsec);
    std::string head = std::to_string(st.st_ino) + " " + born;
    head += '\0';
    return head + name + '\0';
}

// A name for the new file that replaces `name`: hidden, and told apart from the photo
// writer's new files.
std::string NewFileName(const std::string& name, int attempt) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
        // No entropy yet (early boot): the time and the process still make a name that O_EXCL checks.
        const uint64_t seed = (uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull ^ uint64_t(::time(nullptr))) +
                              uint64_t(attempt) * 0x2545F4914F6CDD1Dull;
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (8 * i));
    }
    std::string out = "." + name + ".new-";
    for (const unsigned char b : bytes) out += kLetters[b % (sizeof kLetters - 1)];
    return out;
}

}  // namespace

int ReplaceOwnFile(const std::string& path, const std::string& content) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!PlainName(name)) return EINVAL;
    if (!MakeFolders(folder, 0700, nullptr)) return errno ? errno : ENOTDIR;
    // O_DIRECTORY refuses a named pipe or a socket in the folder's place before any wait.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (dir < 0) return errno;
    struct stat old;
    mode_t mode = 0600;
    if (::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(old.st_mode)) {
            ::close(dir);
            return EEXIST;
        }
        mode = old.st_mode & 07777;
    }
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = NewFileName(name, attempt);
        fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int error = errno;
        ::close(dir);
        return error;
    }
    int error = WriteAll(fd, content.data(), content.size()) ? 0 : errno;
    if (!error && mode != 0600 && ::fchmod(fd, mode) != 0) error = errno;
    // On the disk before its name does: a crash never leaves the name on a file cut short.
    if (!error && ::fsync(fd) != 0) error = errno;
    struct stat made;
    const bool known = ::fstat(fd, &made) == 0;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::renameat(dir, temp.c_str(), dir, name.c_str()) != 0) error = errno;
    if (error) {
        // The new file goes only while its name still holds the file made here.
        struct stat now;
        if (known && ::fstatat(dir, temp.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == made.st_dev &&
            now.st_ino == made.st_ino)
            ::unlinkat(dir, temp.c_str(), 0);
    } else if (::fsync(dir) != 0) {
        // Some file systems cannot flush a folder; the file is in place all the same.
    }
    ::close(dir);
    return error;
}

OwnFile ReadOwnFile(int folder, const std::string& name, size_t limit, std::string* content, struct stat* st,
                    bool followLink) {
    return LookAt(folder, name, limit, content, st, followLink);
}

OwnFile CheckOwnFile(int folder, const std::string& name, size_t limit, bool followLink) {
    return LookAt(folder, name, limit, nullptr, nullptr, followLink);
}

bool RemoveOwnFile(int folder, const std::string& name, const struct stat& read) {
    // An inode freed is soon given to the next new file, and a file written since it was read
    // keeps its inode: the size and the change time (which every write moves) tell them apart.
    struct stat now;
    return ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode) &&
           now.st_dev == read.st_dev && now.st_ino == read.st_ino && now.st_size == read.st_size &&
           now.st_ctim.tv_sec == read.st_ctim.tv_sec && now.st_ctim.tv_nsec == read.st_ctim.tv_nsec &&
           ::unlinkat(folder, name.c_str(), 0) == 0;
}

int OpenOwnFolder(int parent, const std::string& name) {
    // O_DIRECTORY refuses a named pipe before any wait for a writer.
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) errno = ENOTDIR;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

int WriteCopiesMark(int folder, const std::string& name, const std::vector<std::string>& copies) {
    std::string mark = MarkHead(folder, name);
    if (mark.empty()) return errno;
    for (const std::string& copy : copies) mark += copy + '\0';
    const int fd = ::openat(folder, kCopiesMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int error = WriteAll(fd, mark.data(), mark.size()) ? 0 : errno;
    if (::close(fd) != 0 && !error) error = errno;
    return error;
}

int AddToCopiesMark(int folder, const std::string& copy) {
    if (!PlainName(copy)) return EINVAL;
    const int fd = ::openat(folder, kCopiesMark, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    const std::string entry = copy + '\0';
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;  // not the mark this folder was made with
    else if (uint64_t(st.st_size) + entry.size() > kCopiesMarkLimit)
        error = EFBIG;
    else if (!WriteAll(fd, entry.data(), entry.size())) {
        error = errno;
        // A part of a name would join the next one: the mark goes back to its last whole entry.
        if (::ftruncate(fd, st.st_size) != 0) {
        }
    }
    if (::close(fd) != 0 && !error) error = errno;
    return error;
}

std::optional<std::vector<std::string>> ReadCopiesMark(int folder, const std::string& name) {
    std::string mark;
    if (ReadOwnFile(folder, kCopiesMark, kCopiesMarkLimit, &mark) != OwnFile::Read) return std::nullopt;
    const std::string head = MarkHead(folder, name);
    if (head.empty() || mark.compare(0, head.size(), head) != 0) return std::nullopt;
    std::vector<std::string> copies;
    for (size_t at = head.size(), end; at < mark.size(); at = end + 1) {
        end = mark.find('\0', at);
        if (end == std::string::npos) return std::nullopt;
        copies.push_back(mark.substr(at, end - at));
    }
    return copies;
}

bool RemoveCopiesFolder(int parent, const std::string& name, int folder, const std::vector<std::string>& copies) {
    struct stat st;
    for (const std::string& copy : copies)
        if (PlainName(copy) && ::fstatat(folder, copy.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(folder, copy.c_str(), 0);
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0) ::close(listing);
        return false;
    }
    bool onlyTheMark = true;
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (entry != "." && entry != ".." && entry != kCopiesMark) onlyTheMark = false;
    }
    ::closedir(dir);
    if (!onlyTheMark) return false;
    // Still the folder under that name: another put in its place meanwhile is not ours.
    struct stat held, named;
    if (::fstat(folder, &held) != 0 || ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return false;
    // The mark as it was read, a regular file: nothing else under its name goes.
    if (::fstatat(folder, kCopiesMark, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        ::unlinkat(folder, kCopiesMark, 0);
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

int RemoveAbandonedFolders(const std::string& parent, const std::function<bool(const std::string& name)>& isOurName,
                           const std::function<void(const std::string& folder, const std::vector<std::string>& copies)>&
                               beforeRemoval) {
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return 0;
    const int listing = ::dup(parentFd);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0) ::close(listing);
        ::close(parentFd);
        return 0;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (isOurName(e->d_name)) names.push_back(e->d_name);
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : names) {
        // Not a folder (a link to one among them), or another user's: left alone.
        const int fd = OpenOwnFolder(parentFd, name);
        if (fd < 0) continue;
        // Held by a running process, or on a file system that takes no lock: left alone. So is
        // a folder without a mark of its own (anything but a small regular file under the
        // mark's name is none: it is never waited on, read or followed).
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (const auto copies = ReadCopiesMark(fd, name)) {
                if (beforeRemoval) beforeRemoval(parent + "/" + name, *copies);
                if (RemoveCopiesFolder(parentFd, name, fd, *copies)) ++removed;
            }
        }
        ::close(fd);
    }
    ::close(parentFd);
    return removed;
}

std::string WriteFailureWords(int error) {
    const std::optional<uint64_t> limit = FileSizeLimit();
    if (error != EFBIG || !limit) return std::strerror(error);
    return "the limit this program runs under lets it write files of at most " + std::to_string(*limit) +
           (*limit == 1 ? " byte" : " bytes") + " (ulimit -f)";
}

}  // namespace platform
