#include "platform/AppFolders.h"

#include "platform/CompleteWrite.h"
#include "platform/SafeFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string Home() {
    const std::string h = Env("HOME");
    return h.empty() ? std::string("/tmp") : h;
}

// A base folder from its variable, else the default under $HOME.
std::string XdgBase(const char* variable, const char* fallbackUnderHome) {
    const std::string v = Env(variable);
    if (!v.empty() && v[0] == '/') return v;
    return Home() + "/" + fallbackUnderHome;
}

bool IsFolder(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string UserConfigFolder() { return XdgBase("XDG_CONFIG_HOME", ".config") + "/" + kAppFolderName; }

std::string UserDataFolder() { return XdgBase("XDG_DATA_HOME", ".local/share") + "/" + kAppFolderName; }

std::string UserCacheFolder() { return XdgBase("XDG_CACHE_HOME", ".cache") + "/" + kAppFolderName; }

std::string MachineConfigFolder() {
    std::string dirs = Env("XDG_CONFIG_DIRS");
    std::string first = dirs.substr(0, dirs.find(':'));
    if (first.empty() || first[0] != '/') first = "/etc/xdg";
    return first + "/" + kAppFolderName;
}

bool MakeFolders(const std::string& path, int mode, std::string* message) {
    if (path.empty()) return false;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), i == path.size() ? mode_t(mode) : 0755) != 0 && errno != EEXIST) {
            if (message) *message = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!IsFolder(path)) {
        if (message) *message = path + " is not a folder";
        errno = ENOTDIR;
        return false;
    }
    return true;
}

bool EnsurePrivateFolder(const std::string& path, std::string* message) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        if (message) *message = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (message) *message = path + " is not a folder";
        return false;
    }
    if (st.st_uid != ::getuid() || (st.st_mode & 0077) != 0) {
        if (message) *message = path + " is not private to this user";
        return false;
    }
    return true;
}

std::string RuntimeFolder(std::string* message) {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (!runtime.empty() && runtime[0] == '/' && IsFolder(runtime)) {
        const std::string p = runtime + "/" + kAppFolderName;
        if (EnsurePrivateFolder(p, message)) return p;
    }
    const std::string p = "/tmp/" + std::string(kAppFolderName) + "-" + std::to_string(::getuid());
    return EnsurePrivateFolder(p, message) ? p : std::string();
}

std::string ProgramFolder(const std::string& exePath) {
    std::string exe = exePath;
    if (exe.empty()) {
        std::vector<char> buf(PATH_MAX + 1);
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
        if (n > 0) exe.assign(buf.data(), size_t(n));
    }
    const size_t slash = exe.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
    const std::string share = folder + "/../share/" + kAppFolderName;
    if (!IsFolder(share)) return folder;
    // Without "bin/.." in it: the path is shown to the user (Help names the guide's place).
    std::vector<char> resolved(PATH_MAX + 1);
    return ::realpath(share.c_str(), resolved.data()) ? std::string(resolved.data()) : share;
}

FolderLock::FolderLock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ >= 0 && ::flock(fd_, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

namespace {

// Copies one file's bytes with the error the system gave (a full disk is ENOSPC, not the
// EIO that std::filesystem::copy_file makes of a short write).
int CopyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st;
    if (::fstat(in, &st) != 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    // Installed samples may be read-only; OK writes over their copies.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (st.st_mode & 0777) | 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) error = errno;
            break;
        }
        if (!WriteAll(out, buffer.data(), size_t(n))) {
            error = errno;
            break;
        }
    }
    ::close(in);
    // A file system that writes late (NFS) reports a full disk here.
    if (::close(out) != 0 && !error) error = errno;
    return error;
}

