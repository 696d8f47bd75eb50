#include "platform/WorkingCopy.h"

#include "platform/OwnFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr char kPrefix[] = "tlv-work-";

// A working-copy folder's name: "tlv-work-<pid>-" and mkdtemp's six letters or digits.
bool IsWorkingCopyFolderName(const std::string& name) {
    const size_t n = sizeof kPrefix - 1;
    if (name.compare(0, n, kPrefix) != 0) return false;
    const size_t dash = name.find('-', n);
    if (dash == std::string::npos || dash == n || dash > n + 10 || name.size() != dash + 7) return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    return std::all_of(name.begin() + long(n), name.begin() + long(dash), digit) &&
           std::all_of(name.begin() + long(dash) + 1, name.end(), alnum);
}

// The folder that holds `path`, open; -1 when it cannot be opened.
int OpenParentOf(const std::string& path, std::string* name) {
    const size_t slash = path.rfind('/');
    *name = path.substr(slash + 1);
    return ::open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

std::string WorkingCopyFolder::RootFor(const std::string& tempRoot) {
    if (!tempRoot.empty()) return tempRoot;
    const char* env = std::getenv("TMPDIR");
    return env && *env ? env : "/tmp";
}

int WorkingCopyFolder::RemoveAbandoned(const std::string& tempRoot) {
    // The unmarked folders of older versions cannot be told from a user's: they stay.
    return RemoveAbandonedFolders(RootFor(tempRoot), IsWorkingCopyFolderName);
}

WorkingCopyFolder::WorkingCopyFolder(std::string path, int fd, FolderLock lock)
    : path_(std::move(path)), fd_(fd), lock_(std::move(lock)) {}

std::unique_ptr<WorkingCopyFolder> WorkingCopyFolder::Create(const std::string& tempRoot, std::string* message,
                                                             int* error) {
    int ignored = 0;
    int& failure = error ? *error : ignored;
    failure = 0;
    const std::string root = RootFor(tempRoot);
    std::string made = root + "/" + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(made.data())) {  // mode 0700
        failure = errno;
        *message = "cannot make a private folder in " + root + ": " + std::strerror(failure);
        return nullptr;
    }
    // Locked at once, marked before the first copy: a start meanwhile leaves a held folder
    // alone, and a later one knows this one for ours whenever this run ends.
    FolderLock lock(made);
    std::string name;
    const int parent = OpenParentOf(made, &name);
    const int fd = parent < 0 ? -1 : ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    failure = parent < 0 || fd < 0 ? errno : WriteCopiesMark(fd, name, {});
    if (failure == 0) {
        ::close(parent);
        return std::unique_ptr<WorkingCopyFolder>(new WorkingCopyFolder(made, fd, std::move(lock)));
    }
    *message = "cannot mark " + made + " as the program's: " + std::strerror(failure);
    // The folder goes again, with what there is of its mark.
    if (fd >= 0)
        RemoveCopiesFolder(parent, name, fd, {});
    else
        ::rmdir(made.c_str());  // still empty: nothing of it could be opened
    for (const int open : {fd, parent})
        if (open >= 0) ::close(open);
    return nullptr;
}

WorkingCopyFolder::~WorkingCopyFolder() {
    std::string name;
    const int parent = OpenParentOf(path_, &name);
    if (parent >= 0) {
        RemoveCopiesFolder(parent, name, fd_, copies_);
        ::close(parent);
    }
    ::close(fd_);
}

bool WorkingCopyFolder::Reserve(int pid, int number, const std::string& extension, std::string* path,
                                std::string* message) {
    if (extension.find('/') != std::string::npos) {
        *message = "bad extension";
        return false;
    }
    auto tryName = [&](int n) {
        char name[64];
        std::snprintf(name, sizeof name, "QelSoftTLV%d_%d", pid, n);
        const std::string file = name + extension;
        struct stat st;
        if (::fstatat(fd_, file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return 0;  // taken: never reused
        if (errno != ENOENT) return -1;
        // Named in the mark before the file exists: a run killed from here on leaves nothing
        // that a later start does not know. (Should a file take the free name in between, in
        // this private folder, it would be the user's doing; it is not reserved.)
        if (std::find(copies_.begin(), copies_.end(), file) == copies_.end()) {
            if (const int error = AddToCopiesMark(fd_, file)) {
                errno = error;
                return -1;
            }
            copies_.push_back(file);
        }
        const int fd = ::openat(fd_, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return errno == EEXIST ? 0 : -1;
        ::close(fd);
        *path = path_ + "/" + file;
        return 1;
    };
    int r = tryName(number);
    for (int n = 0; r == 0 && n < 1000000; ++n)
        if (n != number) r = tryName(n);
    if (r != 1) *message = "cannot create a working copy in " + path_ + ": " + std::strerror(errno);
    return r == 1;
}

}  // namespace platform
