#include "platform/AppFolders.h"

#include "platform/CompleteWrite.h"
#include "platform/OwnFiles.h"
#include "platform/SafeFile.h"
#include "platform/XdgFolders.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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

bool EnsurePrivateFolder(const std::string& path, std::string* message) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        if (message) *message = "could not make the folder " + path + ": " + std::strerror(errno);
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
    const std::string runtime = EnvironmentValue("XDG_RUNTIME_DIR");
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
    return RemoveAbandonedFolders(
        parent, [&](const std::string& name) { return IsCopyFolderName(name, prefix); },
        [](const std::string& folder, const std::vector<std::string>& copies) {
            // What a killed save of a copy left beside it goes first, as at any start.
            for (const std::string& copy : copies) RemoveLeftoverTemporaries(folder + "/" + copy);
        });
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