// A name CopyIntoNewFolder gives: the prefix and mkdtemp's six letters or digits.
bool IsCopyFolderName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(name.begin() + long(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The mark inside a folder of copies that tells it for ours: the folder's inode and birth
// time, its name, and the names of the copies, each ended by a NUL. A folder of another name
// or origin (a user's own, one copied from ours, one renamed) has no mark, or one that names
// another folder. (The device is left out: some file systems number theirs anew at each
// mount, which would leave every earlier folder unknown.)
constexpr char kCopiesMark[] = ".talvane-copies";

// The open folder `dfd` named `name`, as its mark names it.
std::string FolderMarkHead(int dfd, const std::string& name) {
    struct stat st;
    if (::fstat(dfd, &st) != 0) return {};
    struct statx sx;
    std::string born = "-";
    if (::statx(dfd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        born = std::to_string(sx.stx_btime.tv_sec) + "." + std::to_string(sx.stx_btime.tv_nsec);
    std::string head = std::to_string(st.st_ino) + " " + born;
    head += '\0';
    return head + name + '\0';
}

// Writes the mark of the new folder `dfd` named `name` that will hold `copies`; an errno
// when it cannot.
int WriteCopiesMark(int dfd, const std::string& name, const std::vector<std::string>& copies) {
    std::string mark = FolderMarkHead(dfd, name);
    if (mark.empty()) return errno;
    for (const std::string& copy : copies) mark += copy + '\0';
    const int fd = ::openat(dfd, kCopiesMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int error = WriteAll(fd, mark.data(), mark.size()) ? 0 : errno;
    if (::close(fd) != 0 && !error) error = errno;
    return error;
}

// The copies the mark of the open folder `dfd`, named `name`, lists; nothing when the folder
// bears no mark of its own.
std::optional<std::vector<std::string>> ReadCopiesMark(int dfd, const std::string& name) {
    const int fd = ::openat(dfd, kCopiesMark, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string mark;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || mark.size() > (1 << 20)) {
            ::close(fd);
            return std::nullopt;
        }
        mark.append(buf, size_t(n));
    }
    ::close(fd);
    const std::string head = FolderMarkHead(dfd, name);
    if (head.empty() || mark.compare(0, head.size(), head) != 0) return std::nullopt;
    std::vector<std::string> copies;
    for (size_t at = head.size(), end; at < mark.size(); at = end + 1) {
        end = mark.find('\0', at);
        if (end == std::string::npos) return std::nullopt;
        copies.push_back(mark.substr(at, end - at));
    }
    return copies;
}

// Removes from the open folder `dfd` the copies it was made with (the files under their
// names, OK's results among them) and then, when nothing else is left in it, its mark and
// the folder itself, named `name` in the open folder `parent`. Anything else put there
// stays, and the folder with it. True when the folder is gone.
bool RemoveCopiesFolder(int parent, const std::string& name, int dfd, const std::vector<std::string>& copies) {
    struct stat st;
    for (const std::string& copy : copies)
        if (::fstatat(dfd, copy.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dfd, copy.c_str(), 0);
    const int listing = ::openat(dfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    struct stat folder, named;
    if (::fstat(dfd, &folder) != 0 || ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        folder.st_dev != named.st_dev || folder.st_ino != named.st_ino)
        return false;
    ::unlinkat(dfd, kCopiesMark, 0);
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

FolderCopy CopyIntoNewFolder(const std::string& source, const std::string& parent, const std::string& prefix) {
    namespace fs = std::filesystem;
    FolderCopy result;
    const auto fail = [&](int error, const std::string& why) {
        result.files.clear();
        result.folder.clear();
        result.lock = FolderLock();
        result.error = error;
        result.message = why;
        return std::move(result);
    };
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) return fail(ec.value(), "cannot read " + source + ": " + ec.message());
    if (files.empty()) return fail(ENOENT, source + " holds no file");
    std::sort(files.begin(), files.end());

    std::string why;
    if (!MakeFolders(parent, 0755, &why)) return fail(errno, why);
    std::string made = parent + "/" + prefix + "XXXXXX";
    if (!::mkdtemp(made.data())) return fail(errno, "cannot create a folder in " + parent + ": " + std::strerror(errno));
    // Locked at once: another start clears the copy folders nobody holds.
    result.lock = FolderLock(made);
    const std::string name = made.substr(parent.size() + 1);
    std::vector<std::string> names;
    for (const fs::path& file : files) names.push_back(file.filename().string());
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int dfd = parentFd < 0 ? -1 : ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // What failed takes its copies, its mark and the folder with it.
    const auto failMade = [&](int error, const std::string& text) {
        if (dfd >= 0) RemoveCopiesFolder(parentFd, name, dfd, names);
        else ::rmdir(made.c_str());
        for (const int fd : {dfd, parentFd})
            if (fd >= 0) ::close(fd);
        return fail(error, text);
    };
    // Marked before the first copy: a start that ends halfway leaves a folder the next one
    // knows for ours.
    if (dfd < 0) return failMade(errno, "cannot open " + made + ": " + std::strerror(errno));
    if (const int error = WriteCopiesMark(dfd, name, names))
        return failMade(error, "cannot mark " + made + " as the program's: " + std::strerror(error));
    for (const fs::path& file : files) {
        const fs::path copy = fs::path(made) / file.filename();
        if (const int error = CopyFile(file.string(), copy.string()))
            return failMade(error, "cannot copy " + file.string() + " into " + made + ": " + std::strerror(error));
        result.files.push_back(copy.string());
    }
    ::close(dfd);
    ::close(parentFd);
    result.folder = made;
    return result;
}

int RemoveUnusedFolders(const std::string& parent, const std::string& prefix) {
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
        if (IsCopyFolderName(e->d_name, prefix)) names.push_back(e->d_name);
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : names) {
        // Not a folder (or a link to one): left alone.
        const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Held by a running window, or on a file system that takes no lock: left alone. So is
        // a folder without a mark of its own.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (const auto copies = ReadCopiesMark(fd, name)) {
                // What a killed save of a copy left beside it goes first, as at any start.
                for (const std::string& copy : *copies) RemoveLeftoverTemporaries(parent + "/" + name + "/" + copy);
                if (RemoveCopiesFolder(parentFd, name, fd, *copies)) ++removed;
            }
        }
        ::close(fd);
    }
    ::close(parentFd);
    return removed;
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::vector<char> cwd(PATH_MAX + 1);
    if (!::getcwd(cwd.data(), cwd.size())) return path;
    std::string out = cwd.data();
    // "." parts go; ".." stays for the kernel to resolve, since a linked folder's parent is
    // not the text before it.
    size_t i = 0;
    while (i <= path.size()) {
        const size_t j = std::min(path.find('/', i), path.size());
        const std::string part = path.substr(i, j - i);
        if (!part.empty() && part != ".") out += (out.back() == '/' ? "" : "/") + part;
        i = j + 1;
    }
    return out;
}

}  // namespace platform
