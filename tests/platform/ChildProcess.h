// Cases that need another process: one that drops to an unprivileged user (root writes
// anything, and CI runs as root), one that sees a folder through a read-only mount or a
// tiny disk of its own, one that holds a file open while this process looks at it. The child reports its
// failures as text; GoogleTest's own checks would be lost with it.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fixtures {

// The unprivileged user and group of Debian ("nobody", "nogroup").
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

// Collects the failed checks of a child.
struct ChildChecks {
    std::string failures;
    void Expect(bool holds, const std::string& what) {
        if (!holds) failures += what + "\n";
    }
};

// Runs `body` in a child process; answers its failures ("" when every check held), or how
// it ended when it did not report. With a `limit`, a child that has not reported by then is
// killed and that is the answer: a wait that never ends fails its test instead of hanging it.
inline std::string InChild(const std::function<std::string()>& body,
                           std::optional<std::chrono::milliseconds> limit = std::nullopt) {
    int out[2];
    if (::pipe(out) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid < 0) return std::string("fork: ") + std::strerror(errno);
    if (pid == 0) {
        ::close(out[0]);
        const std::string report = "done\n" + body();
        for (size_t at = 0; at < report.size();) {
            const ssize_t n = ::write(out[1], report.data() + at, report.size() - at);
            if (n <= 0) break;
            at += size_t(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string report;
    bool killed = false;
    const auto end = std::chrono::steady_clock::now() + limit.value_or(std::chrono::milliseconds(0));
    for (;;) {
        int wait = -1;
        if (limit) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            wait = int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        char buf[4096];
        const ssize_t n = ready < 0 ? -1 : ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        report.append(buf, size_t(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (killed)
        return "the child had not reported after " + std::to_string(limit->count()) + " ms and was killed";
    if (report.rfind("done\n", 0) != 0)
        return "the child ended without a report (status " + std::to_string(status) + ")";
    return report.substr(5);
}

// In a child: becomes nobody:nogroup with no other groups (root's rights are gone then).
inline bool BecomeNobody(std::string* why) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) {
        *why = std::string("cannot become nobody: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Runs `body` as a user without root's rights: in a child that becomes nobody when this
// process is root (root writes anything), else right here.
inline std::string AsUnprivileged(const std::function<std::string()>& body) {
    if (::geteuid() != 0) return body();
    return InChild([&] {
        std::string why;
        return BecomeNobody(&why) ? body() : why;
    });
}

// In a child: a mount namespace of its own, in which `folder` is a read-only bind mount
// of itself; the rest of the system does not see it.
inline bool MountReadOnlyPrivately(const std::string& folder, std::string* why) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        *why = std::string("cannot mount read-only: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// In a child: a mount namespace of its own, in which `folder` is a fresh tmpfs of `bytes`
// bytes (a small disk that fills up); the rest of the system does not see it.
inline bool MountTinyDiskPrivately(const std::string& folder, size_t bytes, std::string* why) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        *why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Makes the read-only mount of `folder` writable again (in the child that made it).
inline bool RemountWritable(const std::string& folder) {
    return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) == 0;
}

// Whether this process may make mount namespaces (root, without a sandbox forbidding it).
inline bool CanMountPrivately() {
    static const bool can = [] {
        return InChild([] {
                   return ::unshare(CLONE_NEWNS) == 0 &&
                                  ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                              ? std::string()
                              : std::string("no");
               }) == "";
    }();
    return can;
}

}  // namespace fixtures
