// A new file as a save killed halfway leaves it beside its photo: made and written by a
// FileReplacer in a child process that ends without removing it (no destructor runs).
#pragma once

#include "platform/SafeFile.h"

#include <cerrno>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fixtures {

// The path of the new file left; empty when the child made none.
inline std::string KilledSaveLeftover(const std::string& target) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        ::close(out[0]);
        platform::FileReplacer f;
        std::string why;
        if (f.Begin(target, &why) == platform::ReplaceError::None && f.Write("half", 4)) {
            const std::string& path = f.TempPath();
            if (::write(out[1], path.data(), path.size()) != ssize_t(path.size())) ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string path;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        path.append(buf, size_t(n));
    }
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return path;
}

}  // namespace fixtures
