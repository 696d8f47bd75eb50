// Whole writes to a descriptor: the one loop that every file this program writes goes
// through (the codecs' output, the replaced photo, the sample copies).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Writes all n bytes to fd, retrying short writes and EINTR; false with errno set on any
// failure (ENOSPC for a write that took nothing, as a full disk may answer).
bool WriteAll(int fd, const void* data, size_t n);

// Copies n bytes from offset `from` of the file `in` to the end of `out` inside the kernel
// (no user mapping to fault in); false (errno set) on any failure.
bool SendAll(int out, int in, uint64_t from, uint64_t n);

}  // namespace platform
