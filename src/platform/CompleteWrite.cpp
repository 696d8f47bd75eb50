/*
 * Repeats write or sendfile until the whole count has moved, resuming after short transfers and
 * signals; on false, errno holds the reason and part of the data may already be out.
 */
#include "platform/CompleteWrite.h"

#include <algorithm>
#include <cerrno>
#include <sys/sendfile.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

bool WriteAll(int fd, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // A zero return sets no errno, so the caller would otherwise see a stale one.
        if (w == 0) errno = ENOSPC;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool SendAll(int out, int in, uint64_t from, uint64_t n) {
    off_t at = off_t(from);
    while (n > 0) {
        // sendfile advances `at` itself and leaves the file position of `in` alone; with the 1 GiB
        // cap, 2.5 GiB takes at least three calls.
        const ssize_t w = ::sendfile(out, in, &at, size_t(std::min<uint64_t>(n, uint64_t(1) << 30)));
        if (w < 0 && errno == EINTR) continue;
        if (w == 0) errno = ENODATA;  // the source is shorter than said: sendfile sets nothing
        if (w <= 0) return false;
        n -= uint64_t(w);
    }
    return true;
}

}  // namespace platform
