// A folder or file made immutable for a test's length (chattr +i): no entry can be added,
// removed or renamed in such a folder, by root either, while the files in it can still be
// written; such a file cannot be opened for writing. Setting the flag needs root and a file
// system that keeps it (ext4, xfs, btrfs); where it cannot be set, Why() says so and the
// test skips.
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>

namespace fixtures {

class Immutable {
public:
    explicit Immutable(std::string path) : path_(std::move(path)) { made_ = Set(true); }
    // Cleared on every way out, so that the test's folder can be removed.
    ~Immutable() { Clear(); }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;

    bool Made() const { return made_; }
    const std::string& Why() const { return why_; }
    bool Clear() {
        if (made_) made_ = !Set(false);
        return !made_;
    }

private:
    bool Set(bool immutable) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            why_ = "cannot open " + path_ + ": " + std::strerror(errno);
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (!ok) why_ = std::string("the immutable flag cannot be changed here: ") + std::strerror(errno);
        ::close(fd);
        return ok;
    }

    std::string path_, why_;
    bool made_ = false;
};

}  // namespace fixtures
