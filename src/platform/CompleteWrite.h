// Whole writes to a descriptor, for every file the platform layer and the layers above it
// write (the codecs' output, the replaced photo, the sample copies). The core layer lies
// below this one and keeps a loop of its own (core/FileUtils.cpp, the filters' file copies).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Writes all n bytes to fd, retrying short writes and EINTR; false with errno set on any
// failure (ENOSPC for a write that took nothing, as a full disk may answer).
bool WriteAll(int fd, const void* data, size_t n);

// Copies n bytes from offset `from` of the file `in` to the end of `out` inside the kernel
// (no user mapping to fault in); false with errno set on any failure (ENODATA where `in`
// ends before n bytes).
bool SendAll(int out, int in, uint64_t from, uint64_t n);

}  // namespace platform
