#include "platform/WorkingCopy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr char kPrefix[] = "tlv-work-";

// Deletes the files in the folder `name` below the open folder `parent`, then the folder;
// nothing is followed through a symbolic link.
bool RemoveFolderAt(int parent, const std::string& name) {
    const int dfd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (dfd >= 0) {
        if (DIR* d = ::fdopendir(dfd)) {
            std::vector<std::string> names;
            while (const dirent* e = ::readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
            for (const auto& n : names) ::unlinkat(::dirfd(d), n.c_str(), 0);
            ::closedir(d);  // closes dfd
        } else {
            ::close(dfd);
        }
    }
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

// The process id in a working-copy folder's name "tlv-work-<pid>-XXXXXX"; 0 when the
// name is not one.
pid_t OwnerOf(const std::string& name) {
    const size_t n = sizeof kPrefix - 1;
    if (name.compare(0, n, kPrefix) != 0) return 0;
    const size_t dash = name.find('-', n);
    if (dash == std::string::npos || dash == n || dash > n + 9 || name.size() != dash + 7) return 0;
    pid_t pid = 0;
    for (size_t i = n; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

}  // namespace

std::string WorkingCopyFolder::RootFor(const std::string& tempRoot) {
    if (!tempRoot.empty()) return tempRoot;
    const char* env = std::getenv("TMPDIR");
    return env && *env ? env : "/tmp";
}

int WorkingCopyFolder::RemoveAbandoned(const std::string& tempRoot) {
    const int root = ::open(RootFor(tempRoot).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return 0;
    DIR* d = ::fdopendir(root);
    if (!d) {
        ::close(root);
        return 0;
    }
    std::vector<std::string> abandoned;
    while (const dirent* e = ::readdir(d)) {
        const pid_t pid = OwnerOf(e->d_name);
        if (pid <= 0) continue;
        struct stat st;
        if (::fstatat(root, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        // A process id in use may be a later process's; its folder then waits for a later start.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        abandoned.push_back(e->d_name);
    }
    int removed = 0;
    for (const auto& n : abandoned) removed += RemoveFolderAt(root, n) ? 1 : 0;
    ::closedir(d);  // closes root
    return removed;
}

std::unique_ptr<WorkingCopyFolder> WorkingCopyFolder::Create(const std::string& tempRoot, std::string* message) {
    const std::string root = RootFor(tempRoot);
    std::string pattern = root + "/" + kPrefix + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {  // mode 0700
        *message = "cannot make a private folder in " + root + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<WorkingCopyFolder>(new WorkingCopyFolder(buf.data()));
}

WorkingCopyFolder::~WorkingCopyFolder() {
    const size_t slash = path_.rfind('/');
    const std::string parent = slash == 0 ? "/" : path_.substr(0, slash);
    const int pfd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0) return;
    RemoveFolderAt(pfd, path_.substr(slash + 1));
    ::close(pfd);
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
        const std::string p = path_ + "/" + name + extension;
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return errno == EEXIST ? 0 : -1;
        ::close(fd);
        *path = p;
        return 1;
    };
    int r = tryName(number);
    for (int n = 0; r == 0 && n < 1000000; ++n)
        if (n != number) r = tryName(n);
    if (r != 1) *message = "cannot create a working copy in " + path_ + ": " + std::strerror(errno);
    return r == 1;
}

}  // namespace platform
