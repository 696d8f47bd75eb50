#include "platform/WorkingCopy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

std::unique_ptr<WorkingCopyFolder> WorkingCopyFolder::Create(const std::string& tempRoot, std::string* message) {
    std::string root = tempRoot;
    if (root.empty()) {
        const char* env = std::getenv("TMPDIR");
        root = env && *env ? env : "/tmp";
    }
    std::string pattern = root + "/tlv-work-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {  // mode 0700
        *message = "cannot make a private folder in " + root + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<WorkingCopyFolder>(new WorkingCopyFolder(buf.data()));
}

WorkingCopyFolder::~WorkingCopyFolder() {
    const int dfd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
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
    ::rmdir(path_.c_str());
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
